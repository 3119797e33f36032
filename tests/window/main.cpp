// SPDX-License-Identifier: GPL-3.0-or-later
// The window tests run on Qt's offscreen platform with a configuration
// directory of their own, so that no test reads or writes the user's
// settings.

#include "numtext/decimal_char.h"
#include "platform/forms/application_loop.h"
#include "support/temp_dir.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const tavimo::test::TempDir config("tavimo-window");
    setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
    QApplication application(argc, argv);
    tavimo::InitApplication([] { tavimo::LoadNumberSettings(); });
    return RUN_ALL_TESTS();
}
