// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads the entries of `journalctl -o json`: one object per line, each field
// a string, or an array of byte values for a value that is not printable
// text (journalctl's form for control characters), or null. Every value is
// given back as its bytes.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tavimo::test {

using JournalFields = std::map<std::string, std::string>;

class JsonLine {
public:
    explicit JsonLine(std::string_view text) : s_(text) {}

    bool Object(JournalFields& fields) {
        if (!Take('{')) {
            return false;
        }
        if (Take('}')) {
            return true;
        }
        do {
            std::string key;
            std::string value;
            if (!String(key) || !Take(':') || !Value(value)) {
                return false;
            }
            fields[key] = value;
        } while (Take(','));
        return Take('}');
    }

private:
    bool Take(char c) {
        while (i_ < s_.size() && s_[i_] == ' ') {
            ++i_;
        }
        if (i_ < s_.size() && s_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }

    bool Value(std::string& value) {
        if (s_.substr(i_, 4) == "null") {
            i_ += 4;
            return true;
        }
        if (Take('[')) {
            do {
                unsigned byte = 0;
                std::size_t digits = 0;
                while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') {
                    byte = byte * 10 + static_cast<unsigned>(s_[i_++] - '0');
                    ++digits;
                }
                if (digits == 0 || byte > 255) {
                    return false;
                }
                value += static_cast<char>(byte);
            } while (Take(','));
            return Take(']');
        }
        return String(value);
    }

    static void AppendUtf8(std::string& out, std::uint32_t cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    bool String(std::string& out) {
        if (!Take('"')) {
            return false;
        }
        while (i_ < s_.size() && s_[i_] != '"') {
            char c = s_[i_++];
            if (c != '\\') {
                out += c;
                continue;
            }
            if (i_ >= s_.size()) {
                return false;
            }
            c = s_[i_++];
            switch (c) {
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'u': {
                if (i_ + 4 > s_.size()) {
                    return false;
                }
                AppendUtf8(out, static_cast<std::uint32_t>(
                                    std::stoul(std::string(s_.substr(i_, 4)), nullptr, 16)));
                i_ += 4;
                break;
            }
            default:
                out += c;
            }
        }
        return Take('"');
    }

    std::string_view s_;
    std::size_t i_ = 0;
};

// Every entry of the output; a line that is no object fails the whole read
// (`ok` false), so that a test never passes on a half-read journal.
inline std::vector<JournalFields> ParseJournalJson(std::string_view output, bool& ok) {
    std::vector<JournalFields> entries;
    ok = true;
    while (!output.empty()) {
        const std::size_t end = output.find('\n');
        const std::string_view line = output.substr(0, end);
        output = end == std::string_view::npos ? std::string_view{} : output.substr(end + 1);
        if (line.empty()) {
            continue;
        }
        JournalFields fields;
        if (!JsonLine(line).Object(fields)) {
            ok = false;
        }
        entries.push_back(std::move(fields));
    }
    return entries;
}

} // namespace tavimo::test
