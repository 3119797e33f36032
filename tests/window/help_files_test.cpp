// SPDX-License-Identifier: GPL-3.0-or-later
// Where the help viewer finds its file, and what it does when there is none.

#include "window_fixture.h"

#include "platform/forms/data_files.h"
#include "platform/forms/help.h"

#include <filesystem>
#include <fstream>

namespace tavimo::test {
namespace {

namespace fs = std::filesystem;

TEST(DataFilesTest, InstalledFileComesBeforeTheSourceTree) {
    // <exe dir>/../share/tavimo/ is where an installed program has its files.
    const fs::path share = fs::path(ExeName()).parent_path() / ".." / "share";
    ASSERT_FALSE(fs::exists(share)) << "left over from an earlier run: " << share;
    fs::create_directories(share / "tavimo" / "help");
    { std::ofstream(share / "tavimo" / "help" / "Zelmar.hlp") << "<title>installed</title>"; }
    const std::string installed = FindDataFile("help/Zelmar.hlp");
    fs::remove_all(share);
    EXPECT_EQ(fs::path(installed), fs::weakly_canonical(share / "tavimo" / "help" / "Zelmar.hlp"));

    // Without it, the build tree falls back to the source tree's resources/.
    const fs::path fallback = FindDataFile("help/Zelmar.hlp");
    EXPECT_EQ(fallback.parent_path().filename(), "help");
    EXPECT_EQ(fallback.parent_path().parent_path().filename(), "resources");
    EXPECT_EQ(FindDataFile("help/Nothing.hlp"), "");
    EXPECT_EQ(FindDataFile("/etc/hostname"), "") << "only names below the data folders";
}

TEST_F(WindowTest, MissingHelpFileIsReportedByTheHelpViewer) {
    ShowHelpContents(&euro->form(), "Nothing.hlp");
    EXPECT_EQ(dialogs.Messages(),
              std::vector<std::string>{"Cannot open the help file Nothing.hlp."});
    EXPECT_EQ(HelpWindow(&euro->form()), nullptr);
}

} // namespace
} // namespace tavimo::test
