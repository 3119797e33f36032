// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Auditing a file that already holds amounts and their converted results
// (a migrated ledger, a court's table): every row whose given result is not
// the regulation's is listed with the correct value, the difference and the
// likely cause.

#include "converter/batch/batch_job.h"

namespace tavimo::batch {

struct AuditOptions {
    char Separator = 0;
    bool Header = true;
    ColumnChoice Amount; // the amounts converted
    ColumnChoice Given;  // their results as the file has them
    char InputDecimal = 0;
    regulation::NumberStyle Style; // of the expected values and differences written
    bool Strict = false;
};

struct AuditResult {
    BatchOutcome Outcome = BatchOutcome::Done;
    std::uint64_t Rows = 0;
    std::uint64_t BadRows = 0;   // rows whose amount or given result cannot be read
    std::uint64_t Differing = 0; // rows whose given result is not the regulation's
    std::string Message;
};

// Writes a table with a header row: line, amount, given, expected,
// difference (given - expected), cause; one row per differing row.
AuditResult RunAudit(CsvReader& reader, OutputBuffer& out, const regulation::Conversion& conversion,
                     const AuditOptions& options, BatchListener& listener);

} // namespace tavimo::batch
