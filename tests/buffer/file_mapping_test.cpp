#include "platform/filemap/file_mapping.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace tavimo {
namespace {

std::string UniqueName(const std::string& stem) {
    return "filemap-test-" + stem + "-" + std::to_string(::getpid());
}

TEST(FileMapping, SystemNameIsSafeBoundedAndPerUser) {
    const std::string uid = std::to_string(::geteuid());
    EXPECT_EQ(SystemMappingName("TPalixond.map"), "/tavimo." + uid + ".n.TPalixond.map");

    const std::string hostile = "../../etc/passwd\n" + std::string(5000, '/');
    const std::string sys = SystemMappingName(hostile);
    EXPECT_EQ(sys.find('/', 1), std::string::npos) << sys;
    EXPECT_LT(sys.size(), 100U);
    EXPECT_NE(sys.find("." + uid + ".h."), std::string::npos) << sys;

    // Names that sanitise alike, and a name that looks like a hashed one,
    // stay apart.
    EXPECT_NE(SystemMappingName("a/b"), SystemMappingName("a_b"));
    EXPECT_NE(SystemMappingName("a/b"), SystemMappingName("a?b"));
    EXPECT_NE(SystemMappingName(std::string(65, 'x')), SystemMappingName(std::string(66, 'x')));
    EXPECT_NE(SystemMappingName(""), SystemMappingName("."));
}

TEST(FileMapping, CreateThenOpenSharesTheMemory) {
    const std::string name = UniqueName("share") + "/with slash";
    std::error_code ec;
    FileMapping first = CreateFileMapping(name, 10000, ec);
    ASSERT_FALSE(ec) << ec.message();
    EXPECT_FALSE(first.AlreadyExisted());
    EXPECT_GE(first.Size(), 10000U);

    struct stat st {};
    ASSERT_EQ(::fstat(first.Descriptor(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600U);

    FileMapping second = CreateFileMapping(name, 10000, ec);
    ASSERT_FALSE(ec) << ec.message();
    EXPECT_TRUE(second.AlreadyExisted());

    MappedView a = MapViewOfFile(first, 0, ec);
    ASSERT_FALSE(ec);
    MappedView b = MapViewOfFile(second, 0, ec);
    ASSERT_FALSE(ec);
    EXPECT_NE(a.Data(), b.Data());
    std::memcpy(a.Data() + 9990, "shared", 6);
    EXPECT_EQ(std::memcmp(b.Data() + 9990, "shared", 6), 0);
}

TEST(FileMapping, ExistingSmallerMappingIsGrownNeverShrunk) {
    const std::string name = UniqueName("grow");
    std::error_code ec;
    FileMapping small = CreateFileMapping(name, 100, ec);
    ASSERT_FALSE(ec);
    MappedView smallView = MapViewOfFile(small, 0, ec);
    ASSERT_FALSE(ec);
    smallView.Data()[50] = std::byte{42};

    FileMapping large = CreateFileMapping(name, 70000, ec);
    ASSERT_FALSE(ec);
    EXPECT_TRUE(large.AlreadyExisted());
    EXPECT_GE(large.Size(), 70000U);
    MappedView largeView = MapViewOfFile(large, 70000, ec);
    ASSERT_FALSE(ec);
    EXPECT_EQ(largeView.Data()[50], std::byte{42});

    FileMapping again = CreateFileMapping(name, 10, ec);
    ASSERT_FALSE(ec);
    EXPECT_GE(again.Size(), 70000U);
}

TEST(FileMapping, ViewBeyondTheMappingIsRefused) {
    std::error_code ec;
    FileMapping mapping = CreateFileMapping(UniqueName("bounds"), 4096, ec);
    ASSERT_FALSE(ec);
    MappedView view = MapViewOfFile(mapping, 8192, ec);
    EXPECT_TRUE(ec);
    EXPECT_FALSE(view);
}

TEST(FileMapping, CreatorRemovesTheNameWhenClosed) {
    const std::string name = UniqueName("close");
    std::error_code ec;
    {
        FileMapping creator = CreateFileMapping(name, 64, ec);
        ASSERT_FALSE(ec);
        FileMapping opener = CreateFileMapping(name, 64, ec);
        ASSERT_FALSE(ec);
        opener.Close(); // an opener leaves the name in place
        FileMapping third = CreateFileMapping(name, 64, ec);
        ASSERT_FALSE(ec);
        EXPECT_TRUE(third.AlreadyExisted());
    }
    EXPECT_FALSE(RemoveFileMapping(name));
    FileMapping fresh = CreateFileMapping(name, 64, ec);
    ASSERT_FALSE(ec);
    EXPECT_FALSE(fresh.AlreadyExisted());
}

} // namespace
} // namespace tavimo
