// SPDX-License-Identifier: GPL-3.0-or-later
// LoadNumberSettings reads the user's decimal symbol from the environment's
// locale without changing the process's C locale.

#include "numtext/decimal_char.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <string>
#include <vector>

namespace tavimo {
namespace {

class LoadNumberSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
            const char* value = std::getenv(name);
            saved_.push_back({name, value != nullptr, value != nullptr ? value : ""});
            unsetenv(name);
        }
        saved_char_ = DecimalChar;
    }
    void TearDown() override {
        for (const auto& v : saved_) {
            if (v.set) {
                setenv(v.name, v.value.c_str(), 1);
            } else {
                unsetenv(v.name);
            }
        }
        DecimalChar = saved_char_;
    }

    static bool Available(const char* name) {
        locale_t l = newlocale(LC_NUMERIC_MASK, name, static_cast<locale_t>(nullptr));
        if (l == static_cast<locale_t>(nullptr)) {
            return false;
        }
        freelocale(l);
        return true;
    }

    // Loads with the given variable set and checks the C locale is untouched.
    char LoadWith(const char* variable, const char* value) {
        setenv(variable, value, 1);
        const std::string before = std::setlocale(LC_ALL, nullptr);
        DecimalChar = '?';
        LoadNumberSettings();
        EXPECT_EQ(std::setlocale(LC_ALL, nullptr), before);
        unsetenv(variable);
        return DecimalChar;
    }

private:
    struct Saved {
        const char* name;
        bool set;
        std::string value;
    };
    std::vector<Saved> saved_;
    char saved_char_ = '.';
};

TEST_F(LoadNumberSettingsTest, GermanLocaleGivesComma) {
    if (!Available("de_DE.UTF-8")) {
        GTEST_SKIP() << "de_DE.UTF-8 is not generated (scripts/install-deps does it)";
    }
    EXPECT_EQ(LoadWith("LC_ALL", "de_DE.UTF-8"), ',');
    EXPECT_EQ(LoadWith("LC_NUMERIC", "de_DE.UTF-8"), ',');
    EXPECT_EQ(LoadWith("LANG", "de_DE.UTF-8"), ',');
    // LC_ALL wins over LC_NUMERIC.
    setenv("LC_NUMERIC", "de_DE.UTF-8", 1);
    EXPECT_EQ(LoadWith("LC_ALL", "C"), '.');
}

TEST_F(LoadNumberSettingsTest, CLocaleGivesPoint) {
    EXPECT_EQ(LoadWith("LC_ALL", "C"), '.');
    EXPECT_EQ(LoadWith("LANG", "POSIX"), '.');
}

TEST_F(LoadNumberSettingsTest, UnloadableLocaleGivesPoint) {
    EXPECT_EQ(LoadWith("LC_ALL", "xx_NOWHERE.UTF-8"), '.');
    EXPECT_EQ(LoadWith("LC_NUMERIC", "../../etc/passwd"), '.');
}

TEST_F(LoadNumberSettingsTest, DoesNotChangeAnInstalledCLocale) {
    if (!Available("de_DE.UTF-8")) {
        GTEST_SKIP() << "de_DE.UTF-8 is not generated";
    }
    // As the program runs under Qt, which sets the C locale from the environment.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
    EXPECT_EQ(LoadWith("LC_ALL", "C"), '.');
    EXPECT_STREQ(std::localeconv()->decimal_point, ",");
    std::setlocale(LC_ALL, before.c_str());
}

} // namespace
} // namespace tavimo
