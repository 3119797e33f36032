// SPDX-License-Identifier: GPL-3.0-or-later
// tavimo-errmon [--json] [--journal] [--count N] [--reoffer SECONDS]: the receiving end of
// the error channel. Opens a message manager in the receiver role on channel 2
// with 720-byte items, offers its buffer to the user's running tasks, and
// prints each error record as it arrives (in tavimo-errlog's format, numbered
// in order of arrival as though appended to a log file), then frees its slot.
//
// Only a program whose error channel takes link offers (its message hook
// installed) links to it; a program that starts after the offer has missed it,
// so --reoffer repeats the offer every SECONDS seconds (linked senders ignore
// repeated offers). With --journal each record also becomes one entry of the
// systemd journal (journal_entry.h), and the monitor looks for it in the
// journal again (journal_confirm.h).
//
// A record that the monitor took but could not hand on goes to its own log
// file (fallback_log.h), with a word on standard error: with --journal, one
// the journal refused or did not store (no journal, its rate limit); without,
// one that standard output did not take. A slot is freed only once its record
// is written. When standard output fails the monitor says so and stops.
//
// On stopping it first closes its queue, so that senders post to it no more
// and keep their next records in their log files, then prints every record
// already handed over in its buffer (with --count N that may be more than N):
// no record a sender handed over is dropped.
//
// When another process cuts its shared buffer short, the records in it are
// gone and no sender can link to it any more: the monitor says so and ends
// with status 1, so that a service manager starts a new one with a new buffer.
//
// Exit status: 0 after SIGINT or SIGTERM or N records; 1 the receiver could
// not be opened, its buffer was lost, standard output failed, or a record
// could be kept nowhere; 2 wrong usage.

#include "errlog_format.h"
#include "fallback_log.h"
#include "framework/start/framework_start.h"
#include "framework/u_buffer/u_buffer.h"
#include "framework/u_error/u_error.h"
#include "framework/u_msg/error_msg.h"
#include "framework/u_msg/u_msg.h"
#include "framework/u_taskl/u_taskl.h"
#include "journal_confirm.h"
#include "journal_sink.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

constexpr std::string_view Usage =
    "usage: tavimo-errmon [--json] [--journal] [--count N] [--reoffer SECONDS]\n"
    "Receives error records on channel 2 and prints each as it arrives: code,\n"
    "sub-code, unit, class, trace path, text and program file. With --json, one\n"
    "JSON object per line. --journal: also write each record to the systemd\n"
    "journal as one entry with TAVIMO_* fields (journalctl TAVIMO_CODE=8); a record\n"
    "the journal does not keep goes to tavimo-errmon.LOG in the current folder.\n"
    "--count N: stop after N records (1 to 2147483647).\n"
    "--reoffer SECONDS: offer the buffer again every SECONDS seconds (1 to 86400),\n"
    "for programs started later.\n";

constexpr long MaxCount = 2147483647;
// A day: longer gaps make no sense for a program started later, and the bound
// keeps the time of the next offer far from the clock's range.
constexpr long MaxReofferSeconds = 86400;

// The most 720-byte slots that a shared block of at most 65535 bytes holds.
constexpr tavimo::UWord Slots = 78;

volatile std::sig_atomic_t g_stop = 0;

void Stop(int) {
    g_stop = 1;
}

