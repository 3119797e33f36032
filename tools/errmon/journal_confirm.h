// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Records that the monitor sent to the journal wait here until it finds them
// in the journal again. journald drops entries silently (beyond the rate limit
// of the monitor's unit, for instance); what it has not stored within
// ConfirmLimit goes to the monitor's own log instead, so that no record a
// sender handed over exists nowhere.

#include "fallback_log.h"
#include "journal_readback.h"

#include <chrono>
#include <cstddef>
#include <deque>
#include <string>

namespace tavimo::errmon {

// journald normally stores an entry within milliseconds; a busy machine may
// take a few seconds.
inline constexpr std::chrono::seconds ConfirmLimit{5};

class JournalConfirm {
public:
    JournalConfirm(const std::string& runId, FallbackLog& fallback);

    // The journal's socket took `rec` as entry `index` of this run.
    void Sent(const TErrorRec& rec, std::size_t index);
    // Takes in what the journal stored meanwhile, without waiting; records
    // waiting longer than ConfirmLimit go to the fallback log.
    void Check();
    // Waits for the records still waiting, ConfirmLimit at most after the
    // journal last stored one of them; the rest go to the fallback log.
    void Finish();

    std::size_t Dropped() const { return dropped_; }

private:
    struct Waiting {
        std::size_t index;
        TErrorRec rec;
        std::chrono::steady_clock::time_point sent;
        bool found = false;
    };
    void TakeIn(std::chrono::milliseconds wait);
    void GiveUpOn(Waiting& w);

    journal::JournalReadBack readBack_;
    FallbackLog& fallback_;
    std::deque<Waiting> waiting_; // in the order of their indexes
    std::size_t dropped_ = 0;
};

} // namespace tavimo::errmon
