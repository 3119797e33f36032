// SPDX-License-Identifier: GPL-3.0-or-later
// Applying a typed rate: stored as a Real48, or refused with one message.

#include "comma_separator.h"
#include "converter/conversion/typed_rate.h"
#include "numtext/number_text.h"

#include <gtest/gtest.h>

#include <string>

namespace tavimo {
namespace {

using TypedRateTest = test::CommaSeparatorTest;

TEST_F(TypedRateTest, StoresTheRealOfTheText) {
    EXPECT_EQ(ReadTypedRate("0,78756"), ExtendedToReal48(ParseReal("0,78756")));
    EXPECT_EQ(Real48ToExtended(ReadTypedRate("3")), 3);
    EXPECT_EQ(ReadTypedRate("0"), Real48{}) << "a zero rate is accepted";
    EXPECT_EQ(ReadTypedRate("1E-39"), Real48{}) << "below the Real48 range: zero";
    EXPECT_EQ(ReadTypedRate("1,7014118346E38"), (Real48{{0xFF, 0xFD, 0xFF, 0xFF, 0xFF, 0x7F}}));
}

TEST_F(TypedRateTest, RefusesTextsAndValuesItCannotStore) {
    for (const char* text : {"", "1,2,", "1.5", "abc", "1234567890123456789012345678901234567890",
                             "1E39", "1,7014118347E38"}) {
        SCOPED_TRACE(text);
        try {
            (void)ReadTypedRate(text);
            ADD_FAILURE() << "accepted";
        } catch (const RateError& error) {
            EXPECT_EQ(error.Message(), "ERROR in Rate !");
        }
    }
}

} // namespace
} // namespace tavimo
