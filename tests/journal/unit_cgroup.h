// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A control group named like a service unit ("tavimo-test-<pid>.service"),
// directly below the control group of process 1, as the service manager makes
// one for each unit. journald names the unit of a sender from its control
// group's path (the _SYSTEMD_UNIT field) and applies that unit's rate limit to
// it, so a process moved in here logs as a service does, without a service
// manager. Needs root and a writable cgroup2 hierarchy (the unified one, or the
// one of a hybrid set-up, which is what journald reads); otherwise Problem()
// says why and the caller skips.

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/statfs.h>
#include <unistd.h>

namespace tavimo::test {

class UnitCgroup {
public:
    UnitCgroup() {
        const std::string mount = Cgroup2Mount();
        if (mount.empty()) {
            problem_ = "no cgroup2 hierarchy (needed to place a process in a unit)";
            return;
        }
        std::string root = CgroupOf("/proc/1/cgroup");
        // The service manager's own unit, as journald strips it too.
        const std::string init = "/init.scope";
        if (root.size() >= init.size() && root.ends_with(init)) {
            root.resize(root.size() - init.size());
        }
        unit_ = "tavimo-test-" + std::to_string(getpid()) + ".service";
        path_ = mount + (root == "/" ? "" : root) + "/" + unit_;
        original_ = mount + CgroupOf("/proc/self/cgroup");
        std::error_code error;
        if (!std::filesystem::create_directory(path_, error) && error) {
            problem_ = "cannot make the control group " + path_ + ": " + error.message();
        }
    }
    ~UnitCgroup() {
        Leave();
        rmdir(path_.c_str());
    }
    UnitCgroup(const UnitCgroup&) = delete;
    UnitCgroup& operator=(const UnitCgroup&) = delete;

    const std::string& Problem() const { return problem_; }
    const std::string& Unit() const { return unit_; }

    // Moves this process into the unit; the processes it starts from now on
    // belong to the unit too. Empty when done, otherwise why not.
    std::string Enter() { return MoveTo(path_); }
    // Moves this process back where it was.
    std::string Leave() { return MoveTo(original_); }

private:
    static std::string Cgroup2Mount() {
        for (const char* candidate : {"/sys/fs/cgroup", "/sys/fs/cgroup/unified"}) {
            struct statfs fs {};
            constexpr long Cgroup2Magic = 0x63677270;
            if (statfs(candidate, &fs) == 0 && static_cast<long>(fs.f_type) == Cgroup2Magic) {
                return candidate;
            }
        }
        return {};
    }

    // The cgroup2 path ("0::<path>") of a /proc/<pid>/cgroup file.
    static std::string CgroupOf(const char* file) {
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);) {
            if (line.starts_with("0::")) {
                return line.substr(3);
            }
        }
        return "/";
    }

    static std::string MoveTo(const std::string& group) {
        std::ofstream procs(group + "/cgroup.procs");
        procs << getpid() << std::flush;
        return procs ? std::string() : "cannot move into " + group + ": " + std::strerror(errno);
    }

    std::string problem_;
    std::string unit_;
    std::string path_;
    std::string original_;
};

} // namespace tavimo::test
