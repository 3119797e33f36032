// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Choosing columns by header name or by number, and the steps both batch
// jobs take before their first row: the separator, the header row, and the
// texts of its fields.

#include "converter/batch/csv_reader.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavimo::batch {

// A column as the user names it: a number from 1, or a header name.
struct ColumnChoice {
    std::string Name;
    std::size_t Number = 0; // 0 when chosen by name
};

// "dem" or "3"; a list is separated by commas: "dem,frf" or "2,5".
std::vector<ColumnChoice> ParseColumnList(std::string_view text);

// The field index of `choice` (from 0): a number as given, a name found in
// `header` exactly or else in another letter case (ASCII). None when there
// is no such column; `error` says why.
std::optional<std::size_t> FindColumn(const ColumnChoice& choice,
                                      const std::vector<std::string>* header, std::string& error);

// What a row's column is called in messages: its header name, or "column N".
std::string ColumnLabel(std::size_t index, const std::vector<std::string>* header);

// Sets the reader's separator (0: the one the first record uses) and, when
// `hasHeader`, reads the header row into `header`. End when the input is
// empty.
CsvReader::Status StartTable(CsvReader& reader, char separator, bool hasHeader,
                             std::vector<std::string>& header);

} // namespace tavimo::batch
