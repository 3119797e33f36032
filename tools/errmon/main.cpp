// SPDX-License-Identifier: GPL-3.0-or-later
// tavimo-errmon [--json] [--journal] [--count N] [--reoffer SECONDS]: the
// receiving end of the error channel (monitor.h). Exit status 2 on wrong
// usage, else the monitor's.

#include "command_line.h"
#include "monitor.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    using namespace tavimo::errmon;
    Options options;
    std::string error;
    if (!ParseCommandLine(argc, argv, options, error)) {
        std::fprintf(stderr, "tavimo-errmon: %s\n%s", error.c_str(), Usage.data());
        return 2;
    }
    if (options.Help) {
        std::fputs(Usage.data(), stdout);
        return 0;
    }
    return RunMonitor(options);
}
