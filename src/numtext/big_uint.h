// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A fixed-capacity unsigned big integer, just enough for the exact
// comparisons of the decimal form: multiply by a small factor, by a power of
// five, shift left, compare. No heap; large enough for every finite extended
// value scaled by the powers of ten it can need (about 11,700 bits).

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace tavimo {

class BigUInt {
public:
    static constexpr std::size_t Capacity = 200; // 64-bit limbs

    explicit BigUInt(std::uint64_t value) {
        limbs_[0] = value;
        size_ = value != 0 ? 1 : 0;
    }

    void MultiplySmall(std::uint64_t factor) {
        __extension__ using U128 = unsigned __int128;
        std::uint64_t carry = 0;
        for (std::size_t i = 0; i < size_; ++i) {
            const U128 product = static_cast<U128>(limbs_[i]) * factor + carry;
            limbs_[i] = static_cast<std::uint64_t>(product);
            carry = static_cast<std::uint64_t>(product >> 64);
        }
        if (carry != 0 && size_ < Capacity) {
            limbs_[size_++] = carry;
        }
    }

    void MultiplyPow5(int exponent) {
        constexpr std::uint64_t pow5_27 = 7450580596923828125ULL; // 5^27 < 2^64
        for (; exponent >= 27; exponent -= 27) {
            MultiplySmall(pow5_27);
        }
        std::uint64_t rest = 1;
        for (; exponent > 0; --exponent) {
            rest *= 5;
        }
        MultiplySmall(rest);
    }

    void ShiftLeft(int bits) {
        if (size_ == 0 || bits <= 0) {
            return;
        }
        const std::size_t whole = static_cast<std::size_t>(bits) / 64;
        const unsigned part = static_cast<unsigned>(bits) % 64;
        std::size_t size = std::min(size_ + whole + 1, Capacity);
        for (std::size_t i = size; i-- > 0;) {
            std::uint64_t limb = 0;
            if (i >= whole) {
                const std::size_t from = i - whole;
                if (from < size_) {
                    limb = limbs_[from] << part;
                }
                if (part != 0 && from >= 1 && from - 1 < size_) {
                    limb |= limbs_[from - 1] >> (64 - part);
                }
            }
            limbs_[i] = limb;
        }
        while (size > 0 && limbs_[size - 1] == 0) {
            --size;
        }
        size_ = size;
    }

    friend int Compare(const BigUInt& a, const BigUInt& b) {
        if (a.size_ != b.size_) {
            return a.size_ < b.size_ ? -1 : 1;
        }
        for (std::size_t i = a.size_; i-- > 0;) {
            if (a.limbs_[i] != b.limbs_[i]) {
                return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
            }
        }
        return 0;
    }

private:
    std::array<std::uint64_t, Capacity> limbs_{};
    std::size_t size_ = 0;
};

} // namespace tavimo
