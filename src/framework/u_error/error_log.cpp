#include "framework/u_error/error_log.h"

#include "platform/core/message_box.h"
#include "platform/core/win1252.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tavimo {
namespace {

constexpr off_t RecordSize = sizeof(TErrorRec);

// The record's ProgramFile holds at most 100 characters, so the derived name
// (at most 104) always fits this capacity.
constexpr std::uint16_t LogNameCapacity = 256;

// Takes an exclusive advisory lock for the length of one append. Two
// processes of the same program in the same directory share one log; without
// the lock both could read the same size and write their records at the same
// offset, and one record would be lost. Appending with O_APPEND alone does not
// do: the damaged-tail rule needs the size before the write, and another
// writer's append shows in the size page by page, so a size read without the
// lock can show a "damaged tail" that is only a write in progress (measured:
// such a writer overwrote records in flight). A file system that cannot lock
// (ENOLCK) still gets the record, unlocked, rather than losing it.
void LockForAppend(int fd) {
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
}

bool WriteAll(int fd, const void* data, std::size_t size, off_t offset) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n =
            ::pwrite(fd, bytes + done, size - done, offset + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (n == 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

bool ReplaceExt(std::string& name, std::uint16_t capacity, std::string_view ext) {
    const std::string_view newExt = ext.substr(0, 3);
    const std::size_t n = name.size();
    std::size_t start = 0; // index where the new extension goes
    if (n >= 4 && name[n - 4] == '.') {
        start = n - 3;
    } else {
        if (static_cast<long>(n + 1 + newExt.size()) > static_cast<long>(capacity) - 1) {
            return false;
        }
        name.resize(n);
        name.push_back('.');
        start = n + 1;
    }
    name.resize(start);
    name.append(newExt);
    return true;
}

std::string ErrorLogName(const TErrorRec& rec) {
    std::string name(rec.ProgramFile.view());
    if (name.empty()) {
        return "Unknow.LOG";
    }
    ReplaceExt(name, LogNameCapacity, "LOG");
    return name;
}

bool WriteErrorLog(const TErrorRec& rec) {
    // Record strings are Windows-1252; the file system speaks UTF-8. The name
    // has no directory part, so it is opened in the current directory.
    const std::string path = Win1252ToUtf8(ErrorLogName(rec));

    // One call creates a missing file or opens the existing one.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        Dialogs().ShowMessage(LogCreateFailedMessage);
        return false;
    }
    LockForAppend(fd);

    // The size is read under the lock, so no other writer can have taken the
    // same offset. Writing at a whole-record offset overwrites a damaged tail.
    // (lseek gives the size more cheaply than fstat here.)
    const off_t size = ::lseek(fd, 0, SEEK_END);
    if (size < 0) {
        ::close(fd);
        Dialogs().ShowMessage(LogCreateFailedMessage);
        return false;
    }
    const off_t offset = (size / RecordSize) * RecordSize;

    if (!WriteAll(fd, &rec, sizeof rec, offset)) {
        ::close(fd);
        Dialogs().ShowMessage(LogWriteFailedMessage);
        return false;
    }
    // Closing releases the lock. A failed close may mean the data never
    // reached the file: report it as a failed write, not as success.
    if (::close(fd) != 0) {
        Dialogs().ShowMessage(LogWriteFailedMessage);
        return false;
    }
    return true;
}

} // namespace tavimo
