#include "number_text.h"

#include "scaled_decimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <system_error>

namespace {

// Fifteen significant digits: what a double shows faithfully, and enough to hide the binary
// inexactness of constants such as 0.1 and of the products built from them.
constexpr int SignificantDigits = 15;
constexpr int SmallestFixedExponent = -5;

struct RoundedDecimal {
    bool negative = false;
    std::string digits; // significant digits, no trailing zeros, never empty
    int exponent = 0;   // power of ten of the first digit
};

// The standard library's correctly rounded conversion does the rounding; this only reads its
// "d.dddde±x" output apart.
RoundedDecimal RoundToSignificantDigits(long double value) {
    char buffer[64];
#if defined(__cpp_lib_to_chars)
    const auto result = std::to_chars(std::begin(buffer), std::end(buffer), value,
                                      std::chars_format::scientific, SignificantDigits - 1);
    std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
#else
    // Standard libraries without the floating-point to_chars (libc++ before 14, as WebAssembly
    // builds use): printf's %e is correctly rounded too and writes the same "d.dddde±xx"; its
    // decimal point, which may be the C locale's, is skipped by position below.
    const int length = std::snprintf(buffer, sizeof buffer, "%.*Le", SignificantDigits - 1, value);
    std::string_view text(buffer, static_cast<std::size_t>(length));
#endif

    RoundedDecimal rounded;
    if (text.front() == '-') {
        rounded.negative = true;
        text.remove_prefix(1);
    }
    const std::size_t e = text.find('e');
    rounded.digits.push_back(text[0]);
    if (e > 1) {
        rounded.digits.append(text.substr(2, e - 2));
    }
    std::string_view exponent = text.substr(e + 1);
    if (exponent.front() == '+') {
        exponent.remove_prefix(1);
    }
    std::from_chars(exponent.data(), exponent.data() + exponent.size(), rounded.exponent);

    const std::size_t last = rounded.digits.find_last_not_of('0');
    rounded.digits.erase(last == std::string::npos ? 1 : last + 1);
    return rounded;
}

std::string FixedNotation(const RoundedDecimal& r, std::string_view separator) {
    std::string integerPart;
    std::string fraction;
    if (r.exponent < 0) {
        integerPart = "0";
        fraction = std::string(static_cast<std::size_t>(-r.exponent - 1), '0') + r.digits;
    } else {
        const auto integerDigits = static_cast<std::size_t>(r.exponent) + 1;
        integerPart = r.digits.substr(0, integerDigits);
        integerPart.resize(integerDigits, '0');
        if (r.digits.size() > integerDigits) {
            fraction = r.digits.substr(integerDigits);
        }
    }
    std::string text = r.negative ? "-" : "";
    text += integerPart;
    if (!fraction.empty()) {
        text += separator;
        text += fraction;
    }
    return text;
}

std::string ScientificNotation(const RoundedDecimal& r, std::string_view separator) {
    std::string text = r.negative ? "-" : "";
    text += r.digits.front();
    if (r.digits.size() > 1) {
        text += separator;
        text += r.digits.substr(1);
    }
    text += 'E';
    text += std::to_string(r.exponent);
    return text;
}

[[noreturn]] void ThrowNotANumber(std::string_view text, const char* kind) {
    throw std::invalid_argument("'" + std::string(text) + "' is not a valid " + kind + " value");
}

// A number text read apart: the value is mantissa × 10^exponent, or special is 'I' or 'N'.
struct DecimalText {
    bool negative = false;
    char special = 0;
    std::uint64_t mantissa = 0; // the significant digits, without leading or trailing zeros
    std::int64_t exponent = 0;
};

// Up to 19 digits make an integer below 2^64, which the 64-bit significand of the x87 extended
// format holds exactly; so do the powers of ten up to 10^27 (5^27 < 2^64).
constexpr int MaxMantissaDigits = 19;
constexpr int MaxExactPowerOfTen = 27;
// Far beyond the range of long double either way, and far from overflowing when the digits'
// shift, which a text's length bounds, is added.
constexpr std::int64_t MaxExponent = 100'000'000'000'000'000;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// [-]digits[separator digits][E[±]digits], with a digit on at least one side of the separator,
// or what FloatToStr writes for infinities and NaN. Nothing else: no blanks, no plus sign before
// the number, no other separator.
DecimalText ReadDecimal(std::string_view text, std::string_view separator) {
    DecimalText d;
    std::string_view rest = text;
    if (!rest.empty() && rest.front() == '-') {
        d.negative = true;
        rest.remove_prefix(1);
    }
    if (rest == "INF" || (!d.negative && rest == "NAN")) {
        d.special = rest.front();
        return d;
    }

    bool digitSeen = false;
    std::int64_t kept = 0;         // digits in the mantissa, counting held-back zeros
    std::int64_t pendingZeros = 0; // zeros after the last nonzero digit, not yet in the mantissa
    bool inFraction = false;
    auto readDigits = [&] {
        while (!rest.empty() && IsDigit(rest.front())) {
            const int digit = rest.front() - '0';
            rest.remove_prefix(1);
            digitSeen = true;
            if (inFraction) {
                --d.exponent;
            }
            if (digit == 0) {
                // Leading zeros carry no digit; trailing ones only scale.
                if (d.mantissa != 0) {
                    ++pendingZeros;
                }
                continue;
            }
            kept += pendingZeros + 1;
            // A 20th significant digit would need a second rounding, and the result would no
            // longer be the nearest value: such a text is refused, not read approximately.
            if (kept > MaxMantissaDigits) {
                ThrowNotANumber(text, "floating point");
            }
            for (; pendingZeros > 0; --pendingZeros) {
                d.mantissa *= 10;
            }
            d.mantissa = d.mantissa * 10 + static_cast<std::uint64_t>(digit);
        }
    };
    readDigits();
    if (!separator.empty() && rest.substr(0, separator.size()) == separator) {
        rest.remove_prefix(separator.size());
        inFraction = true;
        readDigits();
    }
    if (!digitSeen) {
        ThrowNotANumber(text, "floating point");
    }
    d.exponent += pendingZeros;

    if (!rest.empty() && (rest.front() == 'E' || rest.front() == 'e')) {
        rest.remove_prefix(1);
        bool negativeExponent = false;
        if (!rest.empty() && (rest.front() == '-' || rest.front() == '+')) {
            negativeExponent = rest.front() == '-';
            rest.remove_prefix(1);
        }
        if (rest.empty() || !IsDigit(rest.front())) {
            ThrowNotANumber(text, "floating point");
        }
        // Any number of digits: past MaxExponent the power stays there, so that a huge exponent
        // still reads as infinity or zero.
        std::int64_t power = 0;
        while (!rest.empty() && IsDigit(rest.front())) {
            power = std::min(power * 10 + (rest.front() - '0'), MaxExponent);
            rest.remove_prefix(1);
        }
        d.exponent += negativeExponent ? -power : power;
    }
    if (!rest.empty()) {
        ThrowNotANumber(text, "floating point");
    }
    return d;
}

long double PowerOfTen(int power) {
    long double result = 1;
    for (int i = 0; i < power; ++i) {
        result *= 10;
    }
    return result;
}

// mantissa × 10^exponent. Within ±27, where every number on the sheet lies, both factors are
// exact, so the one multiplication or division rounds once, to the nearest value; beyond that
// exact integer arithmetic decides.
long double Scaled(std::uint64_t mantissa, std::int64_t exponent) {
    if (exponent > MaxExactPowerOfTen || exponent < -MaxExactPowerOfTen) {
        return ScaledDecimal(mantissa, exponent);
    }
    const auto power = static_cast<int>(exponent);
    return power >= 0 ? static_cast<long double>(mantissa) * PowerOfTen(power)
                      : static_cast<long double>(mantissa) / PowerOfTen(-power);
}

} // namespace

