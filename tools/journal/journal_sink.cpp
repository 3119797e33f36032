// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal_sink.h"

#include "journal_readback.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <sys/uio.h>
// Without it, sd_journal_sendv is a macro that adds CODE_FILE (this source
// file's path on the build machine), CODE_LINE and CODE_FUNC to every entry.
#define SD_JOURNAL_SUPPRESS_LOCATION
#include <systemd/sd-journal.h>
#include <utility>

namespace tavimo::journal {
namespace {

// Where journald takes native entries.
constexpr const char* JournalSocket = "/run/systemd/journal/socket";

// What the journal's socket answers when no journal daemon runs.
bool NoJournal(int error) {
    return error == ENOENT || error == ECONNREFUSED || error == ENOTDIR || error == ENOTSOCK;
}

// libsystemd drops an entry without a word when the journal's socket does not
// exist (a machine without journald), so that case is looked for first.
int JournalMissing() {
    struct stat st {};
    if (stat(JournalSocket, &st) != 0) {
        return errno;
    }
    return S_ISSOCK(st.st_mode) ? 0 : ENOTSOCK;
}

} // namespace

JournalSink::JournalSink(std::string tool, std::string consequence)
    : tool_(std::move(tool)), runId_(NewRunId()), consequence_(std::move(consequence)) {}

bool JournalSink::Write(const TErrorRec& rec, std::size_t index,
                        const std::optional<LogPosition>& from) {
    std::vector<std::string> fields = JournalEntry(rec, from);
    fields.push_back(std::string(RunIdField) + "=" + runId_);
    fields.push_back(std::string(RunIndexField) + "=" + std::to_string(index));
    return Send(fields);
}

bool JournalSink::Send(const std::vector<std::string>& fields) {
    std::vector<iovec> parts;
    parts.reserve(fields.size());
    for (const std::string& field : fields) {
        // sd_journal_sendv only reads the bytes. It sends a value that holds
        // a newline with its length, so no value can end an entry or start a
        // field of its own.
        parts.push_back({const_cast<char*>(field.data()), field.size()});
    }
    const int missing = JournalMissing();
    const int result =
        missing != 0 ? -missing : sd_journal_sendv(parts.data(), static_cast<int>(parts.size()));
    if (result >= 0) {
        return true;
    }
    if (failures_++ == 0) {
        const int error = -result;
        if (NoJournal(error)) {
            std::fprintf(stderr, "%s: no systemd journal on this machine (%s: %s); %s\n",
                         tool_.c_str(), JournalSocket, std::strerror(error), consequence_.c_str());
        } else {
            std::fprintf(stderr, "%s: the systemd journal refused a record: %s; %s\n",
                         tool_.c_str(), std::strerror(error), consequence_.c_str());
        }
    }
    return false;
}

} // namespace tavimo::journal
