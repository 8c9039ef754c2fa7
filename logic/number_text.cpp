#include "number_text.h"

#include <charconv>
#include <cmath>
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
    const auto result = std::to_chars(std::begin(buffer), std::end(buffer), value,
                                      std::chars_format::scientific, SignificantDigits - 1);
    std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));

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
    std::string normalized(text);
    if (!decimalSeparator.empty()) {
        if (const std::size_t at = normalized.find(decimalSeparator); at != std::string::npos) {
            normalized.replace(at, decimalSeparator.size(), ".");
        }
    }
    // The separator is the caller's: a '.' that is not it has no place in the text.
    const bool foreignPoint =
        decimalSeparator != "." && std::string_view(text).find('.') != std::string_view::npos;

    long double value = 0;
    const char* first = normalized.data();
    const char* last = first + normalized.size();
    const auto result = std::from_chars(first, last, value, std::chars_format::general);
    if (foreignPoint || normalized.empty() || result.ec != std::errc() || result.ptr != last) {
        ThrowNotANumber(text, "floating point");
    }
    return value;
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
