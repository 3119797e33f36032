#include "platform/filemap/file_mapping.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace tavimo {

namespace {

constexpr std::size_t PlainNameLimit = 64;
constexpr std::size_t HashedPrefixLimit = 32;

bool IsPlainChar(char c) noexcept {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
}

std::uint64_t Fnv1a64(std::string_view text) noexcept {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

std::error_code LastError() {
    return {errno, std::generic_category()};
}

} // namespace

std::string SystemMappingName(std::string_view name) {
    std::string result = "/tavimo." + std::to_string(geteuid());
    bool plain = name.size() <= PlainNameLimit;
    for (char c : name) {
        plain = plain && IsPlainChar(c);
    }
    if (plain) {
        result += ".n.";
        result += name;
        return result;
    }
    result += ".h.";
    for (char c : name.substr(0, HashedPrefixLimit)) {
        result += IsPlainChar(c) ? c : '_';
    }
    char hash[20];
    std::snprintf(hash, sizeof hash, ".%016llx", static_cast<unsigned long long>(Fnv1a64(name)));
    result += hash;
    return result;
}

FileMapping::FileMapping(FileMapping&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), alreadyExisted_(other.alreadyExisted_),
      unlinkOnClose_(std::exchange(other.unlinkOnClose_, false)),
      systemName_(std::move(other.systemName_)) {}

FileMapping& FileMapping::operator=(FileMapping&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
        alreadyExisted_ = other.alreadyExisted_;
        unlinkOnClose_ = std::exchange(other.unlinkOnClose_, false);
        systemName_ = std::move(other.systemName_);
    }
    return *this;
}

FileMapping::~FileMapping() {
    Close();
}

void FileMapping::Close() noexcept {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (unlinkOnClose_) {
        ::shm_unlink(systemName_.c_str());
        unlinkOnClose_ = false;
    }
}

std::size_t FileMapping::Size() const {
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0 || st.st_size < 0) {
        return 0;
    }
    return static_cast<std::size_t>(st.st_size);
}

FileMapping CreateFileMapping(std::string_view name, std::size_t size, std::error_code& ec) {
    ec.clear();
    FileMapping mapping;
    mapping.systemName_ = SystemMappingName(name);
    const char* sysName = mapping.systemName_.c_str();
    // Create, or open what another process created; retry when the object is
    // unlinked between the two attempts.
    for (int attempt = 0; attempt < 8 && mapping.fd_ < 0; ++attempt) {
        int fd = ::shm_open(sysName, O_RDWR | O_CREAT | O_EXCL, S_IRUSR | S_IWUSR);
        if (fd >= 0) {
            // The umask must not take the owner's own access away.
            if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0) {
                ec = LastError();
                ::close(fd);
                ::shm_unlink(sysName);
                return FileMapping{};
            }
            mapping.fd_ = fd;
            mapping.alreadyExisted_ = false;
            mapping.unlinkOnClose_ = true;
            break;
        }
        if (errno != EEXIST) {
            ec = LastError();
            return FileMapping{};
        }
        fd = ::shm_open(sysName, O_RDWR, 0);
        if (fd >= 0) {
            mapping.fd_ = fd;
            mapping.alreadyExisted_ = true;
        } else if (errno != ENOENT) {
            ec = LastError();
            return FileMapping{};
        }
    }
    if (mapping.fd_ < 0) {
        ec = std::make_error_code(std::errc::resource_unavailable_try_again);
        return FileMapping{};
    }
    struct stat st {};
    if (::fstat(mapping.fd_, &st) != 0) {
        ec = LastError();
        return FileMapping{};
    }
    // /dev/shm is writable by everybody: an object under our name that someone
    // else owns is not ours to use.
    if (st.st_uid != ::geteuid()) {
        mapping.unlinkOnClose_ = false;
        ec = std::make_error_code(std::errc::permission_denied);
        return FileMapping{};
    }
    if (size > 0 && static_cast<std::size_t>(st.st_size) < size) {
        // posix_fallocate only ever grows, so two processes that size the same
        // object at once cannot shrink what the other asked for.
        int rc = ::posix_fallocate(mapping.fd_, 0, static_cast<off_t>(size));
        if (rc != 0) {
            ec = std::error_code(rc, std::generic_category());
            return FileMapping{};
        }
    }
    return mapping;
}

MappedView::MappedView(MappedView&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

MappedView& MappedView::operator=(MappedView&& other) noexcept {
    if (this != &other) {
        Unmap();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

MappedView::~MappedView() {
    Unmap();
}

void MappedView::Unmap() noexcept {
    if (data_ != nullptr) {
        ::munmap(data_, size_);
        data_ = nullptr;
        size_ = 0;
    }
}

MappedView MapViewOfFile(const FileMapping& mapping, std::size_t size, std::error_code& ec) {
    ec.clear();
    if (!mapping.IsOpen()) {
        ec = std::make_error_code(std::errc::bad_file_descriptor);
        return MappedView{};
    }
    std::size_t available = mapping.Size();
    if (size == 0) {
        size = available;
    }
    if (size == 0 || size > available) {
        ec = std::make_error_code(std::errc::invalid_argument);
        return MappedView{};
    }
    void* data = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, mapping.Descriptor(), 0);
    if (data == MAP_FAILED) {
        ec = LastError();
        return MappedView{};
    }
    MappedView view;
    view.data_ = static_cast<std::byte*>(data);
    view.size_ = size;
    return view;
}

bool RemoveFileMapping(std::string_view name) noexcept {
    try {
        return ::shm_unlink(SystemMappingName(name).c_str()) == 0;
    } catch (...) {
        return false;
    }
}

} // namespace tavimo
