// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/os/record_file.h"

#include "platform/os/posix_io.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <mutex>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace tavimo {
namespace {

constexpr uid_t NoUserId = static_cast<uid_t>(-1);

// File systems whose write errors show at the write, not only at the close.
// Only on those is a log kept open between records; on any other (NFS, SMB,
// FUSE) every record opens, locks and closes the file, and a failed close
// counts as a failed write.
bool ReportsErrorsAtTheWrite(int fd) {
    struct statfs fs {};
    if (posix::Sys(::fstatfs, fd, &fs) != 0) {
        return false;
    }
    constexpr unsigned long ZfsMagic = 0x2FC12FC1;
    constexpr unsigned long BcachefsMagic = 0xCA451A4E;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case EXT4_SUPER_MAGIC: // also ext2 and ext3
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case F2FS_SUPER_MAGIC:
    case OVERLAYFS_SUPER_MAGIC:
    case ZfsMagic:
    case BcachefsMagic:
        return true;
    default:
        return false;
    }
}

// Appends records, keeping the last log it wrote open for the next record.
//
// Every record takes the file's lock, so that no two writers take the same
// offset and the size read under it is no other writer's write in progress.
// A log lives in a folder other users may share, so every record also looks
// at the name again, under the lock: one stat of the name, without following
// a link, must show the very file that is open, still a regular file of ours
// with no second name. A log that was renamed, removed or replaced, or a
// program that changed folder, finds another file (or none) there and opens
// the name afresh. That leaves four calls per record (lock, stat, write,
// unlock) where opening the file each time takes five.
class RecordAppender {
public:
    static RecordAppender& Instance() {
        // Never destroyed: a thread may still write a log while the process
        // runs its exit handlers.
        static RecordAppender* const appender = [] {
            auto* created = new RecordAppender;
            ::pthread_atfork([] { Instance().mutex_.lock(); }, [] { Instance().mutex_.unlock(); },
                             [] { Instance().ForgetInChild(); });
            return created;
        }();
        return *appender;
    }

    AppendResult Append(const std::string& path, const void* record, std::size_t size,
                        std::chrono::milliseconds lockLimit) {
        const std::lock_guard hold(mutex_);
        if (userId_ == NoUserId) {
            userId_ = ::geteuid();
        }
        if (open_ && openPath_ == path) {
            const posix::LockResult lock =
                posix::LockWithin(open_.Get(), posix::LockMode::Exclusive, lockLimit);
            if (lock == posix::LockResult::TimedOut) {
                return AppendResult::CannotOpen;
            }
            if (lock != posix::LockResult::Locked) {
                open_ = posix::Fd();
                return OpenAndAppend(path, record, size, lockLimit);
            }
            struct stat st {};
            if (posix::Sys(::fstatat, AT_FDCWD, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                st.st_dev == openDevice_ && st.st_ino == openInode_) {
                if (!OurOwnRecordFile(st)) {
                    open_ = posix::Fd(); // the close gives the lock back
                    return AppendResult::CannotOpen;
                }
                const bool written = WriteAtLastWholeRecord(open_.Get(), record, size, st);
                if (!written || posix::Sys(::flock, open_.Get(), LOCK_UN) != 0) {
                    open_ = posix::Fd();
                }
                return written ? AppendResult::Appended : AppendResult::CannotWrite;
            }
            open_ = posix::Fd(); // the name leads elsewhere now
        }
        return OpenAndAppend(path, record, size, lockLimit);
    }

private:
    RecordAppender() = default;

    // A file someone else owns (perhaps 0666, made for the purpose) must not
    // receive our records: they may hold what others should not read. A file
    // with a second name may be a hard link that someone put at the log's
    // name to another file of ours (O_NOFOLLOW does not see those), and a
    // file with no name left was removed: a record written there would be
    // lost.
    bool OurOwnRecordFile(const struct stat& st) const {
        return S_ISREG(st.st_mode) && st.st_uid == userId_ && st.st_nlink == 1;
    }

    // At the file's size rounded down to a whole record, so that a damaged
    // tail (a write that failed half-way) is overwritten. Only under the lock:
    // another writer's append shows in the size page by page, so an unlocked
    // size could take a write in progress for a damaged tail.
    static bool WriteAtLastWholeRecord(int fd, const void* record, std::size_t size,
                                       const struct stat& st) {
        const auto recordSize = static_cast<off_t>(size);
        return posix::WriteFullAt(fd, record, size, (st.st_size / recordSize) * recordSize);
    }

    AppendResult OpenAndAppend(const std::string& path, const void* record, std::size_t size,
                               std::chrono::milliseconds lockLimit) {
        // One call creates a missing file or opens the existing one.
        // O_NOFOLLOW: a link that someone else put at the name must not lead
        // our record into a file of ours elsewhere. O_NONBLOCK: a FIFO at the
        // name must not block the open (it is refused below).
        posix::Fd fd(posix::Sys(::open, path.c_str(),
                                O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
        if (!fd) {
            return AppendResult::CannotOpen;
        }
        // Anyone who can open the file for reading can hold its lock, so the
        // wait is bounded. The lock comes before the checks so that one fstat
        // under it gives both what the checks need and the size to write at.
        const posix::LockResult lock =
            posix::LockWithin(fd.Get(), posix::LockMode::Exclusive, lockLimit);
        if (lock == posix::LockResult::TimedOut || lock == posix::LockResult::Failed) {
            return AppendResult::CannotOpen;
        }
        struct stat st {};
        if (posix::Sys(::fstat, fd.Get(), &st) != 0 || !OurOwnRecordFile(st)) {
            return AppendResult::CannotOpen;
        }
        if (!WriteAtLastWholeRecord(fd.Get(), record, size, st)) {
            return AppendResult::CannotWrite;
        }
        if (lock == posix::LockResult::Locked && ReportsErrorsAtTheWrite(fd.Get()) &&
            posix::Sys(::flock, fd.Get(), LOCK_UN) == 0) {
            open_ = std::move(fd);
            openPath_ = path;
            openDevice_ = st.st_dev;
            openInode_ = st.st_ino;
            return AppendResult::Appended;
        }
        // Closing releases the lock. A failed close may mean the data never
        // reached the file: a failed write, not a success.
        return fd.Close() ? AppendResult::Appended : AppendResult::CannotWrite;
    }

    // A child made by fork shares the parent's open file and with it the
    // parent's lock, so it opens its own. It may also change its user before
    // it writes (a test or a service that drops its rights does), so it asks
    // for its user id again.
    void ForgetInChild() {
        open_ = posix::Fd();
        userId_ = NoUserId;
        mutex_.unlock();
    }

    std::mutex mutex_;
    uid_t userId_ = NoUserId;
    posix::Fd open_;
    std::string openPath_;
    dev_t openDevice_ = 0;
    ino_t openInode_ = 0;
};

} // namespace

AppendResult AppendRecord(const std::string& path, const void* record, std::size_t size,
                          std::chrono::milliseconds lockLimit) {
    return RecordAppender::Instance().Append(path, record, size, lockLimit);
}

} // namespace tavimo
