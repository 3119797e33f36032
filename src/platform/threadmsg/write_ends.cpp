// SPDX-License-Identifier: GPL-3.0-or-later
// The calling thread's kept write ends, oldest first.
#include "platform/threadmsg/write_ends.h"

#include <algorithm>
#include <pthread.h>
#include <vector>

namespace tavimo {
namespace {

struct WriteEnd {
    ThreadId thread;
    posix::Fd fd;
};

thread_local std::vector<WriteEnd> t_writeEnds;

auto Find(ThreadId thread) {
    return std::find_if(t_writeEnds.begin(), t_writeEnds.end(),
                        [thread](const WriteEnd& end) { return end.thread == thread; });
}

// Runs in a child made by fork, in its only thread: the thread that forked.
void ForgetAllInChild() {
    t_writeEnds.clear();
}

void EnsureForkHandler() {
    static const bool installed = pthread_atfork(nullptr, nullptr, ForgetAllInChild) == 0;
    (void)installed;
}

} // namespace

int KeptWriteEnd(ThreadId thread) {
    const auto it = Find(thread);
    return it != t_writeEnds.end() ? it->fd.Get() : -1;
}

void KeepWriteEnd(ThreadId thread, posix::Fd fd) {
    EnsureForkHandler();
    if (t_writeEnds.size() >= kMaxWriteEnds) {
        t_writeEnds.erase(t_writeEnds.begin());
    }
    t_writeEnds.push_back({thread, std::move(fd)});
}

void ForgetWriteEnd(ThreadId thread) {
    if (const auto it = Find(thread); it != t_writeEnds.end()) {
        t_writeEnds.erase(it);
    }
}

} // namespace tavimo
