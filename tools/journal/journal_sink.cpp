#include "journal_sink.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/uio.h>
#include <systemd/sd-journal.h>
#include <utility>

namespace tavimo::journal {
namespace {

// What the journal's socket answers when no journal daemon runs.
bool NoJournal(int error) {
    return error == ENOENT || error == ECONNREFUSED || error == ENOTDIR;
}

} // namespace

JournalSink::JournalSink(std::string tool, std::string consequence)
    : tool_(std::move(tool)), consequence_(std::move(consequence)) {}

bool JournalSink::Send(const std::vector<std::string>& fields) {
    std::vector<iovec> parts;
    parts.reserve(fields.size());
    for (const std::string& field : fields) {
        // sd_journal_sendv only reads the bytes. It sends a value that holds
        // a newline with its length, so no value can end an entry or start a
        // field of its own.
        parts.push_back({const_cast<char*>(field.data()), field.size()});
    }
    const int result = sd_journal_sendv(parts.data(), static_cast<int>(parts.size()));
    if (result >= 0) {
        return true;
    }
    if (failures_++ == 0) {
        const int error = -result;
        std::fprintf(stderr, "%s: %s: %s; %s\n", tool_.c_str(),
                     NoJournal(error) ? "no systemd journal on this machine"
                                      : "the systemd journal refused a record",
                     std::strerror(error), consequence_.c_str());
    }
    return false;
}

} // namespace tavimo::journal
