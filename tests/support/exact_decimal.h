#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Decimal numbers in integer arithmetic, as an oracle for the floating-point logic:
// value = mantissa / 10^scale.
struct ExactDecimal {
    std::uint64_t mantissa = 0;
    int scale = 0;
};

// Reads "digits[,digits]" with the given separator; nothing else is accepted.
std::optional<ExactDecimal> ParseExactDecimal(std::string_view text, std::string_view separator);

// Writes the value with the fewest digits: no trailing zeros, no separator for whole numbers.
std::string FormatExactDecimal(ExactDecimal value, std::string_view separator);

// The exact quotient, or nothing if it does not terminate within 30 decimals.
std::optional<ExactDecimal> ExactQuotient(ExactDecimal dividend, ExactDecimal divisor);

// A number text as the sheet must show it: no sign, no leading zeros, and a fraction only
// if it has a non-zero last digit.
bool IsWellFormedNumberText(std::string_view text, std::string_view separator);
