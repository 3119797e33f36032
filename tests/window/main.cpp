// The window tests run on Qt's offscreen platform with a configuration
// directory of their own, so that no test reads or writes the user's
// settings.

#include "numtext/decimal_char.h"
#include "platform/forms/application_loop.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::string config = (std::filesystem::temp_directory_path() / "tavimo-window-XXXXXX").string();
    if (mkdtemp(config.data()) == nullptr) {
        return 2;
    }
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    int code = 0;
    {
        QApplication application(argc, argv);
        tavimo::InitApplication([] { tavimo::LoadNumberSettings(); });
        code = RUN_ALL_TESTS();
    }
    std::error_code ignored;
    std::filesystem::remove_all(config, ignored);
    return code;
}