std::string FloatToStr(long double value, std::string_view decimalSeparator) {
    if (std::isnan(value)) {
        return "NAN";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-INF" : "INF";
    }
    if (value == 0) {
        return "0";
    }
    const RoundedDecimal rounded = RoundToSignificantDigits(value);
    if (rounded.exponent < SmallestFixedExponent || rounded.exponent >= SignificantDigits) {
        return ScientificNotation(rounded, decimalSeparator);
    }
    return FixedNotation(rounded, decimalSeparator);
}

long double StrToFloat(std::string_view text, std::string_view decimalSeparator) {
    const DecimalText decimal = ReadDecimal(text, decimalSeparator);
    long double value = 0;
    if (decimal.special != 0) {
        value = decimal.special == 'I' ? std::numeric_limits<long double>::infinity()
                                       : std::numeric_limits<long double>::quiet_NaN();
    } else if (decimal.mantissa != 0) {
        value = Scaled(decimal.mantissa, decimal.exponent);
    }
    return decimal.negative ? -value : value;
}

std::string IntToStr(std::int32_t value) {
    return std::to_string(value);
}

std::int32_t StrToInt(std::string_view text) {
    std::int32_t value = 0;
    const char* last = text.data() + text.size();
    const auto result = std::from_chars(text.data(), last, value);
    if (text.empty() || result.ec != std::errc() || result.ptr != last) {
        ThrowNotANumber(text, "integer");
    }
    return value;
}
