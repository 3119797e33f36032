// SPDX-License-Identifier: GPL-3.0-or-later
#include "converter/batch/columns.h"

namespace tavimo::batch {
namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

bool AllDigits(std::string_view text) {
    if (text.empty() || text.size() > 9) {
        return false;
    }
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

} // namespace

std::vector<ColumnChoice> ParseColumnList(std::string_view text) {
    std::vector<ColumnChoice> columns;
    for (;;) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        ColumnChoice choice;
        if (AllDigits(item)) {
            choice.Number = std::stoul(std::string(item));
        } else {
            choice.Name = std::string(item);
        }
        columns.push_back(choice);
        if (comma == std::string_view::npos) {
            return columns;
        }
        text.remove_prefix(comma + 1);
    }
}

std::optional<std::size_t> FindColumn(const ColumnChoice& choice,
                                      const std::vector<std::string>* header, std::string& error) {
    if (choice.Number > 0) {
        return choice.Number - 1;
    }
    if (choice.Name.empty()) {
        error = "a column is named by a header name or a number from 1";
        return std::nullopt;
    }
    if (header == nullptr) {
        error = "column '" + choice.Name +
                "' is named, but the input has no header row (give its number)";
        return std::nullopt;
    }
    for (std::size_t i = 0; i < header->size(); ++i) {
        if ((*header)[i] == choice.Name) {
            return i;
        }
    }
    for (std::size_t i = 0; i < header->size(); ++i) {
        if (SameIgnoringCase((*header)[i], choice.Name)) {
            return i;
        }
    }
    error = "the header row has no column '" + choice.Name + "'";
    return std::nullopt;
}

std::string ColumnLabel(std::size_t index, const std::vector<std::string>* header) {
    if (header != nullptr && index < header->size()) {
        return "'" + (*header)[index] + "'";
    }
    return "column " + std::to_string(index + 1);
}

CsvReader::Status StartTable(CsvReader& reader, char separator, bool hasHeader,
                             std::vector<std::string>& header) {
    if (separator == 0) {
        const CsvReader::Status status = reader.DetectSeparator(separator);
        if (status != CsvReader::Status::Record) {
            return status;
        }
    }
    reader.SetSeparator(separator);
    header.clear();
    if (!hasHeader) {
        return CsvReader::Status::Record;
    }
    const CsvReader::Status status = reader.Next();
    if (status != CsvReader::Status::Record) {
        return status;
    }
    std::string scratch;
    for (const CsvField& field : reader.Fields()) {
        header.emplace_back(reader.Text(field, scratch));
    }
    return status;
}

} // namespace tavimo::batch
