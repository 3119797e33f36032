// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// tavimo-errmon's command line: the arguments turned into the monitor's
// options, or the argument that is wrong.

#include <string>
#include <string_view>

namespace tavimo::errmon {

inline constexpr std::string_view Usage =
    "usage: tavimo-errmon [--json] [--journal] [--count N] [--reoffer SECONDS]\n"
    "Receives error records on channel 2 and prints each as it arrives: code,\n"
    "sub-code, unit, class, trace path, text and program file. With --json, one\n"
    "JSON object per line. --journal: also write each record to the systemd\n"
    "journal as one entry with TAVIMO_* fields (journalctl TAVIMO_CODE=8); a record\n"
    "the journal does not keep goes to tavimo-errmon.LOG in the current folder.\n"
    "--count N: stop after N records (1 to 2147483647).\n"
    "--reoffer SECONDS: offer the buffer again every SECONDS seconds (1 to 86400),\n"
    "for programs started later.\n";

inline constexpr long MaxCount = 2147483647;
// A day: longer gaps make no sense for a program started later, and the bound
// keeps the time of the next offer far from the clock's range.
inline constexpr long MaxReofferSeconds = 86400;

struct Options {
    bool Help = false;
    bool Json = false;    // one JSON object a line instead of tavimo-errlog's text
    bool Journal = false; // each record to the systemd journal as well
    long Count = 0;       // stop after so many records; 0: no limit
    long Reoffer = 0;     // seconds between offers of the buffer; 0: offered once
};

// Reads argv. A number is decimal digits only (no sign, no blanks), from 1 to
// its maximum; an option given twice takes its last value. False with
// "bad argument <the argument>" in `error` when the usage is wrong.
bool ParseCommandLine(int argc, const char* const* argv, Options& options, std::string& error);

} // namespace tavimo::errmon
