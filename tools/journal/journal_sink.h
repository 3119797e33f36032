// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writes journal entries through libsystemd (the journal's own native
// protocol, no hand-written one). The first failure is told on standard error
// once, naming the cause (no journal on this machine, or the journal refused
// the entry); later ones are only counted, so that a machine without a
// journal does not get one line per record.
//
// Entries are sent without CODE_FILE, CODE_LINE and CODE_FUNC (see
// journal_entry.h).

#include "framework/u_error/error_record.h"
#include "journal_entry.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tavimo::journal {

class JournalSink {
public:
    // `tool` starts the message; `consequence` says what happens instead
    // ("records are only printed").
    JournalSink(std::string tool, std::string consequence);

    // True when the journal's socket took the entry (journald may still drop
    // it: see journal_readback.h).
    bool Send(const std::vector<std::string>& fields);
    // The record as an entry tagged with this sink's run id and `index`.
    bool Write(const TErrorRec& rec, std::size_t index,
               const std::optional<LogPosition>& from = std::nullopt);

    std::size_t Failures() const { return failures_; }
    const std::string& RunId() const { return runId_; }

private:
    std::string tool_;
    std::string runId_;
    std::string consequence_;
    std::size_t failures_ = 0;
};

} // namespace tavimo::journal
