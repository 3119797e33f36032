// SPDX-License-Identifier: GPL-3.0-or-later
// The named outcomes of the error record, and their names in tavimo-errlog's
// output for a pair no operation stores.

#include "errlog_format.h"
#include "framework/u_error/error_codes.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace tavimo {
namespace {

TEST(ErrorCodes, EachOutcomeHasOneNameAndEachNameOneOutcome) {
    std::set<std::pair<int, int>> pairs;
    std::set<std::string_view> names;
    for (const TErrorCodeName& entry : ErrorCodeNames) {
        EXPECT_TRUE(pairs.emplace(entry.Value.Code, entry.Value.SubCode).second) << entry.Name;
        EXPECT_TRUE(names.insert(entry.Name).second) << entry.Name;
        EXPECT_EQ(ErrorCodeName(entry.Value.Code, entry.Value.SubCode), entry.Name);
    }
    EXPECT_EQ(ErrorCodeName(ErrNotCreated.Code, ErrNotCreated.SubCode), "ErrNotCreated");
    EXPECT_EQ(ErrorCodeName(8, 9), "");
    EXPECT_EQ(ErrorCodeName(255, 0), "");
}

TEST(ErrorCodes, ErrlogShowsAPairNoOperationStoresAsSuch) {
    TErrorRec rec{};
    rec.Code = 99;
    rec.SubCode = 7;
    EXPECT_NE(errlog::FormatText(rec, 0).find("  sub-code:     7\n  name:         (no such "
                                              "outcome)\n"),
              std::string::npos);
    EXPECT_NE(errlog::FormatJson(rec, 0).find(R"("code":99,"sub_code":7,"code_name":null,)"),
              std::string::npos);
}

} // namespace
} // namespace tavimo
