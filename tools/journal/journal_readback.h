// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finds a run's own entries in the journal again. journald takes every entry
// its socket accepts and may still drop it afterwards without telling the
// sender: beyond a unit's rate limit, or when it cannot store it. A sender
// that must not report a record as kept until it is kept tags each entry with
// a run id and an index (JournalSink does) and counts the entries back here.

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

struct sd_journal;

namespace tavimo::journal {

// A new random run id, 32 hexadecimal digits.
std::string NewRunId();

class JournalReadBack {
public:
    explicit JournalReadBack(const std::string& runId);
    ~JournalReadBack();
    JournalReadBack(const JournalReadBack&) = delete;
    JournalReadBack& operator=(const JournalReadBack&) = delete;

    // Empty when the journal can be read; otherwise why not (no journal
    // files this user may read, for instance).
    const std::string& Problem() const { return problem_; }

    // Hands the index of each entry of the run that journald stored since the
    // last call to `seen`, waiting up to `wait` for the first one when none
    // is there yet. Gives how many it found.
    std::size_t Read(std::chrono::milliseconds wait, const std::function<void(std::size_t)>& seen);

private:
    sd_journal* journal_ = nullptr;
    std::string problem_;
};

} // namespace tavimo::journal
