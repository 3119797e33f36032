// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs a test once with "," and once with "." as DecimalChar. Texts in the
// tables are written with ","; WithSeparator puts the separator in use in
// their place.

#include "numtext/decimal_char.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace tavimo::test {

class SeparatorTest : public ::testing::TestWithParam<char> {
protected:
    void SetUp() override {
        saved_ = DecimalChar;
        DecimalChar = GetParam();
    }
    void TearDown() override { DecimalChar = saved_; }

    static std::string WithSeparator(std::string text) {
        std::replace(text.begin(), text.end(), ',', DecimalChar);
        return text;
    }

private:
    char saved_ = '.';
};

inline std::string SeparatorName(const ::testing::TestParamInfo<char>& info) {
    return info.param == ',' ? "Comma" : "Point";
}

} // namespace tavimo::test
