#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Conversions between numbers and the texts on the sheet. A pupil's answer is right only if it
// is the same text as the correct quotient, so these rules decide what a right answer looks like.
// The decimal separator is the caller's (the user's locale's); these functions never consult the
// process's C locale.

// General format with at most 15 significant digits: fixed notation without trailing zeros,
// no thousands separators, no plus sign; scientific only below 0.00001 or above 15 integer digits.
std::string FloatToStr(long double value, std::string_view decimalSeparator);

// The nearest long double (ties to even) to a text in FloatToStr's form, of any length. Read
// digit by digit rather than through the C++ library, whose long double parsing is only
// double-precise on some platforms. At most 19 significant digits (leading and trailing zeros
// aside, however many), which the 64-bit significand holds exactly; an exponent of any size,
// one past the range of long double reading as infinity or zero. Throws std::invalid_argument
// for any other text, more significant digits among them; the program only parses texts it
// wrote.
long double StrToFloat(std::string_view text, std::string_view decimalSeparator);

std::string IntToStr(std::int32_t value);

// Throws std::invalid_argument unless the whole text is a decimal 32-bit integer.
std::int32_t StrToInt(std::string_view text);
