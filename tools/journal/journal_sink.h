#pragma once
// Writes journal entries through libsystemd (the journal's own native
// protocol, no hand-written one). The first failure is told on standard error
// once, naming the cause (no journal on this machine, or the journal refused
// the entry); later ones are only counted, so that a machine without a
// journal does not get one line per record.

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

    // True when the journal took the entry.
    bool Send(const std::vector<std::string>& fields);
    bool Write(const TErrorRec& rec, const std::optional<LogPosition>& from = std::nullopt) {
        return Send(JournalEntry(rec, from));
    }

    std::size_t Failures() const { return failures_; }

private:
    std::string tool_;
    std::string consequence_;
    std::size_t failures_ = 0;
};

} // namespace tavimo::journal
