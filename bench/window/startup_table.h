// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Start-up of whole programs, interleaved run by run, on each display kind:
// medians, the ratio to the bare Qt window and peak resident memory.

#include <string>
#include <vector>

namespace bench {

struct Program {
    std::string name;
    std::vector<std::string> argv;      // on a real display server
    std::vector<std::string> offscreen; // on Qt's offscreen platform; empty: not measured
};

struct StartupOptions {
    int runs = 12;
    bool offscreen = true;
    bool x = true;
    bool wayland = true;
};

// Measures every program and prints the tables; returns false when tavimo or
// the bare Qt window failed to start.
bool RunStartupTable(const std::vector<Program>& programs, const StartupOptions& options);

} // namespace bench
