// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal_confirm.h"

namespace tavimo::errmon {

JournalConfirm::JournalConfirm(const std::string& runId, FallbackLog& fallback)
    : readBack_(runId), fallback_(fallback) {}

void JournalConfirm::Sent(const TErrorRec& rec, std::size_t index) {
    if (!readBack_.Problem().empty()) {
        // Unconfirmed is not kept.
        ++dropped_;
        fallback_.Keep(rec, "the journal took the record, but it cannot be read back to check "
                            "that it kept it (" +
                                readBack_.Problem() + ")");
        return;
    }
    waiting_.push_back({index, rec, std::chrono::steady_clock::now()});
}

void JournalConfirm::TakeIn(std::chrono::milliseconds wait) {
    readBack_.Read(wait, [&](std::size_t index) {
        // The entries of one run come back in the order they were sent, so
        // the one found is nearly always the oldest waiting.
        if (!waiting_.empty() && waiting_.front().index == index) {
            waiting_.pop_front();
            return;
        }
        for (Waiting& w : waiting_) {
            if (w.index == index) {
                w.found = true;
                break;
            }
            if (w.index > index) {
                break;
            }
        }
    });
    while (!waiting_.empty() && waiting_.front().found) {
        waiting_.pop_front();
    }
}

void JournalConfirm::GiveUpOn(Waiting& w) {
    ++dropped_;
    fallback_.Keep(w.rec, "the journal did not store record " + std::to_string(w.index + 1) +
                              " (journald drops what a unit logs beyond its rate limit)");
}

void JournalConfirm::Check() {
    if (waiting_.empty()) {
        return;
    }
    TakeIn(std::chrono::milliseconds(0));
    const auto now = std::chrono::steady_clock::now();
    while (!waiting_.empty() &&
           (waiting_.front().found || now - waiting_.front().sent >= ConfirmLimit)) {
        if (!waiting_.front().found) {
            GiveUpOn(waiting_.front());
        }
        waiting_.pop_front();
    }
}

void JournalConfirm::Finish() {
    auto lastProgress = std::chrono::steady_clock::now();
    while (!waiting_.empty() && std::chrono::steady_clock::now() - lastProgress < ConfirmLimit) {
        const std::size_t before = waiting_.size();
        TakeIn(std::chrono::milliseconds(250));
        if (waiting_.size() != before) {
            lastProgress = std::chrono::steady_clock::now();
        }
    }
    for (Waiting& w : waiting_) {
        if (!w.found) {
            GiveUpOn(w);
        }
    }
    waiting_.clear();
}

} // namespace tavimo::errmon
