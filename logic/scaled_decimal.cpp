#include "scaled_decimal.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

namespace {

using Limits = std::numeric_limits<long double>;

// A natural number in 32-bit limbs, least significant first, with only what the conversion
// needs.
class Natural {
public:
    explicit Natural(std::uint64_t value) {
        limbs_ = {static_cast<std::uint32_t>(value), static_cast<std::uint32_t>(value >> 32)};
        Trim();
    }

    void MultiplyBy(std::uint32_t factor) {
        std::uint64_t carry = 0;
        for (std::uint32_t& limb : limbs_) {
            const std::uint64_t product = std::uint64_t{limb} * factor + carry;
            limb = static_cast<std::uint32_t>(product);
            carry = product >> 32;
        }
        if (carry != 0) {
            limbs_.push_back(static_cast<std::uint32_t>(carry));
        }
    }

    void MultiplyByPowerOfFive(std::int64_t power) {
        constexpr std::uint32_t FiveToThe13 = 1220703125; // the largest power of 5 in 32 bits
        for (; power >= 13; power -= 13) {
            MultiplyBy(FiveToThe13);
        }
        for (; power > 0; --power) {
            MultiplyBy(5);
        }
    }

    void ShiftLeft(std::size_t bits) {
        const std::size_t whole = bits / 32;
        const unsigned part = bits % 32;
        if (part != 0) {
            std::uint32_t carry = 0;
            for (std::uint32_t& limb : limbs_) {
                const std::uint32_t next = limb >> (32 - part);
                limb = (limb << part) | carry;
                carry = next;
            }
            if (carry != 0) {
                limbs_.push_back(carry);
            }
        }
        limbs_.insert(limbs_.begin(), whole, 0);
        Trim();
    }

    void ShiftRightByOne() {
        for (std::size_t i = 0; i < limbs_.size(); ++i) {
            const std::uint32_t next = i + 1 < limbs_.size() ? limbs_[i + 1] : 0;
            limbs_[i] = (limbs_[i] >> 1) | (next << 31);
        }
        Trim();
    }

    // Requires other <= *this.
    void Subtract(const Natural& other) {
        std::int64_t borrow = 0;
        for (std::size_t i = 0; i < limbs_.size(); ++i) {
            std::int64_t difference =
                std::int64_t{limbs_[i]} - borrow - (i < other.limbs_.size() ? other.limbs_[i] : 0);
            borrow = difference < 0 ? 1 : 0;
            limbs_[i] = static_cast<std::uint32_t>(difference + (borrow << 32));
        }
        Trim();
    }

    int Compare(const Natural& other) const {
        if (limbs_.size() != other.limbs_.size()) {
            return limbs_.size() < other.limbs_.size() ? -1 : 1;
        }
        for (std::size_t i = limbs_.size(); i-- > 0;) {
            if (limbs_[i] != other.limbs_[i]) {
                return limbs_[i] < other.limbs_[i] ? -1 : 1;
            }
        }
        return 0;
    }

    std::int64_t BitLength() const {
        if (limbs_.empty()) {
            return 0;
        }
        std::int64_t length = static_cast<std::int64_t>(limbs_.size() - 1) * 32;
        for (std::uint32_t top = limbs_.back(); top != 0; top >>= 1) {
            ++length;
        }
        return length;
    }

    bool IsOdd() const { return !limbs_.empty() && (limbs_.front() & 1) != 0; }

    // Exact while the number fits the significand: every step adds bits below the ones held.
    long double ToLongDouble() const {
        long double value = 0;
        for (std::size_t i = limbs_.size(); i-- > 0;) {
            value = value * 4294967296.0L + limbs_[i];
        }
        return value;
    }

private:
    void Trim() {
        while (!limbs_.empty() && limbs_.back() == 0) {
            limbs_.pop_back();
        }
    }

    std::vector<std::uint32_t> limbs_;
};

// numerator / denominator, rounded to the nearest integer, ties to even; the quotient must fit
// the significand.
long double RoundedQuotient(Natural numerator, const Natural& denominator) {
    Natural quotient(0);
    long double value = 0;
    const std::int64_t steps = numerator.BitLength() - denominator.BitLength();
    if (steps >= 0) {
        Natural divisor = denominator;
        divisor.ShiftLeft(static_cast<std::size_t>(steps));
        for (std::int64_t bit = steps; bit >= 0; --bit) {
            value *= 2;
            if (numerator.Compare(divisor) >= 0) {
                numerator.Subtract(divisor);
                value += 1;
            }
            divisor.ShiftRightByOne();
        }
    }
    // numerator is now the remainder.
    numerator.ShiftLeft(1);
    const int half = numerator.Compare(denominator);
    if (half > 0 || (half == 0 && std::fmod(value, 2.0L) != 0)) {
        value += 1;
    }
    return value;
}

} // namespace

long double ScaledDecimal(std::uint64_t mantissa, std::int64_t exponent) {
    if (mantissa == 0) {
        return 0;
    }
    // 10^(max_exponent10 + 1) is past the largest value; below 10^lowest even the largest
    // mantissa stays under half the smallest subnormal, 2^(min_exponent - digits - 1).
    constexpr std::int64_t lowest =
        (Limits::min_exponent - Limits::digits) * 30103LL / 100000 - 2 - 20;
    if (exponent > Limits::max_exponent10) {
        return Limits::infinity();
    }
    if (exponent < lowest) {
        return 0;
    }

    // value = numerator / denominator × 2^exponent.
    Natural numerator(mantissa);
    Natural denominator(1);
    numerator.MultiplyByPowerOfFive(std::max<std::int64_t>(exponent, 0));
    denominator.MultiplyByPowerOfFive(std::max<std::int64_t>(-exponent, 0));

    // The power of two of the value's leading bit, then of the last bit the format keeps there.
    std::int64_t lead = numerator.BitLength() - denominator.BitLength();
    Natural scaled = lead >= 0 ? denominator : numerator;
    scaled.ShiftLeft(static_cast<std::size_t>(std::abs(lead)));
    if (lead >= 0 ? numerator.Compare(scaled) < 0 : scaled.Compare(denominator) < 0) {
        --lead;
    }
    lead += exponent;
    const std::int64_t last =
        std::max<std::int64_t>(lead - (Limits::digits - 1), Limits::min_exponent - Limits::digits);

    // value / 2^last, rounded to an integer, which the significand holds exactly.
    const std::int64_t shift = exponent - last;
    if (shift >= 0) {
        numerator.ShiftLeft(static_cast<std::size_t>(shift));
    } else {
        denominator.ShiftLeft(static_cast<std::size_t>(-shift));
    }
    return std::ldexp(RoundedQuotient(numerator, denominator), static_cast<int>(last));
}
