// SPDX-License-Identifier: GPL-3.0-or-later
#include "converter/batch/csv_reader.h"

#include <algorithm>
#include <cstring>

namespace tavimo::batch {

CsvReader::CsvReader(ByteSource& source, std::size_t bufferSize, std::size_t maxRecord)
    : source_(source), buffer_(new char[bufferSize]), capacity_(bufferSize),
      maxRecord_(std::max(maxRecord, bufferSize)), begin_(buffer_.get()), end_(buffer_.get()) {
    recordBegin_ = rawEnd_ = recordEnd_ = buffer_.get();
}

CsvReader::Status CsvReader::Refill() {
    char* base = buffer_.get();
    const std::size_t pending = ToSize(end_ - begin_);
    if (begin_ != base) {
        std::memmove(base, begin_, pending);
        consumedBefore_ += ToSize(begin_ - base);
        begin_ = base;
        end_ = base + pending;
    }
    if (pending == capacity_) {
        // One record fills the buffer: grow it, up to the limit.
        if (capacity_ >= maxRecord_) {
            return Status::TooLong;
        }
        const std::size_t grown = std::min(capacity_ * 2, maxRecord_);
        std::unique_ptr<char[]> larger(new char[grown]);
        std::memcpy(larger.get(), base, pending);
        buffer_ = std::move(larger);
        capacity_ = grown;
        begin_ = buffer_.get();
        end_ = begin_ + pending;
    }
    const long n = source_.Read(end_, capacity_ - pending);
    if (n < 0) {
        return Status::ReadError;
    }
    if (n == 0) {
        eof_ = true;
    } else {
        end_ += n;
    }
    return Status::Record;
}

CsvReader::Status CsvReader::DetectSeparator(char& separator) {
    for (;;) {
        if (!started_ && end_ - begin_ >= 3) {
            started_ = true;
            if (std::memcmp(begin_, "\xEF\xBB\xBF", 3) == 0) {
                bom_ = true;
                begin_ += 3;
            }
        }
        bool quoted = false;
        bool complete = false;
        int tabs = 0;
        int semicolons = 0;
        int commas = 0;
        for (const char* p = begin_; p < end_ && !complete; ++p) {
            switch (*p) {
            case '"':
                quoted = !quoted;
                break;
            case '\n':
                complete = !quoted;
                break;
            case '\t':
                tabs += !quoted;
                break;
            case ';':
                semicolons += !quoted;
                break;
            case ',':
                commas += !quoted;
                break;
            default:
                break;
            }
        }
        if (complete || eof_ || ToSize(end_ - begin_) == capacity_) {
            separator = tabs > 0 ? '\t' : semicolons >= commas && semicolons > 0 ? ';' : ',';
            started_ = started_ || eof_;
            return Status::Record;
        }
        const Status status = Refill();
        if (status != Status::Record) {
            return status;
        }
    }
}

bool CsvReader::Scan(bool last) {
    fields_.clear();
    pendingLines_ = 0;
    unterminated_ = false;
    const char separator = separator_;
    char* p = begin_;
    char* lineEnd = nullptr; // not yet searched
    for (;;) {
        CsvField field;
        field.Begin = p;
        char* afterQuote = nullptr;
        if (p < end_ && *p == '"') {
            char* from = p + 1;
            for (;;) {
                auto* quote = static_cast<char*>(std::memchr(from, '"', ToSize(end_ - from)));
                if (quote == nullptr) {
                    if (!last) {
                        return false;
                    }
                    // The quote never closes: the field runs to the end of the input.
                    pendingLines_ += ToSize(std::count(from, end_, '\n'));
                    field.TextBegin = p + 1;
                    field.TextEnd = end_;
                    field.End = end_;
                    field.Malformed = true;
                    fields_.push_back(field);
                    recordBegin_ = begin_;
                    rawEnd_ = recordEnd_ = end_;
                    unterminated_ = true;
                    return true;
                }
                if (quote + 1 == end_ && !last) {
                    return false; // "" or a closing quote: the next byte tells
                }
                if (quote + 1 < end_ && quote[1] == '"') {
                    field.Escaped = true;
                    from = quote + 2;
                    continue;
                }
                pendingLines_ += ToSize(std::count(p + 1, quote, '\n'));
                field.TextBegin = p + 1;
                field.TextEnd = quote;
                afterQuote = quote + 1;
                p = afterQuote;
                break;
            }
        }
        // memchr finds the line's end and each separator many bytes at a time.
        if (lineEnd == nullptr || lineEnd < p) {
            lineEnd = static_cast<char*>(std::memchr(p, '\n', ToSize(end_ - p)));
            if (lineEnd == nullptr) {
                lineEnd = end_;
            }
        }
        char* stop = static_cast<char*>(std::memchr(p, separator, ToSize(lineEnd - p)));
        if (stop == nullptr) {
            stop = lineEnd;
        }
        if (stop == end_) {
            if (!last) {
                return false;
            }
            field.End = stop;
            field.Malformed = afterQuote != nullptr && stop != afterQuote;
            fields_.push_back(field);
            recordBegin_ = begin_;
            rawEnd_ = recordEnd_ = stop;
            return true;
        }
        if (*stop == separator) {
            field.End = stop;
            field.Malformed = afterQuote != nullptr && stop != afterQuote;
            fields_.push_back(field);
            p = stop + 1;
            continue;
        }
        char* rawEnd = stop; // at the '\n'; a '\r' before it belongs to the line break
        if (rawEnd > p && rawEnd[-1] == '\r') {
            --rawEnd;
        }
        field.End = rawEnd;
        field.Malformed = afterQuote != nullptr && rawEnd != afterQuote;
        fields_.push_back(field);
        recordBegin_ = begin_;
        rawEnd_ = rawEnd;
        recordEnd_ = stop + 1;
        return true;
    }
}

CsvReader::Status CsvReader::Next() {
    for (;;) {
        if (!started_) {
            char ignored = 0;
            const Status status = DetectSeparator(ignored);
            if (status != Status::Record) {
                return status;
            }
            started_ = true;
        }
        if (begin_ == end_ && eof_) {
            return Status::End;
        }
        if (Scan(eof_)) {
            break;
        }
        const Status status = Refill();
        if (status != Status::Record) {
            return status;
        }
    }
    line_ = nextLine_;
    nextLine_ += 1 + pendingLines_;
    begin_ = const_cast<char*>(recordEnd_);
    return Status::Record;
}

std::string_view CsvReader::Text(const CsvField& field, std::string& scratch) const {
    if (field.TextBegin == nullptr || field.Malformed) {
        return {field.Begin, field.End};
    }
    if (!field.Escaped) {
        return {field.TextBegin, field.TextEnd};
    }
    scratch.clear();
    for (const char* c = field.TextBegin; c < field.TextEnd; ++c) {
        scratch += *c;
        if (*c == '"') {
            ++c; // the second quote of ""
        }
    }
    return scratch;
}

} // namespace tavimo::batch
