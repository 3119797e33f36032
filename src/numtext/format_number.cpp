// SPDX-License-Identifier: GPL-3.0-or-later
#include "numtext/decimal_char.h"
#include "numtext/decimal_form.h"
#include "numtext/extended_bits.h"
#include "numtext/number_text.h"

#include <algorithm>
#include <cstring>

namespace tavimo {

namespace {

// Infinities and NaNs never come out of the converter's checked arithmetic;
// should one reach a formatter it is named rather than misprinted.
std::size_t WriteNonFinite(char* out, Extended value) {
    const ExtendedBits bits = DecomposeExtended(value);
    if ((bits.significand << 1) != 0) {
        std::memcpy(out, "NAN", 3);
        return 3;
    }
    std::size_t length = 0;
    if (bits.negative) {
        out[length++] = '-';
    }
    std::memcpy(out + length, "INF", 3);
    return length + 3;
}

bool IsFinite(Extended value) {
    return DecomposeExtended(value).biased_exponent != ExtendedMaxBiased;
}

std::size_t WriteInteger(char* out, int value) {
    std::size_t length = 0;
    unsigned magnitude = static_cast<unsigned>(value);
    if (value < 0) {
        out[length++] = '-';
        magnitude = 0u - magnitude;
    }
    char reversed[12];
    std::size_t count = 0;
    do {
        reversed[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    while (count > 0) {
        out[length++] = reversed[--count];
    }
    return length;
}

// d1, the separator and d2..dk when k > 1, "E" and E - 1.
std::size_t WriteExponentNotation(char* out, const DecimalForm& form) {
    std::size_t length = 0;
    if (form.negative) {
        out[length++] = '-';
    }
    out[length++] = form.count > 0 ? form.digits[0] : '0';
    if (form.count > 1) {
        out[length++] = DecimalChar;
        const auto rest = static_cast<std::size_t>(form.count - 1);
        std::memcpy(out + length, form.digits + 1, rest);
        length += rest;
    }
    out[length++] = 'E';
    return length + WriteInteger(out + length, form.exponent - 1);
}

} // namespace

std::size_t WriteFixed(char* out, Extended value, int precision, int decimals) {
    if (!IsFinite(value)) {
        return WriteNonFinite(out, value);
    }
    const int limit = std::clamp(precision, 2, 18);
    const int written_decimals = std::min(decimals, 18);
    const DecimalForm form = MakeDecimalForm(value, limit, decimals);
    if (form.exponent > limit) {
        return WriteExponentNotation(out, form);
    }
    std::size_t length = 0;
    if (form.negative) {
        out[length++] = '-';
    }
    const int e = form.exponent;
    int used = 0; // digits of the form already written
    if (e <= 0) {
        out[length++] = '0';
    } else {
        used = std::min(e, form.count);
        std::memcpy(out + length, form.digits, static_cast<std::size_t>(used));
        std::memset(out + length + used, '0', static_cast<std::size_t>(e - used));
        length += static_cast<std::size_t>(e);
    }
    if (written_decimals > 0) {
        out[length++] = DecimalChar;
        char* decimals_start = out + length;
        int filled = 0;
        if (e < 0) {
            filled = std::min(-e, written_decimals);
            std::memset(decimals_start, '0', static_cast<std::size_t>(filled));
        }
        const int rest = std::min(form.count - used, written_decimals - filled);
        if (rest > 0) {
            std::memcpy(decimals_start + filled, form.digits + used,
                        static_cast<std::size_t>(rest));
            filled += rest;
        }
        std::memset(decimals_start + filled, '0',
                    static_cast<std::size_t>(written_decimals - filled));
        length += static_cast<std::size_t>(written_decimals);
    }
    return length;
}

std::size_t WriteGeneral(char* out, Extended value) {
    if (!IsFinite(value)) {
        return WriteNonFinite(out, value);
    }
    // No limit from decimals: the 15 significant digits always apply.
    constexpr std::int64_t unlimited = 100000;
    const DecimalForm form = MakeDecimalForm(value, 15, unlimited);
    const int e = form.exponent;
    if (e > 15 || e < -3) {
        return WriteExponentNotation(out, form);
    }
    std::size_t length = 0;
    if (form.negative) {
        out[length++] = '-';
    }
    if (e <= 0) {
        out[length++] = '0';
        if (form.count > 0) {
            out[length++] = DecimalChar;
            std::memset(out + length, '0', static_cast<std::size_t>(-e));
            length += static_cast<std::size_t>(-e);
            std::memcpy(out + length, form.digits, static_cast<std::size_t>(form.count));
            length += static_cast<std::size_t>(form.count);
        }
        return length;
    }
    const int used = std::min(e, form.count);
    std::memcpy(out + length, form.digits, static_cast<std::size_t>(used));
    std::memset(out + length + used, '0', static_cast<std::size_t>(e - used));
    length += static_cast<std::size_t>(e);
    if (form.count > e) {
        out[length++] = DecimalChar;
        const auto rest = static_cast<std::size_t>(form.count - e);
        std::memcpy(out + length, form.digits + e, rest);
        length += rest;
    }
    return length;
}

std::string FormatFixed(Extended value, int precision, int decimals) {
    char buffer[MaxNumberTextLength];
    return std::string(buffer, WriteFixed(buffer, value, precision, decimals));
}

std::string FormatGeneral(Extended value) {
    char buffer[MaxNumberTextLength];
    return std::string(buffer, WriteGeneral(buffer, value));
}

} // namespace tavimo
