// SPDX-License-Identifier: GPL-3.0-or-later
#include "converter/regulation/legal_currencies.h"

#include <array>

namespace tavimo::regulation {
namespace {

// Rates: Article 1 of Council Regulation (EC) No 2866/98 of 31 December 1998
// on the conversion rates between the euro and the currencies of the Member
// States adopting the euro (OJ L 359, 31.12.1998, p. 1), and the regulations
// that amended that article for each later member:
//   GRD  Council Regulation (EC) No 1478/2000 of 19 June 2000 (OJ L 167, 7.7.2000, p. 1)
//   SIT  Council Regulation (EC) No 1086/2006 of 11 July 2006 (OJ L 195, 15.7.2006, p. 1)
//   MTL  Council Regulation (EC) No 1134/2007 of 10 July 2007 (OJ L 256, 2.10.2007, p. 1)
//   CYP  Council Regulation (EC) No 1135/2007 of 10 July 2007 (OJ L 256, 2.10.2007, p. 2)
//   SKK  Council Regulation (EC) No 694/2008 of 8 July 2008
//   EEK  Council Regulation (EU) No 671/2010 of 13 July 2010 (OJ L 196, 28.7.2010, p. 4)
//   LVL  Council Regulation (EU) No 870/2013 of 9 July 2013 (OJ L 243, 12.9.2013, p. 1)
//   LTL  Council Regulation (EU) No 851/2014 of 23 July 2014 (OJ L 233, 6.8.2014, p. 21)
//   HRK  Council Regulation (EU) 2022/1208 of 12 July 2022 (OJ L 187, 14.7.2022, p. 18)
//   BGN  Council Regulation (EU) 2025/1409 of 8 July 2025
// (texts on EUR-Lex, CELEX 31998R2866, 32000R1478, 32006R1086, 32007R1134,
// 32007R1135, 32008R0694, 32010R0671, 32013R0870, 32014R0851, 32022R1208,
// 32025R1409). Each applied from the first of January after its adoption;
// the founding eleven from 1 January 1999.
//
// Minor units: ISO 4217 as last listed for each code before its withdrawal
// (the historic-codes table of the ISO 4217 article of the German Wikipedia,
// revision 269389849, which gives the minor units List Three leaves out):
// no sub-unit for the Belgian and Luxembourg franc, the peseta, the lira, the
// escudo and the drachma; two decimals for the others. Article 5 of Council
// Regulation (EC) No 1103/97 rounds to the sub-unit, "or in the absence of a
// sub-unit to the nearest unit"; --minor-units overrides a value here.
constexpr std::string_view kFounding = "Council Regulation (EC) No 2866/98";

// A table row from the rate as the act writes it: its digits and decimals are
// read from that text when the program is compiled (a text that is not
// digits with one point stops the compilation), so they cannot disagree.
constexpr LegalCurrency Row(std::string_view code, std::string_view name, std::string_view rateText,
                            int minorUnits, std::string_view adopted, std::string_view from,
                            std::string_view act) {
    std::uint64_t digits = 0;
    int scale = -1;
    for (const char c : rateText) {
        if (c == '.' && scale < 0) {
            scale = 0;
        } else if (c >= '0' && c <= '9') {
            digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
            scale += scale >= 0 ? 1 : 0;
        } else {
            throw "a rate text holds digits and one point";
        }
    }
    return {code, name, rateText, digits, scale < 0 ? 0 : scale, minorUnits, adopted, from, act};
}

constexpr std::array<LegalCurrency, 21> kLegacy = {
    Row("BEF", "Belgian franc", "40.3399", 0, "1998-12-31", "1999-01-01", kFounding),
    Row("DEM", "German mark", "1.95583", 2, "1998-12-31", "1999-01-01", kFounding),
    Row("ESP", "Spanish peseta", "166.386", 0, "1998-12-31", "1999-01-01", kFounding),
    Row("FRF", "French franc", "6.55957", 2, "1998-12-31", "1999-01-01", kFounding),
    Row("IEP", "Irish pound", "0.787564", 2, "1998-12-31", "1999-01-01", kFounding),
    Row("ITL", "Italian lira", "1936.27", 0, "1998-12-31", "1999-01-01", kFounding),
    Row("LUF", "Luxembourg franc", "40.3399", 0, "1998-12-31", "1999-01-01", kFounding),
    Row("NLG", "Dutch guilder", "2.20371", 2, "1998-12-31", "1999-01-01", kFounding),
    Row("ATS", "Austrian schilling", "13.7603", 2, "1998-12-31", "1999-01-01", kFounding),
    Row("PTE", "Portuguese escudo", "200.482", 0, "1998-12-31", "1999-01-01", kFounding),
    Row("FIM", "Finnish markka", "5.94573", 2, "1998-12-31", "1999-01-01", kFounding),
    Row("GRD", "Greek drachma", "340.750", 0, "2000-06-19", "2001-01-01",
        "Council Regulation (EC) No 1478/2000"),
    Row("SIT", "Slovenian tolar", "239.640", 2, "2006-07-11", "2007-01-01",
        "Council Regulation (EC) No 1086/2006"),
    Row("CYP", "Cyprus pound", "0.585274", 2, "2007-07-10", "2008-01-01",
        "Council Regulation (EC) No 1135/2007"),
    Row("MTL", "Maltese lira", "0.429300", 2, "2007-07-10", "2008-01-01",
        "Council Regulation (EC) No 1134/2007"),
    Row("SKK", "Slovak koruna", "30.1260", 2, "2008-07-08", "2009-01-01",
        "Council Regulation (EC) No 694/2008"),
    Row("EEK", "Estonian kroon", "15.6466", 2, "2010-07-13", "2011-01-01",
        "Council Regulation (EU) No 671/2010"),
    Row("LVL", "Latvian lats", "0.702804", 2, "2013-07-09", "2014-01-01",
        "Council Regulation (EU) No 870/2013"),
    Row("LTL", "Lithuanian litas", "3.45280", 2, "2014-07-23", "2015-01-01",
        "Council Regulation (EU) No 851/2014"),
    Row("HRK", "Croatian kuna", "7.53450", 2, "2022-07-12", "2023-01-01",
        "Council Regulation (EU) 2022/1208"),
    Row("BGN", "Bulgarian lev", "1.95583", 2, "2025-07-08", "2026-01-01",
        "Council Regulation (EU) 2025/1409"),
};

constexpr LegalCurrency kEuro = Row("EUR", "euro", "1", 2, "", "1999-01-01", "");

bool SameCode(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        char c = a[i];
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
        if (c != b[i]) {
            return false;
        }
    }
    return true;
}

} // namespace

const LegalCurrency& Euro() {
    return kEuro;
}

std::span<const LegalCurrency> LegacyCurrencies() {
    return kLegacy;
}

const LegalCurrency* FindLegalCurrency(std::string_view code) {
    if (SameCode(code, kEuro.Code)) {
        return &kEuro;
    }
    for (const LegalCurrency& currency : kLegacy) {
        if (SameCode(code, currency.Code)) {
            return &currency;
        }
    }
    return nullptr;
}

} // namespace tavimo::regulation
