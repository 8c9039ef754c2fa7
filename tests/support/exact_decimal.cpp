/*
 * Provides decimal arithmetic on integers, used by the tests as an oracle free of floating-point
 * rounding. A number is a mantissa and a scale, the count of digits after the separator. Parsing
 * produces that pair, ExactQuotient divides two of them, and formatting turns the result into text
 * without trailing zeros. IsWellFormedNumberText works on text alone and is stricter than the
 * parser, which accepts "03,5" and "3,50".
 */
#include "exact_decimal.h"

#include <algorithm>
#include <cctype>

namespace {

// True for an empty view as well, so callers test for emptiness themselves where it matters.
bool AllDigits(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::uint64_t PowerOfTen(int exponent) {
    std::uint64_t power = 1;
    for (int i = 0; i < exponent; ++i) {
        power *= 10;
    }
    return power;
}

} // namespace

std::optional<ExactDecimal> ParseExactDecimal(std::string_view text, std::string_view separator) {
    std::string_view whole = text;
    std::string_view fraction;
    if (const auto at = text.find(separator); at != std::string_view::npos) {
        whole = text.substr(0, at);
        fraction = text.substr(at + separator.size());
        // A separator with nothing after it is rejected, whereas a text without any separator is a
        // valid whole number.
        if (fraction.empty()) {
            return std::nullopt;
        }
    }
    if (whole.empty() || !AllDigits(whole) || !AllDigits(fraction) ||
        whole.size() + fraction.size() > 18) {
        return std::nullopt;
    }
    ExactDecimal value;
    for (char c : std::string(whole) + std::string(fraction)) {
        value.mantissa = value.mantissa * 10 + static_cast<std::uint64_t>(c - '0');
    }
    value.scale = static_cast<int>(fraction.size());
    return value;
}

std::string FormatExactDecimal(ExactDecimal value, std::string_view separator) {
    // Drops trailing zeros, so 350 at scale 2 becomes 35 at scale 1. Zero loses its whole scale
    // and prints as "0".
    while (value.scale > 0 && value.mantissa % 10 == 0) {
        value.mantissa /= 10;
        --value.scale;
    }
    std::string digits = std::to_string(value.mantissa);
    const auto scale = static_cast<std::size_t>(value.scale);
    if (scale == 0) {
        return digits;
    }
    if (digits.size() <= scale) {
        // Pads so that one digit remains before the separator: 37 at scale 3 becomes "0037" and
        // then "0,037".
        digits.insert(0, scale - digits.size() + 1, '0');
    }
    return digits.substr(0, digits.size() - scale) + std::string(separator) +
           digits.substr(digits.size() - scale);
}

std::optional<ExactDecimal> ExactQuotient(ExactDecimal dividend, ExactDecimal divisor) {
    if (divisor.mantissa == 0) {
        return std::nullopt;
    }
    // a / 10^sa : b / 10^sb = (a * 10^sb) / (b * 10^sa)
    const std::uint64_t numerator = dividend.mantissa * PowerOfTen(divisor.scale);
    const std::uint64_t denominator = divisor.mantissa * PowerOfTen(dividend.scale);

    // Long division: 16,1 : 7 becomes 161 / 70, giving 2 with remainder 21, then 210 / 70 = 3, so
    // 23 at scale 1.
    ExactDecimal quotient{numerator / denominator, 0};
    std::uint64_t remainder = numerator % denominator;
    while (remainder != 0) {
        // Ends divisions that do not terminate: 1 : 3 stops after nineteen threes, where the
        // mantissa exceeds UINT64_MAX / 10.
        if (quotient.scale == 30 || quotient.mantissa > UINT64_MAX / 10) {
            return std::nullopt;
        }
        remainder *= 10;
        quotient.mantissa = quotient.mantissa * 10 + remainder / denominator;
        remainder %= denominator;
        ++quotient.scale;
    }
    return quotient;
}

bool IsWellFormedNumberText(std::string_view text, std::string_view separator) {
    std::string_view whole = text;
    std::string_view fraction;
    bool hasFraction = false;
    if (const auto at = text.find(separator); at != std::string_view::npos) {
        whole = text.substr(0, at);
        fraction = text.substr(at + separator.size());
        hasFraction = true;
    }
    // A leading zero is allowed only as the single digit "0". Signs fail the digit test, so
    // negative numbers are not well formed.
    if (whole.empty() || !AllDigits(whole) || (whole.size() > 1 && whole.front() == '0')) {
        return false;
    }
    if (hasFraction) {
        return !fraction.empty() && AllDigits(fraction) && fraction.back() != '0';
    }
    return true;
}
