// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs tavimo-errmon as a real process, optionally under another user and with
// another home folder, and gives back what it wrote on standard error and how it
// ended. The monitor is stopped with SIGTERM once it says it is receiving (when
// asked to), and killed when it has not ended after ten seconds.

#include "support/child_process.h"
#include "support/other_user.h"
#include "support/temp_dir.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tavimo::test {

struct ErrmonRun {
    bool ended = false; // ended by itself or by the SIGTERM, not killed
    int exitCode = -1;
    std::string err;
};

struct ErrmonStart {
    std::vector<std::string> args;
    int uid = -1;          // the user (and group) to run as; -1: this process's
    std::string home;      // HOME for the monitor; empty: unset
    bool keepHome = false; // HOME as this process has it
    bool stopWhenReceiving = true;
    // Runs in this process once the monitor's process exists and before it
    // starts the program (its process id is then the program's).
    std::function<void(pid_t)> beforeStart;
};

inline ErrmonRun RunErrmon(const ErrmonStart& start) {
    ErrmonRun run;
    // Opened here, so that a monitor under another user starts whatever the
    // permissions of the build tree.
    const int exe = open(TAVIMO_ERRMON, O_RDONLY | O_CLOEXEC);
    int err[2];
    int gate[2];
    if (exe < 0 || pipe(err) != 0 || pipe(gate) != 0) {
        run.err = "cannot prepare the monitor's start";
        return run;
    }
    // A current folder of its own, for a log file the monitor might write.
    const TempDir scratch("tavimo-errmon-run");
    const std::string dir = scratch.Path().string();
    if (start.uid >= 0 &&
        chown(dir.c_str(), static_cast<uid_t>(start.uid), static_cast<gid_t>(start.uid)) != 0) {
        run.err = "cannot prepare the monitor's folder";
        return run;
    }
    Launch launch;
    launch.argv = {"tavimo-errmon"};
    launch.argv.insert(launch.argv.end(), start.args.begin(), start.args.end());
    launch.exeFd = exe;
    launch.workDir = dir;
    if (!start.home.empty()) {
        launch.env.push_back("HOME=" + start.home);
    } else if (!start.keepHome) {
        launch.env.emplace_back("HOME");
    }
    launch.stderrFd = err[1];
    launch.beforeExec = [&start, &gate] {
        if (start.uid >= 0 &&
            !SwitchToUser(static_cast<uid_t>(start.uid), static_cast<gid_t>(start.uid))) {
            return false;
        }
        char go = 0;
        return read(gate[0], &go, 1) == 1;
    };
    const pid_t pid = StartProgram(launch);
    close(exe);
    close(err[1]);
    close(gate[0]);
    if (start.beforeStart) {
        start.beforeStart(pid);
    }
    (void)!write(gate[1], "g", 1);
    close(gate[1]);

    bool stopped = false;
    char buf[1024];
    for (;;) {
        pollfd p{err[0], POLLIN, 0};
        if (poll(&p, 1, 10000) <= 0) {
            break; // ten seconds without a word
        }
        const ssize_t n = read(err[0], buf, sizeof buf);
        if (n <= 0) {
            run.ended = true;
            break;
        }
        run.err.append(buf, static_cast<std::size_t>(n));
        if (start.stopWhenReceiving && !stopped &&
            run.err.find("receiving on channel 2") != std::string::npos) {
            kill(pid, SIGTERM);
            stopped = true;
        }
    }
    close(err[0]);
    if (!run.ended) {
        kill(pid, SIGKILL);
    }
    run.exitCode = WaitChild(pid);
    return run;
}

inline ErrmonRun RunErrmon(std::vector<std::string> args, int uid, bool stopWhenReceiving) {
    ErrmonStart start;
    start.args = std::move(args);
    start.uid = uid;
    start.keepHome = true;
    start.stopWhenReceiving = stopWhenReceiving;
    return RunErrmon(start);
}

} // namespace tavimo::test
