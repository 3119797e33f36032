#pragma once
// Starts tavimo-errmon as a real process whose standard output the test reads.

#include "tests/support/child_process.h"

#include <string>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace tavimo::testing {

struct MonitorProcess {
    pid_t pid = -1;
    int output = -1; // read end of the monitor's standard output
};

// Runs the monitor from the open executable `exe` (opened before a scenario
// drops to its own user, so that the build tree's permissions do not matter)
// with `args`.
inline MonitorProcess StartErrMon(int exe, const std::vector<std::string>& args) {
    int out[2];
    if (pipe(out) != 0) {
        return {};
    }
    const pid_t pid = StartChild([&] {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        std::vector<std::string> words{"tavimo-errmon"};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        fexecve(exe, argv.data(), environ);
        return 127;
    });
    close(out[1]);
    return {pid, out[0]};
}

} // namespace tavimo::testing
