// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The text of an INI file as the private-profile functions see it, without
// any file access: find one key, set one key. Sections and keys are compared
// without regard to ASCII letter case; a value is the text after the first "="
// of its line with the blanks (space, tab, CR, VT, FF) around it dropped, and
// then one pair of matching quotes (" or ') around it: hand-edited files
// often quote their values.
//
// Line by line:
//   blank               nothing but blanks
//   "; ..."             a comment (first non-blank character ";")
//   "[name] ..."        a section header; name = text up to the first "]", trimmed
//   "key=value"         a key of the section above it (lines before any header
//                       belong to no section and are never read or written)
//   anything else       kept as it is, never a key
// A UTF-8 byte-order mark at the start of the text is skipped when the first
// line is classified and kept in the text.
//
// Several sections of the same name count as one: their keys are searched in
// file order, and the first line of a key is the one read and written.
//
// Both operations take time in proportion to the text's length and keep no
// per-line data.

#include <optional>
#include <string>
#include <string_view>

namespace tavimo::ini {

// The value of `key` in `section`; nullopt when the section or the key is not
// there. Values are bytes (Windows-1252 in our files): nothing is converted.
std::optional<std::string> FindValue(std::string_view text, std::string_view section,
                                     std::string_view key);

// True when `section`, `key` and `value` can be written as one line each and
// read back unchanged by FindValue (apart from blanks around the value): no
// CR, LF or NUL anywhere; a key that is not empty, has no "=" and no blanks
// around it and does not start with ";" or "["; a section without "]" and
// blanks around it.
bool CanWrite(std::string_view section, std::string_view key, std::string_view value);

// The text with `key` of `section` set to `value` (without the blanks at its
// ends, which no reader would see); every other byte stays. A value that
// itself starts and ends with the same quote is written inside one more pair
// of double quotes, so that FindValue gives it back as it was.
// - The key's line exists (in any letter case): everything up to and including
//   "=" and the blanks after it stays, the old value is replaced.
// - The section exists without the key: "key=value" goes after the last key
//   of the first section of that name (or right after its header).
// - No such section: "[section]" and "key=value" are appended at the end, after
//   an empty line when the text does not already end with one.
// New lines end as the text's first line ends ("\r\n" or "\n"; "\n" for an
// empty text). Precondition: CanWrite(section, key, value).
std::string SetValue(std::string_view text, std::string_view section, std::string_view key,
                     std::string_view value);

} // namespace tavimo::ini
