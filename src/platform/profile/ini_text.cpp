// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/profile/ini_text.h"

#include <cstddef>
#include <optional>

namespace tavimo::ini {
namespace {

constexpr std::string_view Blanks = " \t\r\v\f";
constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";

std::string_view Trim(std::string_view s) {
    const std::size_t first = s.find_first_not_of(Blanks);
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = s.find_last_not_of(Blanks);
    return s.substr(first, last - first + 1);
}

char FoldAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i])) {
            return false;
        }
    }
    return true;
}

enum class Kind { Other, Section, Key };

struct Line {
    std::size_t begin = 0;      // offset of the line in the text
    std::size_t contentEnd = 0; // offset of its "\n" (or the text's end)
    std::size_t end = 0;        // offset after its "\n"
    Kind kind = Kind::Other;
    std::string_view name;      // section or key name, trimmed
    std::size_t valueBegin = 0; // Key: offset of the value after "=" and its blanks
    std::string_view value;     // Key: trimmed value
};

// The line that starts at `pos` (< text.size()), classified. Lines are looked
// at one at a time and never stored, so that a file of millions of lines costs
// time in proportion to its size and no memory beyond its text.
Line LineAt(std::string_view text, std::size_t pos) {
    Line line;
    line.begin = pos;
    const std::size_t nl = text.find('\n', pos);
    line.contentEnd = nl == std::string_view::npos ? text.size() : nl;
    line.end = nl == std::string_view::npos ? text.size() : nl + 1;
    std::size_t start = pos;
    if (pos == 0 && text.starts_with(Utf8Bom)) {
        start = Utf8Bom.size();
    }
    const std::string_view content = text.substr(start, line.contentEnd - start);
    const std::string_view trimmed = Trim(content);
    if (trimmed.starts_with('[')) {
        const std::size_t close = trimmed.find(']');
        if (close != std::string_view::npos) {
            line.kind = Kind::Section;
            line.name = Trim(trimmed.substr(1, close - 1));
        }
    } else if (!trimmed.empty() && !trimmed.starts_with(';')) {
        const std::size_t eq = content.find('=');
        if (eq != std::string_view::npos) {
            line.kind = Kind::Key;
            line.name = Trim(content.substr(0, eq));
            const std::string_view rest = content.substr(eq + 1);
            const std::size_t firstValue = rest.find_first_not_of(Blanks);
            // An empty value "sits" right after "=", before any blanks
            // (and before the CR of a CRLF line end).
            line.valueBegin =
                start + eq + 1 + (firstValue == std::string_view::npos ? 0 : firstValue);
            line.value = Trim(rest);
        }
    }
    return line;
}

struct Location {
    std::optional<Line> key;           // the key's line, when found
    std::optional<Line> lastOfSection; // first matching section: its header or last key
    std::size_t lastLineBegin = 0;     // the text's last line (when the key is not found)
    std::size_t lastLineEnd = 0;       // ... and the offset of its line end
};

bool IsBlank(char c) {
    return Blanks.find(c) != std::string_view::npos;
}

Location Locate(std::string_view text, std::string_view section, std::string_view key) {
    Location where;
    bool inSection = false;
    bool firstSection = false;
    for (std::size_t pos = 0; pos < text.size();) {
        // Blank lines can be the bulk of a file: they are passed over without
        // being classified.
        std::size_t first = pos;
        while (first < text.size() && IsBlank(text[first])) {
            ++first;
        }
        if (first == text.size() || text[first] == '\n') {
            where.lastLineBegin = pos;
            where.lastLineEnd = first;
            pos = first == text.size() ? first : first + 1;
            continue;
        }
        const Line line = LineAt(text, pos);
        pos = line.end;
        where.lastLineBegin = line.begin;
        where.lastLineEnd = line.contentEnd;
        if (line.kind == Kind::Section) {
            inSection = SameName(line.name, section);
            firstSection = inSection && !where.lastOfSection;
            if (firstSection) {
                where.lastOfSection = line;
            }
        } else if (line.kind == Kind::Key && inSection) {
            if (SameName(line.name, key)) {
                where.key = line;
                return where;
            }
            if (firstSection) {
                where.lastOfSection = line;
            }
        }
    }
    return where;
}

bool IsQuote(char c) {
    return c == '"' || c == '\'';
}

// A value that starts and ends with the same quote character, which a reader
// takes off.
bool IsQuoted(std::string_view value) {
    return value.size() >= 2 && IsQuote(value.front()) && value.back() == value.front();
}

std::string_view NewLineOf(std::string_view text) {
    const std::size_t nl = text.find('\n');
    return (nl != std::string_view::npos && nl > 0 && text[nl - 1] == '\r') ? "\r\n" : "\n";
}

} // namespace

std::optional<std::string> FindValue(std::string_view text, std::string_view section,
                                     std::string_view key) {
    const Location where = Locate(text, section, key);
    if (!where.key) {
        return std::nullopt;
    }
    std::string_view value = where.key->value;
    // Hand-edited files often quote their values: one pair of matching quotes
    // around the value is not part of it.
    if (IsQuoted(value)) {
        value = value.substr(1, value.size() - 2);
    }
    return std::string(value);
}

bool CanWrite(std::string_view section, std::string_view key, std::string_view value) {
    constexpr std::string_view LineBreaks("\r\n\0", 3);
    auto oneLine = [&](std::string_view s) {
        return s.find_first_of(LineBreaks) == std::string_view::npos;
    };
    return oneLine(section) && oneLine(key) && oneLine(value) &&
           section.find(']') == section.npos && Trim(section) == section && !key.empty() &&
           Trim(key) == key && key.find('=') == key.npos && !key.starts_with(';') &&
           !key.starts_with('[');
}

std::string SetValue(std::string_view text, std::string_view section, std::string_view key,
                     std::string_view value) {
    // Blanks at the ends of a value are dropped by every reader; writing them
    // would only make the line grow on each rewrite.
    value = Trim(value);
    // A value that is itself quoted gets a pair of quotes more, which the
    // reader takes off again.
    std::string quoted;
    if (IsQuoted(value)) {
        quoted.reserve(value.size() + 2);
        quoted.push_back('"');
        quoted.append(value);
        quoted.push_back('"');
        value = quoted;
    }
    const Location where = Locate(text, section, key);
    const std::string_view nl = NewLineOf(text);
    std::string out;
    out.reserve(text.size() + section.size() + key.size() + value.size() + 8);

    if (where.key) {
        // Keep the key as it is spelled in the file and whatever stands after
        // the value's end on the line: only the old value bytes change.
        const std::size_t valueEnd = where.key->valueBegin + where.key->value.size();
        out.append(text.substr(0, where.key->valueBegin));
        out.append(value);
        out.append(text.substr(valueEnd));
        return out;
    }

    const std::string newKey = std::string(key) + "=" + std::string(value);
    if (where.lastOfSection) {
        const Line& anchor = *where.lastOfSection;
        out.append(text.substr(0, anchor.end));
        if (anchor.end == anchor.contentEnd) { // last line of the text, no line end
            out.append(nl);
        }
        out.append(newKey);
        out.append(nl);
        out.append(text.substr(anchor.end));
        return out;
    }

    out.append(text);
    if (!out.empty()) {
        if (out.back() != '\n') {
            out.append(nl);
        }
        const std::string_view last =
            text.substr(where.lastLineBegin, where.lastLineEnd - where.lastLineBegin);
        if (!Trim(last).empty()) {
            out.append(nl);
        }
    }
    out.append("[").append(section).append("]").append(nl);
    out.append(newKey).append(nl);
    return out;
}

} // namespace tavimo::ini
