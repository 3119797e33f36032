// SPDX-License-Identifier: GPL-3.0-or-later
#include "numtext/decimal_char.h"
#include "numtext/errors.h"
#include "numtext/fp_barrier.h"
#include "numtext/number_text.h"
#include "numtext/pow10_tables.h"

#include <cfenv>
#include <cstdint>
#include <string>

// ParseReal reads a text in four stages: its shape (Scan), the mantissa M
// built digit by digit, M scaled by 10^K in at most three rounded steps (K is
// the exponent less the number of decimals), and the range check. The value
// is defined by that sequence of roundings, not by the decimal value rounded
// once: every text must keep giving the value it always gave, bit for bit,
// because rates are stored as the texts FormatGeneral writes and must read
// back to the same Real48.

namespace tavimo {

namespace {

[[noreturn]] void ThrowNotFloat(std::string_view text) {
    std::string message;
    message.reserve(text.size() + 40);
    message += '\'';
    message += text;
    message += "' is not a valid floating point value";
    throw ConversionError(std::move(message));
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The floating-point environment of the caller, put back on every way out.
// Inside, every exception is masked and the flags start clear, so that the
// flags tell what happened here and nothing can trap.
class HeldEnvironment {
public:
    HeldEnvironment() { std::feholdexcept(&saved_); }
    ~HeldEnvironment() { std::fesetenv(&saved_); }
    HeldEnvironment(const HeldEnvironment&) = delete;
    HeldEnvironment& operator=(const HeldEnvironment&) = delete;

private:
    std::fenv_t saved_;
};

struct ScannedReal {
    bool valid = false;
    bool negative = false;
    // The mantissa digits in order, with the separator (if any) among them.
    std::size_t mantissa_begin = 0;
    std::size_t mantissa_end = 0;
    std::int64_t fraction_digits = 0;
    std::int64_t exponent = 0;
    // The first 19 significant digits as an integer, and where the digits
    // that did not fit begin.
    std::uint64_t leading = 0;
    std::size_t rest_begin = 0;
};

// Reads a run of mantissa digits from text[i]. The first 19 significant
// digits of the mantissa go into `leading` (below 10^19, so exact in 64 bits
// and in extended); `rest` is where the digits that did not fit begin.
struct DigitGatherer {
    std::uint64_t leading = 0;
    int significant = 0;
    std::size_t rest = 0;

    std::size_t Run(std::string_view text, std::size_t i) {
        const std::size_t size = text.size();
        for (; i < size && significant < 19; ++i) {
            const unsigned digit = static_cast<unsigned char>(text[i]) - unsigned{'0'};
            if (digit > 9) {
                return i;
            }
            leading = leading * 10 + digit;
            significant += leading != 0 ? 1 : 0;
            rest = i + 1;
        }
        while (i < size && IsDigit(text[i])) {
            ++i;
        }
        return i;
    }
};

// The shape of the text: spaces, an optional sign, digits with at most one
// separator (at least one digit or the separator), an optional exponent ("E"
// or "e", an optional sign, digits; "1E" is 1), spaces. Nothing else.
ScannedReal Scan(std::string_view text, char separator) {
    ScannedReal scan;
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size && text[i] == ' ') {
        ++i;
    }
    if (i < size && (text[i] == '+' || text[i] == '-')) {
        scan.negative = text[i] == '-';
        ++i;
    }
    scan.mantissa_begin = i;
    DigitGatherer gatherer;
    gatherer.rest = i;
    i = gatherer.Run(text, i);
    if (i < size && text[i] == separator) {
        ++i;
        const std::size_t first = i;
        i = gatherer.Run(text, i);
        scan.fraction_digits = static_cast<std::int64_t>(i - first);
    }
    scan.mantissa_end = i;
    scan.leading = gatherer.leading;
    scan.rest_begin = gatherer.rest;
    if (i == scan.mantissa_begin) {
        return scan;
    }
    if (i < size && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        bool exponent_negative = false;
        if (i < size && (text[i] == '+' || text[i] == '-')) {
            exponent_negative = text[i] == '-';
            ++i;
        }
        // Reading stops right after the digit that brings the exponent to 500
        // or more; a digit after that makes the text invalid below.
        std::int64_t exponent = 0;
        while (i < size && IsDigit(text[i]) && exponent < 500) {
            exponent = exponent * 10 + (text[i] - '0');
            ++i;
        }
        scan.exponent = exponent_negative ? -exponent : exponent;
    }
    while (i < size && text[i] == ' ') {
        ++i;
    }
    scan.valid = i == size;
    return scan;
}

} // namespace

Extended ParseReal(std::string_view text) {
    const char separator = DecimalChar;
    const ScannedReal scan = Scan(text, separator);
    if (!scan.valid) {
        ThrowNotFloat(text);
    }

    // The mantissa: M = M * 10 + digit, each step rounded to nearest extended. While
    // M stays below 10^19 every step is exact, so the scan gathers the first
    // 19 significant digits in an integer, which gives the same value.
    const std::size_t i = scan.rest_begin;
    const std::uint64_t exact = scan.leading;
    const std::int64_t k = scan.exponent - scan.fraction_digits;

    // The common case: M < 10^19 and |K| < 32, one rounded operation by
    // T(|K|). The result lies between 10^-31 and 10^50 (or is zero), so no
    // floating-point error can arise and the environment need not be held.
    const bool all_gathered =
        i == scan.mantissa_end || (i + 1 == scan.mantissa_end && text[i] == separator);
    if (all_gathered && k > -32 && k < 32) {
        Extended m = static_cast<Extended>(exact);
        m = k >= 0 ? m * pow10::T0[k] : m / pow10::T0[-k];
        return scan.negative ? -m : m;
    }

    HeldEnvironment held;
    Extended m = static_cast<Extended>(exact);
    for (std::size_t j = i; j < scan.mantissa_end; ++j) {
        const char c = text[j];
        if (c == separator) {
            continue;
        }
        m = fp::OptBarrier(m) * 10.0L;
        m = m + static_cast<Extended>(c - '0');
    }

    // Scaling: by 10^K in at most three rounded steps, with the powers of the
    // tables for K mod 32, (K / 32) mod 16 and K / 512.
    if (k <= -5120) {
        m = 0.0L;
    } else if (k != 0) {
        const std::int64_t magnitude = k < 0 ? -k : k;
        const Extended low = pow10::T0[magnitude % 32];
        const Extended mid = pow10::T32[(magnitude / 32) % 16];
        const Extended high = pow10::T512[magnitude / 512];
        m = fp::OptBarrier(m);
        if (k > 0) {
            m = m * low;
            if (magnitude / 32 % 16 != 0) {
                m = fp::OptBarrier(m) * mid;
            }
            if (magnitude / 512 != 0) {
                m = fp::OptBarrier(m) * high;
            }
        } else {
            m = m / low;
            if (magnitude / 32 % 16 != 0) {
                m = fp::OptBarrier(m) / mid;
            }
            if (magnitude / 512 != 0) {
                m = fp::OptBarrier(m) / high;
            }
        }
    }
    fp::ForceEval(m);
    // The range: leaving the extended range makes the text invalid; a result
    // below the normal range is taken as it comes out.
    if (std::fetestexcept(FE_OVERFLOW | FE_INVALID) != 0) {
        ThrowNotFloat(text);
    }
    return scan.negative ? -m : m;
}

} // namespace tavimo
