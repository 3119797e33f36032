// SPDX-License-Identifier: GPL-3.0-or-later
// Soak run of the error channel under faults: sender processes report error
// records through the channel to a tavimo-errmon monitor for a while, as
// senders are killed at random and started again and the monitor is stopped
// and started again twice. Afterwards every record must have reached the
// monitor or a log file exactly once, and the monitor's and senders' memory
// and open files must have stayed flat.
//
// Each record's text is "s<sender> g<generation> n<sequence>", unique over the
// run. A sender writes the sequence number of each record it reported (after
// ReportError returned) to a confirmation file, so the record that a kill cut
// short may be anywhere or nowhere, and every confirmed one must be found.
//
// Usage: bench_messaging_soak [--seconds N] [--senders N] [--errmon PATH]
//        (defaults: 60 s, 4 senders, the tavimo-errmon of this build)
// Run as root, it runs the whole soak under a user id of its own (the task list
// sees the calling user's first 30 processes only). Exit status 0 when no
// record was lost or doubled, 1 otherwise, 2 on a bad argument or set-up.

#include "framework/start/framework_start.h"
#include "framework/u_error/error_log.h"
#include "framework/u_error/u_error.h"
#include "framework/u_msg/error_msg.h"
#include "framework/u_msg/u_msg.h"
#include "framework/u_taskl/u_taskl.h"
#include "support/child_process.h"
#include "support/other_user.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tavimo {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The user id a soak started as root runs under.
constexpr uid_t SoakUid = 47090;

std::string RecordText(int sender, int generation, long sequence) {
    char text[64];
    std::snprintf(text, sizeof text, "s%d g%d n%ld", sender, generation, sequence);
    return text;
}

std::string Numbered(const char* stem, int a, int b = -1) {
    char text[64];
    if (b < 0) {
        std::snprintf(text, sizeof text, "%s%d", stem, a);
    } else {
        std::snprintf(text, sizeof text, "%s%d-%d", stem, a, b);
    }
    return text;
}

// --- the sender process ------------------------------------------------------