// Decimal digits only (no sign, no blanks), with a value from 1 to `max`.
bool ParsePositive(const char* text, long max, long& value) {
    long parsed = 0;
    const char* p = text;
    for (; *p >= '0' && *p <= '9'; ++p) {
        const long digit = *p - '0';
        if (parsed > (max - digit) / 10) {
            return false;
        }
        parsed = parsed * 10 + digit;
    }
    if (p == text || *p != '\0' || parsed < 1) {
        return false;
    }
    value = parsed;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    using namespace tavimo;
    bool json = false;
    std::optional<journal::JournalSink> journal;
    long limit = 0;
    long reoffer = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--json") {
            json = true;
        } else if (arg == "--journal") {
            journal.emplace("tavimo-errmon",
                            std::string("such records go to ") + errmon::FallbackLogName);
        } else if (arg == "--count" && i + 1 < argc &&
                   ParsePositive(argv[i + 1], MaxCount, limit)) {
            ++i;
        } else if (arg == "--reoffer" && i + 1 < argc &&
                   ParsePositive(argv[i + 1], MaxReofferSeconds, reoffer)) {
            ++i;
        } else if (arg == "-h" || arg == "--help") {
            std::fputs(Usage.data(), stdout);
            return 0;
        } else {
            std::fprintf(stderr, "tavimo-errmon: bad argument %s\n%s", argv[i], Usage.data());
            return 2;
        }
    }

    // Without SA_RESTART, so that the wait for messages ends at once.
    struct sigaction stop {};
    stop.sa_handler = Stop;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGINT, &stop, nullptr);
    sigaction(SIGTERM, &stop, nullptr);
    // A standard output whose reader has gone is a failed write to report,
    // not the end of the monitor and of the records it holds.
    std::signal(SIGPIPE, SIG_IGN);

    // Released at the end, which also removes the shared buffer's name.
    std::unique_ptr<TCErrorMsg> receiver;
    long received = 0;
    bool outputFailed = false;
    errmon::FallbackLog fallback;
    std::optional<errmon::JournalConfirm> confirm;
    if (journal) {
        confirm.emplace(journal->RunId(), fallback);
    }
    std::function<void(const TErrorRec&)> print;
    try {
        StartFramework(ErrorChannelUse::None);
        OpenApplicationQueue();
        receiver = std::make_unique<TCErrorMsg>(nullptr);
        // One mapping per monitor: a second monitor must not lay its header
        // over the first one's.
        receiver->Name = ShortString("ErrMon" + std::to_string(getpid()));
        print = [&](const TErrorRec& rec) {
            const auto index = static_cast<std::size_t>(received);
            const std::string text =
                json ? errlog::FormatJson(rec, index) : errlog::FormatText(rec, index);
            // Text blocks are set apart by an empty line, JSON objects one a line.
            const char* before = !json && received != 0 ? "\n" : "";
            const char* after = json ? "\n" : "";
            ++received;
            bool printed = false;
            if (!outputFailed) {
                printed = std::fputs(before, stdout) >= 0 &&
                          std::fputs(text.c_str(), stdout) >= 0 && std::fputs(after, stdout) >= 0 &&
                          std::fflush(stdout) == 0;
                if (!printed) {
                    outputFailed = true;
                    std::fprintf(stderr,
                                 "tavimo-errmon: cannot write to standard output: %s; stopping\n",
                                 std::strerror(errno));
                }
            }
            if (journal) {
                if (journal->Write(rec, index)) {
                    confirm->Sent(rec, index);
                } else {
                    fallback.Keep(rec, "the journal refused record " + std::to_string(received));
                }
            } else if (!printed) {
                fallback.Keep(rec,
                              "standard output did not take record " + std::to_string(received));
            }
        };
        // Each slot is freed only after its record is written.
        ReceiveSentItems(
            *receiver,
            [&](const std::byte* item) {
                TErrorRec rec{};
                std::memcpy(&rec, item, sizeof rec);
                print(rec);
            },
            [](UWord slotId) {
                std::fprintf(stderr,
                             "tavimo-errmon: ItemSent for slot %u, which holds no sent item\n",
                             static_cast<unsigned>(slotId));
            });
        receiver->POpen(ChannelTrace, ChannelTraceAll, LogToFile, 1, Slots, "U_ERROR");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tavimo-errmon: %s\n", error.what());
        return 1;
    }
    if (receiver->View == nullptr || receiver->MapHandle == 0) {
        std::fprintf(stderr, "tavimo-errmon: cannot create the shared buffer %s\n",
                     receiver->MappingName().str().c_str());
        return 1;
    }
    std::fprintf(stderr,
                 "tavimo-errmon: receiving on channel 2: %u slots of 720 bytes in %s (handle %d)\n",
                 static_cast<unsigned>(receiver->Buffer_.Count),
                 receiver->MappingName().str().c_str(), receiver->MapHandle);

    auto nextOffer = std::chrono::steady_clock::now() + std::chrono::seconds(reoffer);
    bool blockLost = false;
    while (g_stop == 0 && !outputFailed && (limit == 0 || received < limit)) {
        // The wait is bounded so that a buffer lost while no record comes
        // is noticed too.
        if (!receiver->Buffer_.FBlockIntact()) {
            blockLost = true;
            break;
        }
        try {
            PumpThreadMessages(250);
            if (confirm) {
                confirm->Check();
            }
            if (reoffer > 0 && std::chrono::steady_clock::now() >= nextOffer) {
                receiver->PNotifyTasks(receiver->MapHandle);
                nextOffer = std::chrono::steady_clock::now() + std::chrono::seconds(reoffer);
            }
        } catch (const std::exception& error) {
            std::fprintf(stderr, "tavimo-errmon: %s\n", error.what());
        }
    }
    // Senders learn that the monitor stops when their posts start failing;
    // what they handed over before that is printed, not dropped.
    CloseThreadQueue();
    SetOnMessage(nullptr);
    // After a failed output too: what was handed over goes to the log file.
    TakeRemainingItems(*receiver, [&](const std::byte* item) {
        TErrorRec rec{};
        std::memcpy(&rec, item, sizeof rec);
        print(rec);
    });
    FinishFramework();
    if (confirm) {
        confirm->Finish();
    }
    if (blockLost) {
        std::fprintf(stderr,
                     "tavimo-errmon: the shared buffer %s was cut short by another process; the "
                     "records in it are lost and no program can link to it any more\n",
                     receiver->MappingName().str().c_str());
    }
    if (journal && journal->Failures() + confirm->Dropped() != 0) {
        std::fprintf(stderr, "tavimo-errmon: %zu of %ld records not written to the journal\n",
                     journal->Failures() + confirm->Dropped(), received);
    }
    if (fallback.Kept() != 0) {
        std::fprintf(stderr, "tavimo-errmon: %zu records written to %s\n", fallback.Kept(),
                     fallback.Path().c_str());
    }
    if (fallback.Lost() != 0) {
        std::fprintf(stderr, "tavimo-errmon: %zu records lost\n", fallback.Lost());
    }
    return outputFailed || blockLost || fallback.Lost() != 0 ? 1 : 0;
}
