// SPDX-License-Identifier: GPL-3.0-or-later
#include "converter/batch/output_buffer.h"

#include <cstring>

namespace tavimo::batch {

OutputBuffer::OutputBuffer(ByteSink& sink, std::size_t size)
    : sink_(sink), data_(new char[size]), size_(size) {}

void OutputBuffer::AppendSlowly(std::string_view bytes) {
    if (failed_) {
        return;
    }
    if (used_ + bytes.size() > size_) {
        if (!Flush()) {
            return;
        }
        if (bytes.size() > size_) {
            failed_ = !sink_.Write(bytes.data(), bytes.size());
            return;
        }
    }
    std::memcpy(data_.get() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
}

void OutputBuffer::AppendField(std::string_view text, char separator) {
    bool quote = false;
    for (const char c : text) {
        quote |= c == separator || c == '"' || c == '\n' || c == '\r';
    }
    if (!quote) {
        Append(text);
        return;
    }
    Append("\"");
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"') {
            Append(text.substr(start, i + 1 - start));
            start = i; // the quote again, doubled
        }
    }
    Append(text.substr(start));
    Append("\"");
}

bool OutputBuffer::Flush() {
    if (!failed_ && used_ > 0) {
        failed_ = !sink_.Write(data_.get(), used_);
        used_ = 0;
    }
    return !failed_;
}

} // namespace tavimo::batch
