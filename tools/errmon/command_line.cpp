// SPDX-License-Identifier: GPL-3.0-or-later
// Reads tavimo-errmon's arguments into its options, stopping at the first wrong one.
#include "command_line.h"

namespace tavimo::errmon {
namespace {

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

bool ParseCommandLine(int argc, const char* const* argv, Options& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--json") {
            options.Json = true;
        } else if (arg == "--journal") {
            options.Journal = true;
        } else if (arg == "--count" && i + 1 < argc &&
                   ParsePositive(argv[i + 1], MaxCount, options.Count)) {
            ++i;
        } else if (arg == "--reoffer" && i + 1 < argc &&
                   ParsePositive(argv[i + 1], MaxReofferSeconds, options.Reoffer)) {
            ++i;
        } else if (arg == "-h" || arg == "--help") {
            options.Help = true;
            return true;
        } else {
            error = "bad argument " + std::string(arg);
            return false;
        }
    }
    return true;
}

} // namespace tavimo::errmon