int RunSender(int sender, int generation, int intervalMs) {
    StartFramework(ErrorChannelUse::Send);
    TakeErrorChannelOffers();
    const std::string confirmations = Numbered("confirm-", sender, generation);
    const int confirm = ::open(confirmations.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (confirm < 0) {
        return 2;
    }
    for (long n = 0;; ++n) {
        PumpThreadMessages(0);
        TErrorRec rec{};
        InitUnitError(rec, "", "SOAK");
        rec.Err2File = 0;
        ReportError(0, rec, 8, 1, RecordText(sender, generation, n));
        const std::string line = std::to_string(n) + "\n";
        if (::write(confirm, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
            return 2;
        }
        PumpThreadMessages(intervalMs);
    }
}

// --- the driver --------------------------------------------------------------

struct Options {
    int seconds = 60;
    int senders = 4;
    int intervalMs = 2;
    std::string errmon;
};

pid_t Spawn(const std::vector<std::string>& argv, const std::string& out, const std::string& err) {
    const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    test::Launch launch;
    launch.argv = argv;
    launch.program = argv.at(0);
    launch.stdoutFd = o;
    launch.stderrFd = e;
    const pid_t pid = o >= 0 && e >= 0 ? test::StartProgram(launch) : -1;
    ::close(o);
    ::close(e);
    return pid;
}

// A monitor that is stopped finishes what it holds first; it gets this long.
constexpr int MonitorStopMs = 10000;

// Resident memory in kB and open descriptors of a process; 0 when gone.
struct Usage {
    long rssKb = 0;
    long fds = 0;
};

Usage Measure(pid_t pid) {
    Usage u;
    const std::string proc = Numbered("/proc/", static_cast<int>(pid));
    std::ifstream status(proc + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) {
            u.rssKb = std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    std::error_code ec;
    for (fs::directory_iterator it(proc + "/fd", ec), end; !ec && it != end; it.increment(ec)) {
        ++u.fds;
    }
    return u;
}

// First and last measurement of one process's life (after it settled).
struct Life {
    explicit Life(std::string name = {}) : what(std::move(name)), born(Clock::now()) {}
    std::string what;
    Clock::time_point born;
    Usage first;
    Usage last;
    Usage most;
    int samples = 0;
    // Counts from two seconds into the process's life, once it has started
    // its units and linked.
    void Add(Usage u) {
        if (u.rssKb == 0 || Clock::now() - born < std::chrono::seconds(2)) {
            return;
        }
        if (samples++ == 0) {
            first = u;
        }
        last = u;
        most.rssKb = std::max(most.rssKb, u.rssKb);
        most.fds = std::max(most.fds, u.fds);
    }
};

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Objects of the user in /dev/shm and queues in the user's runtime folders.
long CountShared(uid_t uid) {
    long count = 0;
    const std::string prefix = Numbered("tavimo.", static_cast<int>(uid)) + ".";
    std::error_code ec;
    for (fs::directory_iterator it("/dev/shm", ec), end; !ec && it != end; it.increment(ec)) {
        count += it->path().filename().string().rfind(prefix, 0) == 0 ? 1 : 0;
    }
    return count;
}

struct Sender {
    pid_t pid = -1;
    int generation = 0;
    Life life;
};

int Drive(const Options& opt, const std::string& self) {
    const uid_t uid = ::geteuid();
    const long sharedBefore = CountShared(uid);
    std::mt19937 random(12345);
    std::vector<Life> lives;
    int monitors = 0;
    Life monitorLife;
    auto startMonitor = [&] {
        ++monitors;
        monitorLife = Life(Numbered("monitor ", monitors));
        return Spawn({opt.errmon, "--reoffer", "1"}, Numbered("monitor-", monitors), "monitor.err");
    };
    auto startSender = [&](Sender& s, int id) {
        ++s.generation;
        s.life = Life(Numbered("sender ", id, s.generation));
        s.pid = Spawn({self, "--sender", std::to_string(id), std::to_string(s.generation),
                       std::to_string(opt.intervalMs)},
                      "/dev/null", "sender.err");
    };

    pid_t monitor = startMonitor();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::vector<Sender> senders(static_cast<std::size_t>(opt.senders));
    for (int i = 0; i < opt.senders; ++i) {
        startSender(senders[static_cast<std::size_t>(i)], i);
    }
    const auto start = Clock::now();
    const auto end = start + std::chrono::seconds(opt.seconds);
    const std::array<Clock::time_point, 2> restarts = {start + (end - start) / 3,
                                                       start + 2 * (end - start) / 3};
    std::size_t nextRestart = 0;
    std::uniform_int_distribution<int> pause(200, 1200);
    std::uniform_int_distribution<int> pick(0, opt.senders - 1);
    auto nextKill = start + std::chrono::milliseconds(pause(random));
    auto nextSample = start + std::chrono::seconds(1);
    int kills = 0;
    while (Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const auto now = Clock::now();
        if (now >= nextKill) {
            Sender& victim = senders[static_cast<std::size_t>(pick(random))];
            test::KillChild(victim.pid);
            lives.push_back(victim.life);
            ++kills;
            startSender(victim, static_cast<int>(&victim - senders.data()));
            nextKill = now + std::chrono::milliseconds(pause(random));
        }
        if (nextRestart < restarts.size() && now >= restarts[nextRestart]) {
            test::EndProcess(monitor, MonitorStopMs);
            lives.push_back(monitorLife);
            monitor = startMonitor();
            ++nextRestart;
        }
        if (now >= nextSample) {
            monitorLife.Add(Measure(monitor));
            for (Sender& s : senders) {
                s.life.Add(Measure(s.pid));
            }
            nextSample = now + std::chrono::seconds(1);
        }
    }
    for (Sender& s : senders) {
        test::KillChild(s.pid);
        lives.push_back(s.life);
    }
    test::EndProcess(monitor, MonitorStopMs);
    lives.push_back(monitorLife);

    // Where each record went.
    std::map<std::string, int> atMonitor;
    std::map<std::string, int> inLog;
    for (int m = 1; m <= monitors; ++m) {
        // The monitor prints each record's text on a line of its own.
        std::ifstream out(Numbered("monitor-", m));
        const std::string label = "  text:";
        for (std::string line; std::getline(out, line);) {
            if (line.rfind(label, 0) == 0) {
                const auto at = line.find_first_not_of(' ', label.size());
                ++atMonitor[at == std::string::npos ? "" : line.substr(at)];
            }
        }
    }
    long logged = 0;
    for (const auto& entry : fs::directory_iterator(".")) {
        if (entry.path().extension() != ".LOG") {
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        TErrorRec rec{};
        while (in.read(reinterpret_cast<char*>(&rec), sizeof rec)) {
            ++inLog[std::string(rec.Text.view())];
            ++logged;
        }
    }
    long confirmed = 0, lost = 0, doubled = 0, unconfirmedSeen = 0;
    std::set<std::string> confirmedKeys;
    for (int id = 0; id < opt.senders; ++id) {
        for (int g = 1; g <= senders[static_cast<std::size_t>(id)].generation; ++g) {
            std::ifstream in(Numbered("confirm-", id, g));
            for (long n; in >> n;) {
                confirmedKeys.insert(RecordText(id, g, n));
            }
        }
    }
    for (const std::string& k : confirmedKeys) {
        ++confirmed;
        const int seen = atMonitor[k] + inLog[k];
        lost += seen == 0 ? 1 : 0;
    }
    std::set<std::string> allSeen;
    for (const auto& [k, n] : atMonitor) {
        allSeen.insert(k);
    }
    for (const auto& [k, n] : inLog) {
        allSeen.insert(k);
    }
    long viaMonitor = 0;
    for (const std::string& k : allSeen) {
        const int seen = atMonitor[k] + inLog[k];
        doubled += seen > 1 ? 1 : 0;
        viaMonitor += atMonitor[k] > 0 ? 1 : 0;
        unconfirmedSeen += confirmedKeys.count(k) == 0 ? 1 : 0;
    }
    const std::string monitorErr = ReadAll("monitor.err");
    const std::string senderErr = ReadAll("sender.err");
    auto count = [](const std::string& text, const char* what) {
        long n = 0;
        for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
            ++n;
        }
        return n;
    };

    std::printf("soak: %d s, %d senders, a record every %d ms per sender\n", opt.seconds,
                opt.senders, opt.intervalMs);
    std::printf("  senders killed and started again: %d; monitor started %d times\n", kills,
                monitors);
    std::printf("  records confirmed by their senders: %ld\n", confirmed);
    std::printf("  reached a monitor: %ld; in the log files: %ld\n", viaMonitor, logged);
    std::printf("  lost: %ld; found twice or more: %ld; cut short by a kill but kept: %ld\n", lost,
                doubled, unconfirmedSeen);
    std::printf("  boxes the senders showed: buffer full %ld, link fail %ld, send failed %ld\n",
                count(senderErr, "plus de place"), count(senderErr, "Link Fail"),
                count(senderErr, "PB _Buffer"));
    std::printf("  monitor complaints about ItemSent: %ld\n", count(monitorErr, "ItemSent"));
    std::printf("  shared memory objects of the user: %ld before, %ld after\n", sharedBefore,
                CountShared(uid));
    long senderRssGrowth = 0, senderFdGrowth = 0, senderLives = 0;
    for (const Life& life : lives) {
        if (life.samples < 2) {
            continue;
        }
        if (life.what.rfind("monitor", 0) == 0) {
            std::printf("  %s: RSS %ld -> %ld kB (most %ld), open files %ld -> %ld (most %ld), "
                        "%d samples\n",
                        life.what.c_str(), life.first.rssKb, life.last.rssKb, life.most.rssKb,
                        life.first.fds, life.last.fds, life.most.fds, life.samples);
            continue;
        }
        ++senderLives;
        senderRssGrowth = std::max(senderRssGrowth, life.most.rssKb - life.first.rssKb);
        senderFdGrowth = std::max(senderFdGrowth, life.most.fds - life.first.fds);
    }
    std::printf("  senders (%ld lives of 2 s or more): largest growth over a life: RSS %ld kB, "
                "open files %ld\n",
                senderLives, senderRssGrowth, senderFdGrowth);
    return lost == 0 && doubled == 0 ? 0 : 1;
}

// As root: a fresh folder and a user id of its own for the whole soak.
bool EnterOwnWorld(std::string& dir) {
    char tmpl[] = "/tmp/tavimo-soak-XXXXXX";
    if (::mkdtemp(tmpl) == nullptr) {
        return false;
    }
    dir = tmpl;
    if (::geteuid() == 0) {
        if (::chown(tmpl, SoakUid, SoakUid) != 0 || !test::SwitchToUser(SoakUid, SoakUid)) {
            return false;
        }
    }
    ::setenv("HOME", tmpl, 1);
    ::unsetenv("XDG_RUNTIME_DIR");
    return ::chdir(tmpl) == 0;
}

} // namespace
} // namespace tavimo

int main(int argc, char** argv) {
    using namespace tavimo;
    if (argc == 5 && std::strcmp(argv[1], "--sender") == 0) {
        return RunSender(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
    }
    Options opt;
#ifdef TAVIMO_ERRMON
    opt.errmon = TAVIMO_ERRMON;
#endif
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        const int value = std::atoi(argv[i + 1]);
        if (arg == "--seconds" && value > 0) {
            opt.seconds = value;
        } else if (arg == "--senders" && value > 0 && value <= 16) {
            opt.senders = value;
        } else if (arg == "--errmon") {
            opt.errmon = argv[i + 1];
        } else {
            std::fprintf(stderr, "usage: %s [--seconds N] [--senders N] [--errmon PATH]\n",
                         argv[0]);
            return 2;
        }
    }
    if (argc % 2 == 0) {
        std::fprintf(stderr, "usage: %s [--seconds N] [--senders N] [--errmon PATH]\n", argv[0]);
        return 2;
    }
    const std::string self = fs::canonical("/proc/self/exe").string();
    opt.errmon = fs::absolute(opt.errmon).string();
    std::string dir;
    if (!EnterOwnWorld(dir)) {
        std::fprintf(stderr, "bench_messaging_soak: cannot prepare a folder and a user\n");
        return 2;
    }
    std::printf("soak folder (kept for inspection): %s\n", dir.c_str());
    return Drive(opt, self);
}
