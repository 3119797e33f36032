// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Readable forms of the records of an error log file: a block of lines for
// people, or one JSON object per line. Only the counted characters of each
// string are shown, converted from Windows-1252 to UTF-8. The file is outside
// input: a length byte beyond 100 is capped and flagged, and control
// characters are escaped so that a record cannot drive the terminal.

#include "framework/u_error/error_record.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace tavimo::errlog {

// The counted characters of a record string in UTF-8. A length byte beyond
// 100 is capped at 100 and sets `overlong`.
std::string FieldUtf8(const RecordString& s, bool& overlong);

// C0 and C1 controls and DEL become \xNN, so that a record cannot drive a
// terminal or break a line-oriented reader.
std::string EscapeControls(std::string_view utf8);

// `index` counts records from 0; the record lies at byte offset 720 * index.
std::string FormatText(const TErrorRec& rec, std::size_t index);
std::string FormatJson(const TErrorRec& rec, std::size_t index);

} // namespace tavimo::errlog
