// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/forms/icon_sizes.h"
#include "platform/forms/svg_icon.h"
#include "support/temp_dir.h"

#include <QFile>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

// A picture whose every size differs from the others' scaled copies: a thin
// diagonal and an off-centre disc.
const char* const kPicture =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 64">)"
    R"(<rect width="64" height="64" fill="#003399"/>)"
    R"(<line x1="0" y1="0" x2="64" y2="40" stroke="#ffcc00" stroke-width="1.5"/>)"
    R"(<circle cx="40" cy="22" r="13" fill="#ffffff"/></svg>)";

class IconUpToTest : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = QString::fromStdString((dir_ / "picture.svg").string());
        QFile file(path_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kPicture);
    }
    const tavimo::test::TempDir dir_{"tavimo-icons"};
    QString path_;
};

TEST_F(IconUpToTest, OffersOnlyTheSizesUpToTheLimit) {
    const QIcon icon = tavimo::SvgIcon(path_);
    ASSERT_EQ(icon.availableSizes().size(), 7);
    EXPECT_EQ(tavimo::IconUpTo(icon, 48).availableSizes(),
              (QList<QSize>{QSize(16, 16), QSize(24, 24), QSize(32, 32), QSize(48, 48)}));
    EXPECT_TRUE(tavimo::IconUpTo(icon, 8).availableSizes().isEmpty());
}

// The staged icon must draw the very pixels of the icon itself, at every
// size, state and device pixel ratio (a scale factor of 2 must not scale twice).
TEST_F(IconUpToTest, DrawsTheSamePixelsAsTheIcon) {
    const QIcon icon = tavimo::SvgIcon(path_, path_);
    const QIcon staged = tavimo::IconUpTo(icon, 48);
    struct Case {
        int extent;
        qreal ratio;
        QIcon::Mode mode;
    };
    for (const Case& c : {Case{16, 1.0, QIcon::Normal}, Case{48, 1.0, QIcon::Normal},
                          Case{32, 2.0, QIcon::Normal}, Case{24, 1.0, QIcon::Disabled}}) {
        SCOPED_TRACE(testing::Message() << c.extent << " at " << c.ratio << " mode " << c.mode);
        const QSize size(c.extent, c.extent);
        const QImage expected = icon.pixmap(size, c.ratio, c.mode).toImage();
        const QImage actual = staged.pixmap(size, c.ratio, c.mode).toImage();
        EXPECT_EQ(actual.size(), expected.size());
        EXPECT_EQ(actual, expected);
    }
}

} // namespace
