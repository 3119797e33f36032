// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop tests run on Qt's offscreen platform with a configuration
// directory of their own. Started with TAVIMO_SCALE_CHILD set, the program
// is instead one side of the high-resolution test (scale_test.cpp): it shows
// the window at the scale factor of its environment, saves what it saw and
// ends.

#include "numtext/decimal_char.h"
#include "platform/forms/application_loop.h"
#include "scale_child.h"
#include "support/temp_dir.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const tavimo::test::TempDir config("tavimo-desktop");
    setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
    const char* child = std::getenv("TAVIMO_SCALE_CHILD");
    if (child == nullptr) {
        ::testing::InitGoogleTest(&argc, argv);
    }
    QApplication application(argc, argv);
    tavimo::InitApplication([] { tavimo::LoadNumberSettings(); });
    return child != nullptr ? tavimo::test::RunScaleChild(child) : RUN_ALL_TESTS();
}
