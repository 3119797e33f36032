#pragma once
// Thread messages between processes of one user: every thread that runs an
// application message loop has a queue that other processes reach by the
// thread's id (the Linux thread id, as the task list gives it). A post never
// blocks; it fails only when the target's queue is full or gone. The
// application's loop takes each message from the queue and hands it first to
// the application's message hook (OnMessage), a bounded number per turn.
//
// Carrier: one FIFO per thread, "tq-<tid>" in the user's private runtime
// directory (mode 0700), enlarged to 1 MiB with F_SETPIPE_SZ. Measured with
// bench/messaging/threadmsg_candidates on the project's 2-core machine (shared
// with other builds, load average about 12), 100,000 12-byte posts from one
// process to a reader in another, all in one run:
//
//   carrier                                   busy target holds   posts/s
//   FIFO, write end kept by the poster                  87,296    800,000
//   FIFO, opened for every post                         87,296    101,000
//   Unix datagram socket, unconnected                       11          -
//   Unix stream socket, a connection per post            4,097     33,600
//   ring in shared memory, futex wake-up        8,192 (its size)   369,000
//
// The datagram socket is ruled out by net.unix.max_dgram_qlen (10), a POSIX
// message queue likewise by fs.mqueue.msg_max (10; not measured). The stream
// socket would give the kernel-verified sender uid (SO_PEERCRED) but a busy
// target holds only net.core.somaxconn + 1 posts (4,097: just at the 4,096 we
// need, and a sysctl away from less) at a small part of the FIFO's rate. The
// ring needs its own wake-up, its own recovery from a poster that dies half-way
// through a write, and gives no more protection than the FIFO (both rest on
// file permissions). The FIFO holds 21 times what is asked, a 12-byte write to
// it is atomic (below PIPE_BUF), a non-blocking write fails whole with EAGAIN
// when the pipe is full, and opening it for writing fails at once with ENXIO
// when nobody reads it, which is exactly "full or gone". A poster keeps the
// write ends it opened (per thread, up to 32 targets), so a post to a known
// target is a single write; a write end whose reader has gone fails with EPIPE
// and is opened again by path once. SIGPIPE is kept from ending the poster by
// a handler that does nothing, installed by the first post when the program
// left SIGPIPE at its default action (see KeepPostersAliveOnSigpipe).
//
// A queue's thread holds it open for reading for as long as it lives, so a
// queue that nobody reads was left by a thread whose process was killed: the
// first poster that meets one, and every process that opens a queue, removes
// such queues (under the user's runtime lock, which the making of a queue holds
// too, so a queue being made is never taken for a left one).
//
// Who may post: the queue lives in a directory of mode 0700 owned by the user
// (checked on every use: a real directory, our uid, no group or other bits) and
// is itself a FIFO of mode 0600, so the kernel refuses the open to every process
// of another uid. The one exception is root, which passes any permission check;
// root can also write into any process's memory, so refusing it here would
// protect nothing. When the pipe cannot be enlarged (the user's pipe-page quota
// fs.pipe-user-pages-soft is used up) the queue keeps the default 64 KiB, which
// still holds 5,461 posts.

#include <cstdint>
#include <functional>

namespace tavimo {

using ThreadId = std::uint32_t;

// The queued-message record: message number, wParam, lParam (12 bytes, the
// unit written to the queue).
struct TMsg {
    std::uint32_t Message;
    std::uint32_t WParam;
    std::uint32_t LParam;
};
static_assert(sizeof(TMsg) == 12);

// The calling thread's id (gettid).
ThreadId GetCurrentThreadId();

// Posts a message to the queue of thread `thread` of a process of the same
// user. Never blocks. False when the target has no queue (no such thread, or a
// thread that runs no message loop), its process has ended, its queue is full,
// or the caller may not reach it.
bool PostThreadMessageA(ThreadId thread, std::uint32_t message, std::uint32_t wParam,
                        std::uint32_t lParam);

// Opens the calling thread's queue when it has none yet, so that posts to this
// thread are accepted from now on; later calls return the same descriptor. The
// descriptor becomes readable when messages wait. Throws Exception when the
// queue cannot be made (no private runtime directory, no FIFO).
int OpenThreadQueue();

// As OpenThreadQueue, and records the calling thread as the one that runs the
// application's message loop (the owner of the application's window).
int OpenApplicationQueue();

// The thread that runs the application's message loop: the one that called
// OpenApplicationQueue, else the process's main thread.
ThreadId ApplicationThreadId();

// Closes the calling thread's queue and removes it, so that later posts to
// this thread fail. Runs by itself when the thread ends.
void CloseThreadQueue();

// The application's message hook: sees every message taken from the queue
// before anything else does. `owner` identifies who installed it (nullptr for
// none); installing replaces the hook installed before.
using MessageEvent = std::function<void(TMsg& msg, bool& handled)>;
void SetOnMessage(MessageEvent hook, const void* owner = nullptr);
const void* OnMessageOwner();
bool HasOnMessage();

// Hands one message to the hook; returns the hook's `handled`.
bool DispatchThreadMessage(TMsg& msg);

// The most messages one turn of a loop takes from the queue. What is left
// keeps the queue's descriptor readable, so the loop comes back to it after its
// other events: a flood of posts cannot hold the loop (and a window) in the
// queue. At a few microseconds per message a turn stays around a millisecond.
inline constexpr int kMessagesPerTurn = 256;

// Takes the messages waiting in the calling thread's queue, without waiting and
// at most kMessagesPerTurn, and dispatches each. An error raised by the hook is
// shown in the box for an unhandled error (Dialogs().ShowError) and the next
// message is dispatched. Returns how many were dispatched.
int ProcessThreadMessages();

// The plain loop for command-line programs: waits up to `timeoutMs`
// milliseconds (-1: without limit) for messages on the calling thread's queue,
// then dispatches what waits, at most kMessagesPerTurn. Returns how many were
// dispatched (0 on timeout or when a signal interrupted the wait).
int PumpThreadMessages(int timeoutMs);

} // namespace tavimo
