// SPDX-License-Identifier: GPL-3.0-or-later
// Posting: PostThreadMessageA writes one record into the target thread's
// queue, through a kept write end where there is one, without ever blocking
// and without the poster ending when the target has gone.
#include "platform/os/posix_io.h"
#include "platform/threadmsg/abandoned_queues.h"
#include "platform/threadmsg/queue_paths.h"
#include "platform/threadmsg/thread_messages.h"
#include "platform/threadmsg/user_runtime_dir.h"
#include "platform/threadmsg/write_ends.h"

#include <cerrno>
#include <csignal>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace tavimo {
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

posix::Fd OpenWriteEnd(ThreadId thread) {
    const std::string& dir = RuntimeDir();
    if (dir.empty()) {
        return posix::Fd();
    }
    const std::string path = QueuePath(dir, thread);
    posix::Fd fd = OpenQueueForWriting(path);
    if (!fd && errno == ENXIO) {
        fd = ReopenOrRemoveAbandoned(path);
    }
    struct stat st {};
    // Only a FIFO of our own is a queue; a file of another kind under that name
    // is not posted into.
    if (!fd || posix::Sys(::fstat, fd.Get(), &st) != 0 || !S_ISFIFO(st.st_mode) ||
        st.st_uid != geteuid()) {
        return posix::Fd();
    }
    return fd;
}

} // namespace

bool PostThreadMessageA(ThreadId thread, std::uint32_t message, std::uint32_t wParam,
                        std::uint32_t lParam) {
    if (thread == 0) {
        return false;
    }
    KeepPostersAliveOnSigpipe();
    const TMsg msg{message, wParam, lParam};
    if (const int kept = KeptWriteEnd(thread); kept >= 0) {
        const Written result = WriteRecord(kept, msg);
        if (result != Written::Gone) {
            return result == Written::Ok;
        }
        // The reader has gone; the thread id may belong to a new thread with a
        // queue of its own by now, so the queue is opened by path once.
        ForgetWriteEnd(thread);
    }
    posix::Fd fd = OpenWriteEnd(thread);
    if (!fd) {
        return false;
    }
    const Written result = WriteRecord(fd.Get(), msg);
    if (result == Written::Gone) {
        return false;
    }
    KeepWriteEnd(thread, std::move(fd));
    return result == Written::Ok;
}

} // namespace tavimo
