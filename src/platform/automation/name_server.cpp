#include "platform/automation/name_server.h"

#include "platform/os/posix_io.h"
#include "platform/threadmsg/user_runtime_dir.h"
#include "platform/toolhelp/process_stamp.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tavimo {
namespace {

// One table record: length byte, 255 name bytes, size (32-bit little-endian).
// Record i holds handle i + 1.
constexpr std::size_t kRecord = 1 + Palixond::MaxName + 4;

struct Record {
    std::string name;
    std::int32_t size = 0;
};

Record Decode(const unsigned char* bytes) {
    Record r;
    const std::size_t length = bytes[0];
    r.name.assign(reinterpret_cast<const char*>(bytes + 1), length);
    std::uint32_t size = 0;
    for (int i = 3; i >= 0; --i) {
        size = (size << 8) | bytes[1 + Palixond::MaxName + static_cast<std::size_t>(i)];
    }
    r.size = static_cast<std::int32_t>(size);
    return r;
}

void Encode(unsigned char* bytes, std::string_view name, std::int32_t size) {
    std::memset(bytes, 0, kRecord);
    bytes[0] = static_cast<unsigned char>(name.size());
    std::memcpy(bytes + 1, name.data(), name.size());
    auto value = static_cast<std::uint32_t>(size);
    for (std::size_t i = 0; i < 4; ++i) {
        bytes[1 + Palixond::MaxName + i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

// The owner of each record, in a file of its own beside the table, so that the
// table keeps its layout for every program that reads it: record i (16 bytes)
// belongs to handle i + 1: the registering process's id (32-bit), a state
// (32-bit: 0 in use, 1 free) and its start time (64-bit), little-endian. A
// record without an owner record (a table written before owners were kept) has
// no known owner.
constexpr std::size_t kOwnerRecord = 16;
constexpr std::uint32_t kFree = 1;

struct Owner {
    ProcessStamp stamp;
    std::uint32_t state = 0;
};

std::uint64_t LoadLittle(const unsigned char* bytes, std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = width; i-- > 0;) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

void StoreLittle(unsigned char* bytes, std::uint64_t value, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) {
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

// Reads all of `fd` from its start (short reads and interruptions included).
std::vector<unsigned char> ReadWhole(int fd, const std::string& path) {
    std::string text;
    if (lseek(fd, 0, SEEK_SET) != 0 || !posix::ReadToEnd(fd, text)) {
        throw EOleError("TPalixond: cannot read " + path + ": " + std::strerror(errno));
    }
    return std::vector<unsigned char>(text.begin(), text.end());
}

// Writes all of `bytes` at `at` (short writes and interruptions included).
void WriteWhole(int fd, const unsigned char* bytes, std::size_t size, off_t at) {
    if (!posix::WriteFullAt(fd, bytes, size, at)) {
        throw EOleError("TPalixond: cannot write the name table: " +
                        std::string(std::strerror(errno)));
    }
}

posix::Fd OpenTableFile(const std::string& path, bool write) {
    const int flags = (write ? O_RDWR | O_CREAT : O_RDONLY) | O_CLOEXEC | O_NOFOLLOW;
    return posix::Fd(posix::RetryOnEintr([&] { return open(path.c_str(), flags, 0600); }));
}

// The wait for another process's access to the table: each access takes
// microseconds, so a lock held for long belongs to a process that hangs.
constexpr std::chrono::seconds kTableLockWait(2);

// The open, locked table and its owners, read whole; closed (and so unlocked)
// at the end of the scope. Only the table file is locked; the owners' file is
// read and written under that lock.
class LockedTable {
public:
    LockedTable(const std::string& path, bool write) {
        fd_ = OpenTableFile(path, write);
        if (!fd_) {
            if (!write && errno == ENOENT) {
                return; // nothing registered yet
            }
            throw EOleError("TPalixond: cannot open the name table " + path + ": " +
                            std::string(std::strerror(errno)));
        }
        const auto mode = write ? posix::LockMode::Exclusive : posix::LockMode::Shared;
        if (posix::LockWithin(fd_.Get(), mode, kTableLockWait) != posix::LockResult::Locked) {
            throw EOleError("TPalixond: cannot lock the name table " + path +
                            " (held by another process for two seconds, or no locks there)");
        }
        const std::string owners = OwnersPath(path);
        ownersFd_ = OpenTableFile(owners, write);
        if (!ownersFd_ && (write || errno != ENOENT)) {
            throw EOleError("TPalixond: cannot open the table's owners " + owners + ": " +
                            std::strerror(errno));
        }
        table_ = ReadWhole(fd_.Get(), path);
        if (ownersFd_) {
            owners_ = ReadWhole(ownersFd_.Get(), owners);
        }
    }
    LockedTable(const LockedTable&) = delete;
    LockedTable& operator=(const LockedTable&) = delete;

    static std::string OwnersPath(const std::string& path) {
        const std::size_t dot = path.rfind('.');
        const std::size_t slash = path.rfind('/');
        const bool hasExtension =
            dot != std::string::npos && (slash == std::string::npos || dot > slash);
        return (hasExtension ? path.substr(0, dot) : path) + ".own";
    }

    // Whole records only: a tail left by a writer that died mid-record is
    // ignored and overwritten by the next registration.
    std::int32_t Count() const {
        const std::size_t count = table_.size() / kRecord;
        return static_cast<std::int32_t>(
            std::min<std::size_t>(count, static_cast<std::size_t>(Palixond::MaxHandle)));
    }

    Record Read(std::int32_t handle) const {
        return Decode(table_.data() + Offset(handle, kRecord));
    }

    Owner ReadOwner(std::int32_t handle) const {
        Owner owner;
        const std::size_t at = Offset(handle, kOwnerRecord);
        if (at + kOwnerRecord <= owners_.size()) {
            const unsigned char* bytes = owners_.data() + at;
            owner.stamp.pid = static_cast<std::uint32_t>(LoadLittle(bytes, 4));
            owner.state = static_cast<std::uint32_t>(LoadLittle(bytes + 4, 4));
            owner.stamp.start = LoadLittle(bytes + 8, 8);
        }
        return owner;
    }

    bool IsFree(std::int32_t handle) const { return ReadOwner(handle).state == kFree; }

    // Gives the handle up; stored by Flush, all such changes in one write.
    void MarkFree(std::int32_t handle) {
        const std::size_t at = Offset(handle, kOwnerRecord);
        if (owners_.size() < at + kOwnerRecord) {
            owners_.resize(at + kOwnerRecord);
        }
        std::memset(owners_.data() + at, 0, kOwnerRecord);
        StoreLittle(owners_.data() + at + 4, kFree, 4);
        dirtyFrom_ = std::min(dirtyFrom_, at);
        dirtyTo_ = std::max(dirtyTo_, at + kOwnerRecord);
    }

    void Flush() {
        if (dirtyFrom_ < dirtyTo_) {
            WriteWhole(ownersFd_.Get(), owners_.data() + dirtyFrom_, dirtyTo_ - dirtyFrom_,
                       static_cast<off_t>(dirtyFrom_));
            dirtyFrom_ = SIZE_MAX;
            dirtyTo_ = 0;
        }
    }

    void Write(std::int32_t handle, std::string_view name, std::int32_t size, const Owner& owner) {
        unsigned char bytes[kRecord];
        Encode(bytes, name, size);
        const std::size_t at = Offset(handle, kRecord);
        WriteWhole(fd_.Get(), bytes, kRecord, static_cast<off_t>(at));
        if (table_.size() < at + kRecord) {
            table_.resize(at + kRecord);
        }
        std::memcpy(table_.data() + at, bytes, kRecord);

        unsigned char ownerBytes[kOwnerRecord];
        StoreLittle(ownerBytes, owner.stamp.pid, 4);
        StoreLittle(ownerBytes + 4, owner.state, 4);
        StoreLittle(ownerBytes + 8, owner.stamp.start, 8);
        const std::size_t ownerAt = Offset(handle, kOwnerRecord);
        WriteWhole(ownersFd_.Get(), ownerBytes, kOwnerRecord, static_cast<off_t>(ownerAt));
        if (owners_.size() < ownerAt + kOwnerRecord) {
            owners_.resize(ownerAt + kOwnerRecord);
        }
        std::memcpy(owners_.data() + ownerAt, ownerBytes, kOwnerRecord);
    }

private:
    static std::size_t Offset(std::int32_t handle, std::size_t width) {
        return static_cast<std::size_t>(handle - 1) * width;
    }

    posix::Fd fd_;
    posix::Fd ownersFd_;
    std::vector<unsigned char> table_;
    std::vector<unsigned char> owners_;
    std::size_t dirtyFrom_ = SIZE_MAX;
    std::size_t dirtyTo_ = 0;
};

std::int32_t IntArg(std::span<const OleArg> args, std::size_t i) {
    return OleToInt(args[i].Value());
}

void ExpectArgs(std::string_view method, std::span<const OleArg> args, std::size_t count) {
    if (args.size() != count) {
        throw EOleError("TPalixond." + std::string(method) + ": invalid number of parameters");
    }
}

} // namespace

Palixond::Palixond(std::string tablePath) : tablePath_(std::move(tablePath)) {}

std::int32_t Palixond::FNewFMapHandle(std::string_view name, std::int32_t size) {
    name = name.substr(0, MaxName);
    LockedTable table(tablePath_, true);
    const std::int32_t count = table.Count();
    const Owner self{OwnProcessStamp(), 0};
    std::int32_t reusable = 0;
    std::int32_t ownerless = 0;
    // One look at /proc per owner: a receiver usually owns one name, a test or
    // a tool that registers many names owns them all.
    std::map<std::pair<std::uint32_t, std::uint64_t>, bool> running;
    const auto stillRunning = [&running](const ProcessStamp& stamp) {
        const auto key = std::make_pair(stamp.pid, stamp.start);
        const auto found = running.find(key);
        return found != running.end() ? found->second
                                      : running.emplace(key, StillRunning(stamp)).first->second;
    };
    for (std::int32_t handle = 1; handle <= count; ++handle) {
        if (table.IsFree(handle)) {
            reusable = reusable == 0 ? handle : reusable;
            continue;
        }
        if (table.Read(handle).name == name) {
            table.Flush();
            table.Write(handle, name, size, self);
            return handle;
        }
        const Owner owner = table.ReadOwner(handle);
        if (owner.stamp.pid == 0) {
            ownerless = ownerless == 0 ? handle : ownerless;
        } else if (!stillRunning(owner.stamp)) {
            // Its receiver has gone: the name leads nowhere any more.
            table.MarkFree(handle);
            reusable = reusable == 0 ? handle : reusable;
        }
    }
    if (reusable == 0 && count < MaxHandle) {
        reusable = count + 1;
    }
    // A full table of names whose owners nobody recorded (written before
    // owners were kept) gives up the first of them rather than fail.
    if (reusable == 0) {
        reusable = ownerless;
    }
    if (reusable == 0) {
        throw EOleError("TPalixond: the name table " + tablePath_ +
                        " is full: 65535 names of running receivers");
    }
    table.Flush();
    table.Write(reusable, name, size, self);
    return reusable;
}

namespace {

Record ReadRegistered(const std::string& path, std::int32_t handle) {
    LockedTable table(path, false);
    if (handle < 1 || handle > table.Count() || table.IsFree(handle)) {
        throw EOleError("TPalixond: unknown handle " + std::to_string(handle));
    }
    return table.Read(handle);
}

} // namespace

std::string Palixond::FReadFMapName(std::int32_t handle) {
    return ReadRegistered(tablePath_, handle).name;
}

std::int32_t Palixond::FReadFMapSize(std::int32_t handle) {
    return ReadRegistered(tablePath_, handle).size;
}

OleValue Palixond::Invoke(std::string_view method, std::span<const OleArg> args) {
    if (method == "FNewFMapHandle") {
        ExpectArgs(method, args, 2);
        const OleValue& name = args[0].Value();
        if (!std::holds_alternative<std::string>(name)) {
            throw EOleError("TPalixond.FNewFMapHandle: type mismatch");
        }
        return FNewFMapHandle(std::get<std::string>(name), IntArg(args, 1));
    }
    if (method == "FReadFMapName") {
        ExpectArgs(method, args, 1);
        return FReadFMapName(IntArg(args, 0));
    }
    if (method == "FReadFMapSize") {
        ExpectArgs(method, args, 1);
        return FReadFMapSize(IntArg(args, 0));
    }
    throw EOleError("TPalixond: unknown name " + std::string(method));
}

std::string PalixondTablePath() {
    const std::string dir = UserRuntimeDir();
    return dir.empty() ? std::string() : dir + "/palixond.tab";
}

std::shared_ptr<DispatchObject> MakePalixond() {
    std::string problem;
    const std::string dir = UserRuntimeDir(problem);
    if (dir.empty()) {
        throw EOleSysError("TPalixond: no private runtime directory: " + problem);
    }
    return std::make_shared<Palixond>(dir + "/palixond.tab");
}

} // namespace tavimo
