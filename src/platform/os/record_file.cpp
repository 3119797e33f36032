#include "platform/os/record_file.h"

#include "platform/os/posix_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavimo {

AppendResult AppendRecord(const std::string& path, const void* record, std::size_t size,
                          std::chrono::milliseconds lockLimit) {
    // One call creates a missing file or opens the existing one. O_NOFOLLOW:
    // a link that someone else put at the name must not lead our record into
    // a file of ours elsewhere. O_NONBLOCK: a FIFO at the name must not block
    // the open (it is refused below).
    posix::Fd fd(posix::RetryOnEintr([&] {
        return ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    }));
    if (!fd) {
        return AppendResult::CannotOpen;
    }
    // A file someone else owns (perhaps 0666, made for the purpose) must not
    // receive our records: they may hold what others should not read.
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        return AppendResult::CannotOpen;
    }
    // Anyone who can open the file for reading can hold its lock, so the wait
    // is bounded.
    const posix::LockResult lock =
        posix::LockWithin(fd.Get(), posix::LockMode::Exclusive, lockLimit);
    if (lock == posix::LockResult::TimedOut || lock == posix::LockResult::Failed) {
        return AppendResult::CannotOpen;
    }
    // The size is read under the lock, so no other writer can have taken the
    // same offset. Another writer's append shows in the size page by page, so
    // an unlocked size could take a write in progress for a damaged tail.
    // (lseek gives the size more cheaply than fstat here.)
    const off_t end = ::lseek(fd.Get(), 0, SEEK_END);
    if (end < 0) {
        return AppendResult::CannotOpen;
    }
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
