// SPDX-License-Identifier: GPL-3.0-or-later
// The trace path at its two limits: 100 characters of path, and a path plus
// step name of 255 characters or more.

#include "framework/u_error/u_error.h"

#include <gtest/gtest.h>
#include <string>

namespace tavimo {
namespace {

struct Case {
    std::size_t pathLength;
    std::size_t nameLength;
    std::uint8_t result;
    std::string pathAfter; // "" means: the path as it was
};

std::string Path(std::size_t n) {
    std::string p;
    for (std::size_t i = 0; i < n; ++i) {
        p += static_cast<char>('a' + i % 26);
    }
    return p;
}
std::string Name(std::size_t n) {
    return std::string(n, 'N');
}

TEST(EnterProc, LimitsOfTheTracePath) {
    const Case cases[] = {
        {0, 5, 0, "\\NNNNN"},
        {100, 10, 100, ""},                // a full path keeps its characters
        {100, 154, 100, ""},               // 254: still below the limit
        {100, 155, 3, "...\\" + Name(96)}, // 255: the path becomes "..."
        {60, 200, 3, "...\\" + Name(96)},
        {0, 255, 3, "...\\" + Name(96)},
        {0, 300, 3, "...\\" + Name(96)},         // names are cut to 255 first
        {90, 20, 90, Path(90) + "\\" + Name(9)}, // what does not fit falls off
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "path " << c.pathLength << " name " << c.nameLength);
        TErrorRec rec{};
        rec.TracePath.Assign(Path(c.pathLength));
        const std::uint8_t result = EnterProc(rec, Name(c.nameLength));
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(rec.TracePath.view(), c.pathAfter.empty() ? Path(c.pathLength) : c.pathAfter);
        EXPECT_LE(rec.TracePath.Length, 100);
        RestoreTrace(rec, result);
        EXPECT_EQ(rec.TracePath.Length, result);
        if (result == 3) {
            EXPECT_EQ(rec.TracePath.view(), "...");
        } else {
            EXPECT_EQ(rec.TracePath.view(), Path(c.pathLength));
        }
    }
}

TEST(EnterProc, RestoreKeepsTheBytesBehindTheLength) {
    TErrorRec rec{};
    const std::uint8_t outer = EnterProc(rec, "FInit");
    const std::uint8_t inner = EnterProc(rec, "_PListTask");
    EXPECT_EQ(rec.TracePath.view(), "\\FInit\\_PListTask");
    RestoreTrace(rec, inner);
    EXPECT_EQ(rec.TracePath.view(), "\\FInit");
    EXPECT_EQ(std::string_view(rec.TracePath.Chars, 17), "\\FInit\\_PListTask");
    RestoreTrace(rec, outer);
    EXPECT_EQ(rec.TracePath.Length, 0);
}

} // namespace
} // namespace tavimo
