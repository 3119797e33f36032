#pragma once
// Runs a command (no shell) and gives back its exit status, standard output
// and standard error. Both go to files first, so that a command that writes
// much to both cannot block on a full pipe. A command that runs longer than
// its time limit is killed and reported with status -1.

#include "tests/support/child_process.h"

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <stdlib.h>
#include <string>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace tavimo::testing {

struct CommandResult {
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string SlurpAndRemove(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    unlink(file.c_str());
    return text;
}

inline CommandResult RunCommand(const std::vector<std::string>& argv, int seconds = 60) {
    CommandResult result;
    char outName[] = "/tmp/tavimo-cmd-out-XXXXXX";
    char errName[] = "/tmp/tavimo-cmd-err-XXXXXX";
    const int out = mkstemp(outName);
    const int err = mkstemp(errName);
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err, STDERR_FILENO);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out);
    close(err);
    if (spawned == 0) {
        result.status = WaitChildFor(pid, std::chrono::seconds(seconds));
    }
    result.out = SlurpAndRemove(outName);
    result.err = SlurpAndRemove(errName);
    return result;
}

} // namespace tavimo::testing
