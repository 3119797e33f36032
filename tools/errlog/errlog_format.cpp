// SPDX-License-Identifier: GPL-3.0-or-later
#include "errlog_format.h"

#include "framework/u_error/error_codes.h"
#include "platform/text/win1252.h"

#include <cstdio>
#include <string_view>

namespace tavimo::errlog {
namespace {

struct Field {
    std::string utf8;
    bool overlong = false; // the length byte said more than 100
};

Field Read(const RecordString& s) {
    Field f;
    f.utf8 = FieldUtf8(s, f.overlong);
    return f;
}

std::string Hex(unsigned value, int digits) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*X", digits, value);
    return buffer;
}

std::string JsonString(std::string_view utf8) {
    std::string out = "\"";
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\u" + Hex(c, 4);
        } else if (c == 0xC2 && i + 1 < utf8.size() &&
                   static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(utf8[i + 1]) <= 0x9F) {
            out += "\\u" + Hex(static_cast<unsigned char>(utf8[i + 1]), 4);
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

void TextLine(std::string& out, std::string_view label, const RecordString& s) {
    const Field f = Read(s);
    out += "  ";
    out += label;
    out += EscapeControls(f.utf8);
    if (f.overlong) {
        out += "  [length byte " + std::to_string(s.Length) + " exceeds 100]";
    }
    out += '\n';
}

void JsonField(std::string& out, std::string_view key, const RecordString& s, bool& overlong) {
    const Field f = Read(s);
    overlong = overlong || f.overlong;
    out += ",\"";
    out += key;
    out += "\":";
    out += JsonString(f.utf8);
}

} // namespace

std::string FieldUtf8(const RecordString& s, bool& overlong) {
    std::size_t n = s.Length;
    if (n > RecordString::Capacity) {
        n = RecordString::Capacity;
        overlong = true;
    }
    return Win1252ToUtf8(std::string_view(s.Chars, n));
}

// C0 and C1 controls and DEL become \xNN. The text is UTF-8: a C1 control
// is the two bytes C2 80..C2 9F. Backslashes stay as they are: they separate
// the steps of every trace path.
std::string EscapeControls(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x20 || c == 0x7F) {
            out += "\\x" + Hex(c, 2);
        } else if (c == 0xC2 && i + 1 < utf8.size() &&
                   static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(utf8[i + 1]) <= 0x9F) {
            out += "\\x" + Hex(static_cast<unsigned char>(utf8[i + 1]), 2);
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string FormatText(const TErrorRec& rec, std::size_t index) {
    std::string out = "record " + std::to_string(index + 1) + " (offset " +
                      std::to_string(index * sizeof(TErrorRec)) + ")\n";
    out += "  code:         " + std::to_string(rec.Code) + '\n';
    out += "  sub-code:     " + std::to_string(rec.SubCode) + '\n';
    const std::string_view name = ErrorCodeName(rec.Code, rec.SubCode);
    out += "  name:         ";
    out += name.empty() ? std::string_view("(no such outcome)") : name;
    out += '\n';
    TextLine(out, "unit:         ", rec.UnitName);
    TextLine(out, "class:        ", rec.ObjClass);
    TextLine(out, "trace path:   ", rec.TracePath);
    TextLine(out, "text:         ", rec.Text);
    TextLine(out, "program file: ", rec.ProgramFile);
    if (rec.UnitLabel.Length != 0) {
        TextLine(out, "unit label:   ", rec.UnitLabel);
    }
    if (rec.ObjLabel.Length != 0) {
        TextLine(out, "object label: ", rec.ObjLabel);
    }
    return out;
}

std::string FormatJson(const TErrorRec& rec, std::size_t index) {
    std::string out = "{\"record\":" + std::to_string(index + 1) +
                      ",\"offset\":" + std::to_string(index * sizeof(TErrorRec)) +
                      ",\"trace\":" + std::to_string(rec.Trace) +
                      ",\"trace_all\":" + std::to_string(rec.TraceAll) +
                      ",\"err2file\":" + std::to_string(rec.Err2File) +
                      ",\"code\":" + std::to_string(rec.Code) +
                      ",\"sub_code\":" + std::to_string(rec.SubCode);
    const std::string_view name = ErrorCodeName(rec.Code, rec.SubCode);
    out += ",\"code_name\":";
    if (name.empty()) {
        out += "null";
    } else {
        out += '"';
        out += name; // letters only: nothing to escape
        out += '"';
    }
    bool overlong = false;
    JsonField(out, "unit", rec.UnitName, overlong);
    JsonField(out, "class", rec.ObjClass, overlong);
    JsonField(out, "trace_path", rec.TracePath, overlong);
    JsonField(out, "text", rec.Text, overlong);
    JsonField(out, "program_file", rec.ProgramFile, overlong);
    JsonField(out, "unit_label", rec.UnitLabel, overlong);
    JsonField(out, "object_label", rec.ObjLabel, overlong);
    if (overlong) {
        out += ",\"damaged\":true";
    }
    return out + "}";
}

} // namespace tavimo::errlog
