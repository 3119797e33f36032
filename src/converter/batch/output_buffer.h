// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Buffered output for the batch jobs: large writes, and a failure that is
// remembered, so that a run whose output could not be written ends as a
// failure instead of going on or reporting success.

#include "converter/batch/byte_stream.h"

#include <cstring>
#include <memory>
#include <string_view>

namespace tavimo::batch {

class OutputBuffer {
public:
    static constexpr std::size_t DefaultSize = std::size_t{1} << 20;

    explicit OutputBuffer(ByteSink& sink, std::size_t size = DefaultSize);

    // Inline: a row of a file is several appends.
    void Append(std::string_view bytes) {
        if (used_ + bytes.size() <= size_ && !failed_) {
            std::memcpy(data_.get() + used_, bytes.data(), bytes.size());
            used_ += bytes.size();
            return;
        }
        AppendSlowly(bytes);
    }
    // A CSV field: quoted (with "" for a quote) when it holds the separator,
    // a quote or a line break.
    void AppendField(std::string_view text, char separator);
    // Writes what is buffered. False when any write failed.
    bool Flush();
    bool Failed() const { return failed_; }

private:
    void AppendSlowly(std::string_view bytes);

    ByteSink& sink_;
    std::unique_ptr<char[]> data_;
    std::size_t size_;
    std::size_t used_ = 0;
    bool failed_ = false;
};

} // namespace tavimo::batch
