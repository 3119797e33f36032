#include "platform/automation/name_server.h"

#include "platform/threadmsg/user_runtime_dir.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The open, locked table; closed (and so unlocked) at the end of the scope.
class LockedTable {
public:
    LockedTable(const std::string& path, bool write) {
        const int flags = (write ? O_RDWR | O_CREAT : O_RDONLY) | O_CLOEXEC | O_NOFOLLOW;
        fd_ = open(path.c_str(), flags, 0600);
        if (fd_ < 0) {
            if (!write && errno == ENOENT) {
                return; // nothing registered yet
            }
            throw EOleError("TPalixond: cannot open the name table: " +
                            std::string(std::strerror(errno)));
        }
        while (flock(fd_, write ? LOCK_EX : LOCK_SH) != 0) {
            if (errno != EINTR) {
                close(fd_);
                throw EOleError("TPalixond: cannot lock the name table");
            }
        }
    }
    ~LockedTable() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    LockedTable(const LockedTable&) = delete;
    LockedTable& operator=(const LockedTable&) = delete;

    // Whole records only: a tail left by a writer that died mid-record is
    // ignored and overwritten by the next registration.
    std::int32_t Count() const {
        struct stat st {};
        if (fd_ < 0 || fstat(fd_, &st) != 0) {
            return 0;
        }
        const auto count =
            static_cast<std::int64_t>(st.st_size) / static_cast<std::int64_t>(kRecord);
        return static_cast<std::int32_t>(std::min<std::int64_t>(count, Palixond::MaxHandle));
    }

    Record Read(std::int32_t handle) const {
        unsigned char bytes[kRecord];
        const off_t at = static_cast<off_t>(handle - 1) * static_cast<off_t>(kRecord);
        if (pread(fd_, bytes, kRecord, at) != static_cast<ssize_t>(kRecord)) {
            throw EOleError("TPalixond: cannot read the name table");
        }
        return Decode(bytes);
    }

    void Write(std::int32_t handle, std::string_view name, std::int32_t size) {
        unsigned char bytes[kRecord];
        Encode(bytes, name, size);
        const off_t at = static_cast<off_t>(handle - 1) * static_cast<off_t>(kRecord);
        if (pwrite(fd_, bytes, kRecord, at) != static_cast<ssize_t>(kRecord)) {
            throw EOleError("TPalixond: cannot write the name table");
        }
    }

private:
    int fd_ = -1;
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
    for (std::int32_t handle = 1; handle <= count; ++handle) {
        if (table.Read(handle).name == name) {
            table.Write(handle, name, size);
            return handle;
        }
    }
    if (count >= MaxHandle) {
        throw EOleError("TPalixond: the name table is full");
    }
    table.Write(count + 1, name, size);
    return count + 1;
}

std::string Palixond::FReadFMapName(std::int32_t handle) {
    LockedTable table(tablePath_, false);
    if (handle < 1 || handle > table.Count()) {
        throw EOleError("TPalixond: unknown handle " + std::to_string(handle));
    }
    return table.Read(handle).name;
}

std::int32_t Palixond::FReadFMapSize(std::int32_t handle) {
    LockedTable table(tablePath_, false);
    if (handle < 1 || handle > table.Count()) {
        throw EOleError("TPalixond: unknown handle " + std::to_string(handle));
    }
    return table.Read(handle).size;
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
