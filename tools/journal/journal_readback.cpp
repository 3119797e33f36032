// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal_readback.h"

#include "journal_entry.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <systemd/sd-id128.h>
#include <systemd/sd-journal.h>
#include <unistd.h>

namespace tavimo::journal {

std::string NewRunId() {
    sd_id128_t id{};
    if (sd_id128_randomize(&id) < 0) {
        // Without the kernel's random numbers the run id is only less sure to
        // be unique; the time and the process tell runs apart well enough.
        id.qwords[0] =
            static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        id.qwords[1] = static_cast<std::uint64_t>(getpid());
    }
    char text[SD_ID128_STRING_MAX];
    return sd_id128_to_string(id, text);
}

JournalReadBack::JournalReadBack(const std::string& runId) {
    int r = sd_journal_open(&journal_, SD_JOURNAL_LOCAL_ONLY);
    if (r < 0) {
        journal_ = nullptr;
        problem_ = std::string("cannot open the journal: ") + std::strerror(-r);
        return;
    }
    // sd_journal_open passes over the files the user may not read; with none
    // left there is nothing to count in.
    if (sd_journal_has_runtime_files(journal_) <= 0 &&
        sd_journal_has_persistent_files(journal_) <= 0) {
        problem_ = "no journal file that this user may read";
        return;
    }
    const std::string match = std::string(RunIdField) + "=" + runId;
    // The descriptor makes sd_journal_wait watch for new entries and files.
    if ((r = sd_journal_add_match(journal_, match.data(), match.size())) < 0 ||
        (r = sd_journal_seek_head(journal_)) < 0 || (r = sd_journal_get_fd(journal_)) < 0) {
        problem_ = std::string("cannot read the journal: ") + std::strerror(-r);
    }
}

JournalReadBack::~JournalReadBack() {
    sd_journal_close(journal_);
}

std::size_t JournalReadBack::Read(std::chrono::milliseconds wait,
                                  const std::function<void(std::size_t)>& seen) {
    if (!problem_.empty()) {
        return 0;
    }
    std::size_t found = 0;
    bool waited = false;
    for (;;) {
        const int r = sd_journal_next(journal_);
        if (r > 0) {
            const void* data = nullptr;
            std::size_t size = 0;
            if (sd_journal_get_data(journal_, RunIndexField, &data, &size) >= 0) {
                const char* text = static_cast<const char*>(data) + std::strlen(RunIndexField) + 1;
                const char* end = static_cast<const char*>(data) + size;
                std::size_t index = 0;
                if (text <= end && std::from_chars(text, end, index).ptr == end) {
                    seen(index);
                    ++found;
                }
            }
            continue;
        }
        if (r < 0 || found != 0 || waited) {
            return found;
        }
        // Also takes in what journald changed meanwhile (new files after a
        // rotation).
        sd_journal_wait(journal_, static_cast<std::uint64_t>(wait.count()) * 1000);
        waited = true;
    }
}

} // namespace tavimo::journal
