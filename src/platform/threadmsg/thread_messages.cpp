// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/threadmsg/thread_messages.h"

#include "platform/os/message_box.h"
#include "platform/os/posix_io.h"
#include "platform/text/exception.h"
#include "platform/threadmsg/runtime_lock.h"
#include "platform/threadmsg/user_runtime_dir.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <pthread.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tavimo {
namespace {

constexpr int kPipeBytes = 1 << 20;

std::string QueuePath(const std::string& dir, ThreadId thread) {
    return dir + "/tq-" + std::to_string(thread);
}

// One thread's queue: the FIFO, held open for reading and writing so that it
// never reports end-of-file when a poster closes its end, and the bytes of a
// record that a read split (reads take whole records, as every post writes
// one record atomically, but the carry keeps the loop right regardless).
class Queue {
public:
    Queue(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    ~Queue() {
        if (!abandoned_) {
            posix::Sys(::unlink, path_.c_str());
        }
    }
    // In a child made by fork: the queue is the parent's, so the child only
    // closes its copy of the descriptor and leaves the FIFO in place.
    void Abandon() { abandoned_ = true; }
    Queue(const Queue&) = delete;
    Queue& operator=(const Queue&) = delete;

    int Fd() const { return fd_.Get(); }

    // Reads what waits, without blocking and at most `limit` records; calls
    // `take` for each whole record. The carry is settled before any record is
    // handed on, so a hook that runs a nested loop (a modal box) drains the
    // same queue safely.
    template <typename Take> int Drain(Take take, int limit) {
        int count = 0;
        while (count < limit) {
            unsigned char buf[sizeof(TMsg) * kMessagesPerTurn];
            std::memcpy(buf, carry_, carried_);
            const auto records =
                static_cast<std::size_t>(std::min(limit - count, kMessagesPerTurn));
            // Never more than `limit` whole records with the carry.
            const std::size_t room = records * sizeof(TMsg) - carried_;
            const ssize_t n = posix::Sys(::read, fd_.Get(), buf + carried_, room);
            if (n <= 0) {
                return count;
            }
            const std::size_t total = carried_ + static_cast<std::size_t>(n);
            const std::size_t whole = total - total % sizeof(TMsg);
            carried_ = total - whole;
            std::memcpy(carry_, buf + whole, carried_);
            for (std::size_t at = 0; at < whole; at += sizeof(TMsg)) {
                TMsg msg;
                std::memcpy(&msg, buf + at, sizeof msg);
                take(msg);
                ++count;
            }
            // A short read emptied the pipe; whatever comes later makes the
            // descriptor readable again, so the loop's next wait sees it.
            if (static_cast<std::size_t>(n) < room) {
                return count;
            }
        }
        return count;
    }

private:
    posix::Fd fd_;
    std::string path_;
    unsigned char carry_[sizeof(TMsg)] = {};
    std::size_t carried_ = 0;
    bool abandoned_ = false;
};

thread_local std::unique_ptr<Queue> t_queue;
std::atomic<ThreadId> g_applicationThread{0};

MessageEvent g_hook;
const void* g_hookOwner = nullptr;

} // namespace

ThreadId GetCurrentThreadId() {
    return static_cast<ThreadId>(gettid());
}

namespace {

// A write to a FIFO whose reader has gone raises SIGPIPE, which by default
// ends the writer. A post to a target that ended must fail, not end the poster,
// so the first post installs a handler that does nothing (only when SIGPIPE
// still has its default action: a program's own choice is left alone); the
// write then fails with EPIPE. A handler, unlike ignoring the signal, is reset
// by exec, so programs started from this one keep the default. Blocking the
// signal around each write instead costs two system calls per post, which
// measured 35 % of the item rate in bench/messaging.
void NoAction(int) {}

void KeepPostersAliveOnSigpipe() {
    static const bool installed = [] {
        struct sigaction current {};
        if (posix::Sys(::sigaction, SIGPIPE, nullptr, &current) != 0 ||
            (current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) {
            return false;
        }
        struct sigaction action {};
        action.sa_handler = NoAction;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        return posix::Sys(::sigaction, SIGPIPE, &action, nullptr) == 0;
    }();
    (void)installed;
}

enum class Written { Ok, Full, Gone };

Written WriteRecord(int fd, const TMsg& msg) {
    const ssize_t written = posix::Sys(::write, fd, &msg, sizeof msg);
    if (written == static_cast<ssize_t>(sizeof msg)) {
        return Written::Ok;
    }
    return written < 0 && errno == EAGAIN ? Written::Full : Written::Gone;
}

// The write ends this thread has opened, kept so that a post to a known
// target is one write (opening the FIFO by path for every post halves the
// rate). An entry whose reader has gone fails with EPIPE and is opened again
// by path once, so a thread id that a new thread took over reaches the new
// queue. A child made by fork drops the entries it inherited (see
// AfterForkInChild): a process that changes its user after fork, as a
// privilege-dropping child does, must pass the permission check itself.
struct WriteEnd {
    ThreadId thread;
    posix::Fd fd;
};
constexpr std::size_t kMaxWriteEnds = 32;

// The write ends close when their thread ends.
thread_local std::vector<WriteEnd> t_writeEnds;

// The runtime directory, found once per thread and user.
thread_local std::string t_dir;
thread_local uid_t t_dirUid = static_cast<uid_t>(-1);

const std::string& RuntimeDir() {
    const uid_t uid = geteuid();
    if (t_dir.empty() || t_dirUid != uid) {
        t_dir = UserRuntimeDir();
        t_dirUid = uid;
    }
    return t_dir;
}

void ForgetWriteEnd(std::size_t index) {
    t_writeEnds.erase(t_writeEnds.begin() + static_cast<long>(index));
}

// A queue's owner holds it open for reading as long as it lives, so a queue
// that nobody reads is one whose thread has gone without removing it (its
// process was killed). Only under the runtime lock is that certain: a queue
// is made (created and opened) under it too.
bool AbandonedQueue(const std::string& path) {
    const posix::Fd fd(posix::Sys(::open, path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    return !fd && errno == ENXIO;
}

// Removes the queues of threads that have gone, in the locked directory `dir`.
void RemoveAbandonedQueues(const std::string& dir) {
    DIR* entries = posix::Sys(::opendir, dir.c_str());
    if (entries == nullptr) {
        return;
    }
    while (const dirent* entry = posix::Sys(::readdir, entries)) {
        if (std::strncmp(entry->d_name, "tq-", 3) != 0) {
            continue;
        }
        const std::string path = dir + "/" + entry->d_name;
        if (AbandonedQueue(path)) {
            posix::Sys(::unlink, path.c_str());
        }
    }
    posix::Sys(::closedir, entries);
}

int OpenWriteEnd(ThreadId thread) {
    const std::string& dir = RuntimeDir();
    if (dir.empty()) {
        return -1;
    }
    // O_NONBLOCK: the open fails at once (ENXIO) when nobody reads the FIFO,
    // and a write fails whole (EAGAIN) when the pipe has no room for it.
    const std::string path = QueuePath(dir, thread);
    posix::Fd fd(posix::Sys(::open, path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd && errno == ENXIO) {
        // Nobody reads it: a queue being made this instant, or one that its
        // thread left behind, which the first poster to meet it removes. A
        // post never waits: when the lock is busy, the next poster removes it.
        const RuntimeLock lock(std::chrono::milliseconds(0));
        if (!lock.Held()) {
            return -1;
        }
        fd = posix::Fd(posix::Sys(::open, path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
        if (!fd && errno == ENXIO) {
            posix::Sys(::unlink, path.c_str());
        }
    }
    struct stat st {};
    // Only a FIFO of our own is a queue; a file of another kind under that name
    // is not posted into.
    if (!fd || posix::Sys(::fstat, fd.Get(), &st) != 0 || !S_ISFIFO(st.st_mode) ||
        st.st_uid != geteuid()) {
        return -1;
    }
    return fd.Release();
}

void EnsureForkHandler();

} // namespace

bool PostThreadMessageA(ThreadId thread, std::uint32_t message, std::uint32_t wParam,
                        std::uint32_t lParam) {
    if (thread == 0) {
        return false;
    }
    EnsureForkHandler();
    KeepPostersAliveOnSigpipe();
    const TMsg msg{message, wParam, lParam};
    for (std::size_t i = 0; i < t_writeEnds.size(); ++i) {
        if (t_writeEnds[i].thread != thread) {
            continue;
        }
        const Written result = WriteRecord(t_writeEnds[i].fd.Get(), msg);
        if (result != Written::Gone) {
            return result == Written::Ok;
        }
        ForgetWriteEnd(i); // the reader has gone
        break;
    }
    posix::Fd fd(OpenWriteEnd(thread));
    if (!fd) {
        return false;
    }
    const Written result = WriteRecord(fd.Get(), msg);
    if (result == Written::Gone) {
        return false;
    }
    if (t_writeEnds.size() >= kMaxWriteEnds) {
        ForgetWriteEnd(0);
    }
    t_writeEnds.push_back({thread, std::move(fd)});
    return result == Written::Ok;
}

// A child made by fork starts with no queue: the thread that forked keeps its
// own, and the child's thread has another id.
void DropQueueInChild() {
    if (t_queue) {
        t_queue->Abandon();
        t_queue.reset();
    }
    g_applicationThread = 0;
}

namespace {

// A child made by fork also closes the write ends it inherited: they were
// opened by its parent.
void AfterForkInChild() {
    DropQueueInChild();
    t_writeEnds.clear();
}

void EnsureForkHandler() {
    static const bool installed = pthread_atfork(nullptr, nullptr, AfterForkInChild) == 0;
    (void)installed;
}

} // namespace

int OpenThreadQueue() {
    EnsureForkHandler();
    if (t_queue) {
        return t_queue->Fd();
    }
    std::string problem;
    const std::string dir = UserRuntimeDir(problem);
    if (dir.empty()) {
        throw Exception("no private runtime directory for the thread-message queue: " + problem);
    }
    const std::string path = QueuePath(dir, GetCurrentThreadId());
    const RuntimeLock lock;
    if (!lock.Held()) {
        throw Exception("cannot create the thread-message queue " + path + ": " + lock.Problem());
    }
    // Queues that ended threads left behind, this thread's id among them.
    RemoveAbandonedQueues(dir);
    posix::Sys(::unlink, path.c_str());
    if (posix::Sys(::mkfifo, path.c_str(), 0600) != 0) {
        throw Exception("cannot create the thread-message queue " + path + ": " +
                        std::strerror(errno));
    }
    const int fd = posix::Sys(::open, path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        posix::Sys(::unlink, path.c_str());
        throw Exception("cannot open the thread-message queue " + path + ": " +
                        std::strerror(error));
    }
    // Best effort: over the user's pipe quota the default 64 KiB stays.
    (void)posix::Sys(::fcntl, fd, F_SETPIPE_SZ, kPipeBytes);
    t_queue = std::make_unique<Queue>(fd, path);
    return fd;
}

int OpenApplicationQueue() {
    const int fd = OpenThreadQueue();
    g_applicationThread = GetCurrentThreadId();
    return fd;
}

ThreadId ApplicationThreadId() {
    const ThreadId thread = g_applicationThread;
    return thread != 0 ? thread : static_cast<ThreadId>(getpid());
}

void CloseThreadQueue() {
    if (t_queue && g_applicationThread == GetCurrentThreadId()) {
        g_applicationThread = 0;
    }
    t_queue.reset();
}

void SetOnMessage(MessageEvent hook, const void* owner) {
    g_hook = std::move(hook);
    g_hookOwner = g_hook ? owner : nullptr;
}

const void* OnMessageOwner() {
    return g_hookOwner;
}

bool HasOnMessage() {
    return static_cast<bool>(g_hook);
}

bool DispatchThreadMessage(TMsg& msg) {
    bool handled = false;
    if (g_hook) {
        // A copy: the hook may install another one while it runs.
        const MessageEvent hook = g_hook;
        hook(msg, handled);
    }
    return handled;
}

int ProcessThreadMessages() {
    if (!t_queue) {
        return 0;
    }
    return t_queue->Drain(
        [](TMsg msg) {
            // An error that the hook does not handle ends this message's handling
            // only, as in any event handler: it is shown, and the messages behind
            // it are still dispatched.
            try {
                DispatchThreadMessage(msg);
            } catch (const std::exception& error) {
                Dialogs().ShowError(UnhandledErrorText(error.what()));
            }
        },
        kMessagesPerTurn);
}

int PumpThreadMessages(int timeoutMs) {
    pollfd p{OpenThreadQueue(), POLLIN, 0};
    if (posix::SysOnce(::poll, &p, 1, timeoutMs) <= 0) {
        return 0;
    }
    return ProcessThreadMessages();
}

} // namespace tavimo
