// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/os/record_file.h"

#include "platform/os/posix_io.h"

#include <atomic>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavimo {
namespace {

// The effective user id is asked once, not once per record: a program
// keeps its user for its whole run. A child made by fork may change its user
// before it writes (a test or a service that drops its rights does), so a
// child forgets the id it inherited and asks again.
constexpr uid_t NoUserId = static_cast<uid_t>(-1);
std::atomic<uid_t> ownUserId{NoUserId};

uid_t OwnUserId() {
    uid_t uid = ownUserId.load(std::memory_order_relaxed);
    if (uid == NoUserId) {
        static const bool forgetInChild = [] {
            return ::pthread_atfork(nullptr, nullptr, [] {
                       ownUserId.store(NoUserId, std::memory_order_relaxed);
                   }) == 0;
        }();
        uid = ::geteuid();
        if (forgetInChild) {
            ownUserId.store(uid, std::memory_order_relaxed);
        }
    }
    return uid;
}

} // namespace

AppendResult AppendRecord(const std::string& path, const void* record, std::size_t size,
                          std::chrono::milliseconds lockLimit) {
    // One call creates a missing file or opens the existing one. O_NOFOLLOW:
    // a link that someone else put at the name must not lead our record into
    // a file of ours elsewhere. O_NONBLOCK: a FIFO at the name must not block
    // the open (it is refused below).
    posix::Fd fd(posix::Sys(::open, path.c_str(),
                            O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    if (!fd) {
        return AppendResult::CannotOpen;
    }
    // Anyone who can open the file for reading can hold its lock, so the wait
    // is bounded. The lock comes before the checks below so that one fstat
    // under it gives both what the checks need and the size to write at.
    const posix::LockResult lock =
        posix::LockWithin(fd.Get(), posix::LockMode::Exclusive, lockLimit);
    if (lock == posix::LockResult::TimedOut || lock == posix::LockResult::Failed) {
        return AppendResult::CannotOpen;
    }
    // A file someone else owns (perhaps 0666, made for the purpose) must not
    // receive our records: they may hold what others should not read. A file
    // with a second name may be a hard link that someone put at the log's
    // name to another file of ours (O_NOFOLLOW does not see those), and a
    // file with no name left was removed after our open: a record written
    // there would be lost. The size is read under the lock, so no other
    // writer can have taken the same offset (another writer's append shows
    // in the size page by page, so an unlocked size could take a write in
    // progress for a damaged tail).
    struct stat st {};
    if (posix::Sys(::fstat, fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != OwnUserId() || st.st_nlink != 1) {
        return AppendResult::CannotOpen;
    }
    const off_t end = st.st_size;
    const auto recordSize = static_cast<off_t>(size);
    const off_t offset = (end / recordSize) * recordSize;
    if (!posix::WriteFullAt(fd.Get(), record, size, offset)) {
        return AppendResult::CannotWrite;
    }
    // Closing releases the lock. A failed close may mean the data never
    // reached the file: a failed write, not a success.
    return fd.Close() ? AppendResult::Appended : AppendResult::CannotWrite;
}

} // namespace tavimo
