// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs a test with "," as DecimalChar, the separator the texts of the tables
// are written with, and puts the separator in use back afterwards.

#include "numtext/decimal_char.h"

#include <gtest/gtest.h>

namespace tavimo::test {

class CommaSeparatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = DecimalChar;
        DecimalChar = ',';
    }
    void TearDown() override { DecimalChar = saved_; }

private:
    char saved_ = '.';
};

} // namespace tavimo::test
