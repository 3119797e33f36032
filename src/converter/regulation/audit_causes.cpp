// SPDX-License-Identifier: GPL-3.0-or-later
#include "converter/regulation/audit_causes.h"

#include "converter/regulation/amount_text.h"

namespace tavimo::regulation {
namespace {

// num / den rounded to `figures` significant figures (half up when `cut` is
// false, cut off when true), as an exact fraction.
Rate ToFigures(Uint128 num, Uint128 den, int figures, bool cut) {
    // Scale so that the quotient has exactly `figures` digits before rounding.
    const Uint128 low = PowerOfTen(figures - 1);
    const Uint128 high = PowerOfTen(figures);
    Uint128 n = num;
    Uint128 d = den;
    Uint128 tenPower = 1; // the quotient is (n / d) / tenPower, or n / d * tenPower when up
    bool up = false;
    while (n / d >= high) {
        d *= 10;
        tenPower *= 10;
        up = true;
    }
    while (n / d < low) {
        n *= 10;
        tenPower *= 10;
    }
    const Uint128 digits =
        DivideRounded(n, d, cut ? Rounding::TowardZero : Rounding::HalfAwayFromZero);
    if (up) {
        return {digits * tenPower, 1};
    }
    return {digits, tenPower};
}

std::string RateText(const Rate& rate) {
    // Up to nine decimals are enough for any rate tried here.
    const std::optional<Int128> units = ScaleRounded({static_cast<Int128>(rate.Num), 0}, 1,
                                                     rate.Den, 9, Rounding::HalfAwayFromZero);
    char text[MaxFormattedSize];
    std::string s(text, FormatAmount(units.value_or(0), 9, {}, text));
    while (s.back() == '0') {
        s.pop_back();
    }
    if (s.back() == '.') {
        s.pop_back();
    }
    return s;
}

struct Attempt {
    const ExactAmount& Amount;
    const ExactAmount& Given;
    bool Matches(const Conversion& c) const {
        const std::optional<Int128> result = Convert(Amount, c);
        return result && SameValue(Given, *result, c.TargetDecimals);
    }
};

} // namespace

bool SameValue(const ExactAmount& given, Int128 units, int decimals) {
    if (given.Scale > decimals) {
        return false; // trailing zero decimals are gone, so more decimals is another value
    }
    const std::optional<Uint128> scaled =
        CheckedMultiply(Magnitude(given.Units), PowerOfTen(decimals - given.Scale));
    return scaled && *scaled == Magnitude(units) && ((given.Units < 0) == (units < 0));
}

std::string LikelyCause(const ExactAmount& amount, const Conversion& legal,
                        const ExactAmount& given) {
    const Attempt attempt{amount, given};
    if (given.Scale > legal.TargetDecimals) {
        return "not rounded to the sub-unit";
    }

    // Half to even first: away from a half it gives the legal result, so it
    // matches only a half that went down, which cutting off would match too.
    Conversion c = legal;
    c.Mode = Rounding::HalfEven;
    if (attempt.Matches(c)) {
        return "a half rounded to even instead of away from zero";
    }
    c.Mode = Rounding::TowardZero;
    if (attempt.Matches(c)) {
        return "rounded down (cut off) instead of rounded half away from zero";
    }

    const bool between = !legal.FromEuro && !legal.ToEuro;
    if (between) {
        for (const int decimals : {3, 2}) {
            c = legal;
            c.EuroDecimals = decimals;
            // Rounding the euro value to three or more decimals is allowed: it
            // is a cause only when the check is made with the exact value.
            if (legal.EuroDecimals != decimals && attempt.Matches(c)) {
                return decimals == 3 ? "euro value rounded to 3 decimals between the currencies "
                                       "(allowed; check with --euro-decimals 3)"
                                     : "euro value rounded to cents between the currencies "
                                       "(fewer than the 3 decimals allowed)";
            }
        }
        // A bilateral rate of six figures instead of going through the euro.
        const Rate direct =
            ToFigures(legal.From.Den * legal.To.Num, legal.From.Num * legal.To.Den, 6, false);
        c = legal;
        c.From = {1, 1};
        c.To = direct;
        c.FromEuro = true;
        if (attempt.Matches(c)) {
            return "no triangulation: a direct rate of " + RateText(direct) +
                   " instead of going through the euro";
        }
    }

    // An inverse rate: euros per unit, rounded to six figures.
    const Rate& national = legal.FromEuro ? legal.To : legal.From;
    const Rate inverse = ToFigures(national.Den, national.Num, 6, false);
    const Rate inverted = {inverse.Den, inverse.Num};
    c = legal;
    (legal.FromEuro ? c.To : c.From) = inverted;
    if (attempt.Matches(c)) {
        return "inverse rate " + RateText(inverse) + " used instead of the fixed rate";
    }

    // The fixed rate cut to fewer figures, on either side.
    for (const int figures : {5, 4, 3}) {
        for (const bool cut : {false, true}) {
            for (const bool fromSide : {true, false}) {
                if ((fromSide && legal.FromEuro) || (!fromSide && legal.ToEuro)) {
                    continue;
                }
                c = legal;
                Rate& rate = fromSide ? c.From : c.To;
                rate = ToFigures(rate.Num, rate.Den, figures, cut);
                if (attempt.Matches(c)) {
                    return "rate " + std::string(cut ? "cut" : "rounded") + " to " +
                           std::to_string(figures) + " figures (" + RateText(rate) + ")";
                }
            }
        }
    }
    return {};
}

} // namespace tavimo::regulation
