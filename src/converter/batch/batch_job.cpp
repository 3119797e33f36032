// SPDX-License-Identifier: GPL-3.0-or-later
#include "converter/batch/batch_job.h"

#include <algorithm>
#include <array>

namespace tavimo::batch {
namespace {

using regulation::MaxFormattedSize;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

} // namespace

BatchOutcome OutcomeOfReaderFailure(CsvReader::Status status) {
    return status == CsvReader::Status::ReadError ? BatchOutcome::ReadError : BatchOutcome::TooLong;
}

bool RegulationConverter::Convert(std::string_view amount, char* out, std::size_t& length,
                                  std::string& error) {
    regulation::ExactAmount exact;
    const regulation::AmountError read = regulation::ParseAmount(amount, inputDecimal_, exact);
    if (read == regulation::AmountError::Empty) {
        length = 0; // no amount, no result: an empty cell stays empty
        return true;
    }
    if (read != regulation::AmountError::None) {
        error = regulation::AmountErrorText(read);
        return false;
    }
    const std::optional<regulation::Int128> units = regulation::Convert(exact, conversion_);
    if (!units) {
        error = "too large to convert exactly";
        return false;
    }
    length = regulation::FormatAmount(*units, conversion_.TargetDecimals, style_, out);
    return true;
}

BatchResult RunBatch(CsvReader& reader, OutputBuffer& out, AmountConverter& converter,
                     const BatchOptions& options, BatchListener& listener) {
    BatchResult result;
    std::vector<std::string> header;
    CsvReader::Status status = StartTable(reader, options.Separator, options.Header, header);
    if (status == CsvReader::Status::End) {
        return result;
    }
    if (status != CsvReader::Status::Record) {
        result.Outcome = OutcomeOfReaderFailure(status);
        return result;
    }
    const std::vector<std::string>* names = options.Header ? &header : nullptr;
    const char separator = reader.Separator();

    std::vector<std::size_t> columns;
    for (const ColumnChoice& choice : options.Columns) {
        const std::optional<std::size_t> index = FindColumn(choice, names, result.Message);
        if (!index) {
            result.Outcome = BatchOutcome::NoColumn;
            return result;
        }
        columns.push_back(*index);
    }
    std::vector<std::string> labels;
    for (const std::size_t index : columns) {
        labels.push_back(ColumnLabel(index, names));
    }

    // For replacing: which result, if any, goes in each field.
    const std::size_t widest =
        columns.empty() ? 0 : *std::max_element(columns.begin(), columns.end()) + 1;
    std::vector<int> resultAt(widest, -1);
    for (std::size_t k = 0; k < columns.size(); ++k) {
        resultAt[columns[k]] = static_cast<int>(k);
    }

    // Results that can never hold the separator or a quote need no quoting.
    const bool plainResults = !converter.ResultMayHold(separator) && !converter.ResultMayHold('"');
    std::vector<char> failed(columns.size());
    bool bomWritten = false;
    // The line break of the last row that had one, for a last row without.
    std::string_view lineBreak = "\n";
    auto writeRow = [&](auto&& resultText, bool results) {
        if (!bomWritten) {
            bomWritten = true;
            if (reader.HadByteOrderMark()) {
                out.Append(kByteOrderMark);
            }
        }
        if (!reader.LineBreak().empty()) {
            lineBreak =
                reader.LineBreak().size() == 1 ? std::string_view("\n") : std::string_view("\r\n");
        }
        const std::vector<CsvField>& fields = reader.Fields();
        if (options.Replace) {
            const std::size_t count = std::max(fields.size(), widest);
            for (std::size_t i = 0; i < count; ++i) {
                if (i > 0) {
                    out.Append({&separator, 1});
                }
                if (i < widest && resultAt[i] >= 0) {
                    out.AppendField(resultText(static_cast<std::size_t>(resultAt[i])), separator);
                } else if (i < fields.size()) {
                    out.Append({fields[i].Begin, fields[i].End});
                }
            }
        } else {
            out.Append(reader.Raw());
            for (std::size_t k = 0; k < columns.size(); ++k) {
                out.Append({&separator, 1});
                if (results && plainResults && !failed[k]) {
                    out.Append(resultText(k));
                } else {
                    out.AppendField(resultText(k), separator);
                }
            }
        }
        out.Append(lineBreak);
    };

    if (options.Header) {
        writeRow(
            [&](std::size_t k) -> std::string {
                if (k < options.ResultNames.size()) {
                    return options.ResultNames[k];
                }
                // A column chosen by number may lie past the header's last name.
                std::string name = columns[k] < header.size()
                                       ? header[columns[k]]
                                       : "column " + std::to_string(columns[k] + 1);
                return name + options.ResultSuffix;
            },
            false);
    }

    std::vector<std::array<char, MaxFormattedSize>> texts(columns.size());
    std::vector<std::size_t> lengths(columns.size());
    std::string scratch;
    std::string error;
    while ((status = reader.Next()) == CsvReader::Status::Record) {
        ++result.Rows;
        const std::vector<CsvField>& fields = reader.Fields();
        if (fields.size() == 1 && reader.Raw().empty() && !reader.Unterminated()) {
            // A blank line stays a blank line.
            if (!bomWritten && reader.HadByteOrderMark()) {
                out.Append(kByteOrderMark);
            }
            bomWritten = true;
            out.Append(reader.LineBreak().empty() ? std::string_view(lineBreak)
                                                  : reader.LineBreak());
            continue;
        }
        bool bad = false;
        for (std::size_t k = 0; k < columns.size(); ++k) {
            std::string_view text;
            failed[k] = false;
            if (columns[k] >= fields.size()) {
                error = "the row has only " + std::to_string(fields.size()) + " fields";
                failed[k] = true;
            } else if (reader.Unterminated()) {
                text = reader.Text(fields[columns[k]], scratch);
                error = "a quote opened on this row never closes";
                failed[k] = true;
            } else {
                text = reader.Text(fields[columns[k]], scratch);
                failed[k] = !converter.Convert(text, texts[k].data(), lengths[k], error);
            }
            if (failed[k]) {
                bad = true;
                listener.BadRow(reader.Line(), labels[k], text, error);
            }
        }
        if (bad) {
            ++result.BadRows;
            if (options.Strict) {
                result.Outcome = BatchOutcome::Stopped;
                break;
            }
        }
        writeRow(
            [&](std::size_t k) -> std::string_view {
                return failed[k] ? std::string_view(options.BadMarker)
                                 : std::string_view(texts[k].data(), lengths[k]);
            },
            true);
        if (out.Failed()) {
            break;
        }
        if (result.Rows % ProgressEvery == 0) {
            listener.Progress(reader.BytesDone(), result.Rows);
        }
    }
    if (status != CsvReader::Status::Record && status != CsvReader::Status::End) {
        result.Outcome = OutcomeOfReaderFailure(status);
    }
    if (!out.Flush()) {
        result.Outcome = BatchOutcome::WriteError;
    }
    return result;
}

} // namespace tavimo::batch
