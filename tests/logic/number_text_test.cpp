/*
 * Checks the conversion of numbers to text and back, for long double and for 32-bit integers.
 * Tables drive most of it: FloatCases goes through both directions, LimitTexts and LongTexts only
 * through reading, and RejectedFloatTexts must throw. Beyond the tables, StrToFloat is compared
 * with strtold over a sweep of exponents and over random texts. Values read are compared for exact
 * equality, so a result one unit in the last place away fails.
 */
#include "number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <iomanip>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>

namespace {

// Moves value by that many representable steps, down for a negative count and up for a positive
// one; zero returns it unchanged. The step follows the size of the value, which a fixed offset
// would not.
long double UnitsInLastPlace(long double value, int units) {
    const long double towards = units < 0 ? -std::numeric_limits<long double>::infinity()
                                          : std::numeric_limits<long double>::infinity();
    for (int i = 0; i < std::abs(units); ++i) {
        value = std::nextafter(value, towards);
    }
    return value;
}

// Row 2 of a test: (4 + 101) tenths of 6, computed the way generation computes it.
long double TenPointFiveTimesSix() {
    // volatile makes the product be computed at run time instead of being folded into a constant,
    // so it carries the rounding of real arithmetic. The exact product is 63, and the text must be
    // 63 whatever error the last bits hold.
    volatile int tenths = 105;
    volatile int divisor = 6;
    return tenths * 0.1L * divisor;
}

// value and parsed differ wherever writing loses digits: 2/3 is written as 0,666666666666667 and
// reads back as that decimal, not as 2/3.
struct FloatCase {
    const char* name;
    long double value;
    const char* separator;
    const char* text;
    long double parsed; // what StrToFloat reads back from the text
};

std::ostream& operator<<(std::ostream& out, const FloatCase& c) {
    return out << c.name;
}

// Text carries at most fifteen significant digits, which is what hides an error of a few units in
// the last place: three steps below 2.3 still gives 2,3. Small and large values switch to an
// exponent: 0.00001 is written 0,00001, but 0.0000015 becomes 1,5E-6 and 1e20 becomes 1E20.
// Negative zero loses its sign.
const FloatCase FloatCases[] = {
    {"Ten", 10.0L, ",", "10", 10.0L},
    {"Two", 2.0L, ",", "2", 2.0L},
    {"OneTenth", 0.1L, ",", "0,1", 0.1L},
    {"OneHundredth", 0.01L, ",", "0,01", 0.01L},
    {"Hundred", 100.0L, ",", "100", 100.0L},
    {"NearlyWholeProduct", TenPointFiveTimesSix(), ",", "63", 63.0L},
    {"NearestToTwoPointThree", 2.3L, ",", "2,3", 2.3L},
    {"ThreeUlpsBelowTwoPointThree", UnitsInLastPlace(2.3L, -3), ",", "2,3", 2.3L},
    {"OneUlpBelowTwoPointThree", UnitsInLastPlace(2.3L, -1), ",", "2,3", 2.3L},
    {"OneUlpAboveTwoPointThree", UnitsInLastPlace(2.3L, 1), ",", "2,3", 2.3L},
    {"ThreeUlpsAboveTwoPointThree", UnitsInLastPlace(2.3L, 3), ",", "2,3", 2.3L},
    {"FractionBelowOne", 0.037L, ",", "0,037", 0.037L},
    {"Zero", 0.0L, ",", "0", 0.0L},
    {"NegativeZero", -0.0L, ",", "0", 0.0L},
    {"LargestQuotient", 17.314L / 0.01L, ",", "1731,4", 1731.4L},
    {"Negative", -2.5L, ",", "-2,5", -2.5L},
    {"FifteenSignificantDigits", 1234567.87654321L, ",", "1234567,87654321", 1234567.87654321L},
    {"RoundedToFifteenDigits", 2.0L / 3.0L, ",", "0,666666666666667", 0.666666666666667L},
    {"SmallestFixed", 0.00001L, ",", "0,00001", 0.00001L},
    {"BelowFixedRange", 0.0000015L, ",", "1,5E-6", 0.0000015L},
    {"AboveFixedRange", 1e20L, ",", "1E20", 1e20L},
    {"FifteenDigitInteger", 999999999999999.0L, ",", "999999999999999", 999999999999999.0L},
    {"FifteenDigitsBelowOne", 0.000123456789012345L, ",", "0,000123456789012345",
     0.000123456789012345L},
    {"LargestExactPowerOfTen", 1e27L, ",", "1E27", 1e27L},
    {"SmallestExactPowerOfTen", 1.5e-27L, ",", "1,5E-27", 1.5e-27L},
    {"PointTen", 10.0L, ".", "10", 10.0L},
    {"PointOneTenth", 0.1L, ".", "0.1", 0.1L},
    {"PointOneHundredth", 0.01L, ".", "0.01", 0.01L},
    {"PointNearlyWholeProduct", TenPointFiveTimesSix(), ".", "63", 63.0L},
    {"PointOneUlpAboveTwoPointThree", UnitsInLastPlace(2.3L, 1), ".", "2.3", 2.3L},
    {"PointFractionBelowOne", 0.037L, ".", "0.037", 0.037L},
    {"PointZero", 0.0L, ".", "0", 0.0L},
};

class FloatTextTest : public testing::TestWithParam<FloatCase> {};

TEST_P(FloatTextTest, FloatToStrWritesTheGeneralFormat) {
    const FloatCase& c = GetParam();
    EXPECT_EQ(FloatToStr(c.value, c.separator), c.text);
}

TEST_P(FloatTextTest, StrToFloatReadsTheTextBackToTheNearestValue) {
    const FloatCase& c = GetParam();
    EXPECT_EQ(StrToFloat(c.text, c.separator), c.parsed);
    // Reading and writing again must give the same text, even in the rows where the first writing
    // rounded the value.
    EXPECT_EQ(FloatToStr(StrToFloat(c.text, c.separator), c.separator), c.text);
}

INSTANTIATE_TEST_SUITE_P(NumberText, FloatTextTest, testing::ValuesIn(FloatCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Texts at the limits of what StrToFloat reads, which FloatToStr never writes.
struct ReadCase {
    const char* name;
    const char* text;
    long double value;
};

std::ostream& operator<<(std::ostream& out, const ReadCase& c) {
    return out << c.name;
}

// The limit of nineteen digits counts significant ones only, so zeros at either end may go beyond
// it: 12345678901234567890000 holds nineteen digits and four zeros. An exponent too large for a
// 32-bit integer is no error; it gives infinity with the sign of the number, or zero, and a zero
// mantissa stays zero whatever the exponent.
const ReadCase LimitTexts[] = {
    {"NineteenSignificantDigitsExactly", "1234567890123456789", 1234567890123456789.0L},
    {"NineteenDigitFractionToTheNearest", "0,1234567890123456789", 0.1234567890123456789L},
    {"TrailingZerosBeyondNineteenDigits", "1,00000000000000000000", 1.0L},
    {"IntegerZerosBeyondNineteenDigits", "12345678901234567890000", 12345678901234567890000.0L},
    {"LeadingZerosBeyondNineteenDigits", "0,0000000000000000000001", 1e-22L},
    {"PlusSignInExponent", "1E+5", 100000.0L},
    {"HugeExponent", "1E99999999999", std::numeric_limits<long double>::infinity()},
    {"HugeExponentNegativeNumber", "-1E99999999999", -std::numeric_limits<long double>::infinity()},
    {"HugeNegativeExponent", "1E-99999999999", 0.0L},
    {"ZeroWithHugeExponent", "0E99999999999", 0.0L},
};

class LimitTextTest : public testing::TestWithParam<ReadCase> {};

TEST_P(LimitTextTest, StrToFloatReadsTheNearestValue) {
    EXPECT_EQ(StrToFloat(GetParam().text, ","), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(NumberText, LimitTextTest, testing::ValuesIn(LimitTexts),
                         [](const auto& info) { return std::string(info.param.name); });

// Texts far longer than any the sheet holds: the zeros shift the digits, and the exponent must
// be read whole, however long the text, before the shift is added.
struct LongText {
    const char* name;
    // Builds the text when the test runs, so the table holds small functions instead of strings of
    // a million characters.
    std::function<std::string()> text;
    long double value;
};

std::ostream& operator<<(std::ostream& out, const LongText& c) {
    return out << c.name;
}

std::string Zeros(std::size_t count) {
    return std::string(count, '0');
}

// In the first row the digit 1 stands at decimal place 100001, so with the exponent 100002 the
// value is 10^1. In the second, 200000 zeros less 199999 leave 10^1 again. An exponent clipped
// before the shift of the zeros is added would give other values. The rows without an exponent run
// out of range through their zeros alone, to infinity or to 0.
const LongText LongTexts[] = {
    {"LeadingZerosBeyondTheExponentCap", [] { return "0," + Zeros(100000) + "1E100002"; }, 10.0L},
    {"TrailingZerosBeyondTheExponentCap", [] { return "1" + Zeros(200000) + "E-199999"; }, 10.0L},
    {"AMillionLeadingZeros", [] { return "-0," + Zeros(1000000) + "25E1000001"; }, -2.5L},
    {"AMillionTrailingZeros", [] { return "5" + Zeros(1000000) + "E-1000001"; }, 0.5L},
    {"ZerosOnBothSides",
     [] { return Zeros(100000) + "3" + Zeros(100000) + "," + Zeros(100000) + "E-99999"; }, 30.0L},
    {"IntegerPastTheRange", [] { return "1" + Zeros(5000); },
     std::numeric_limits<long double>::infinity()},
    {"FractionBelowTheSmallestSubnormal", [] { return "0," + Zeros(5000) + "1"; }, 0.0L},
    {"HugeExponentsCancelled", [] { return "0," + Zeros(300000) + "7E300001"; }, 7.0L},
};

class LongTextTest : public testing::TestWithParam<LongText> {};

TEST_P(LongTextTest, StrToFloatReadsTheNearestValue) {
    EXPECT_EQ(StrToFloat(GetParam().text(), ","), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(NumberText, LongTextTest, testing::ValuesIn(LongTexts),
                         [](const auto& info) { return std::string(info.param.name); });

// Past 10^±27 StrToFloat is compared with glibc's strtold, which rounds to the nearest long
// double too: at every power of ten from below the smallest subnormal to past the largest value,
// for mantissas at the edges, and for random 19-digit mantissas at random powers.
#if defined(__GLIBC__)
constexpr bool ComparableStrtold = true;
#else
// With any other C library the two comparison tests below skip themselves instead of failing.
constexpr bool ComparableStrtold = false;
#endif

// The text goes to both readers unchanged, so it must hold no separator: StrToFloat is told to
// expect a comma, which strtold would not read as one in the C locale.
void ExpectSameAsStrtold(const std::string& text) {
    const long double expected = std::strtold(text.c_str(), nullptr);
    const long double read = StrToFloat(text, ",");
    if (read != expected) {
        // The difference is divided by one step from the expected value towards the one read,
        // which turns it into a count of units in the last place.
        ADD_FAILURE() << std::setprecision(21) << text << " reads as " << read << ", "
                      << (read - expected) / (std::nextafter(expected, read) - expected)
                      << " units in the last place from the nearest value";
    }
}

TEST(NumberTextBeyondTheSheet, EveryPowerOfTenReadsAsTheNearestValue) {
    if (!ComparableStrtold) {
        GTEST_SKIP() << "no C library here is known to round strtold to the nearest";
    }
    // 9999999999999999999 is the largest number of nineteen digits and still fits an unsigned
    // 64-bit integer. The last entry adds a fraction, and with it the separator.
    const char* const mantissas[] = {"1", "9999999999999999999", "1234567890123456789",
                                     "7450580596923828125", "3,3"};
    for (const char* mantissa : mantissas) {
        // Both ends lie outside the range of an 80-bit long double, even after nineteen digits of
        // mantissa, so the sweep also crosses the change to zero and the change to infinity.
        for (int exponent = -5000; exponent <= 5000; ++exponent) {
            std::string text = std::string(mantissa) + "E" + std::to_string(exponent);
            const long double read = StrToFloat(text, ",");
            // Only after StrToFloat has read the comma is it turned into a point for strtold:
            // 3,3E-5000 becomes 3.3E-5000.
            for (char& c : text) {
                c = c == ',' ? '.' : c;
            }
            const long double expected = std::strtold(text.c_str(), nullptr);
            if (read != expected) {
                ADD_FAILURE() << std::setprecision(21) << text << " reads as " << read << ", not "
                              << expected;
            }
        }
    }
}

TEST(NumberTextBeyondTheSheet, RandomTextsReadAsTheNearestValue) {
    if (!ComparableStrtold) {
        GTEST_SKIP() << "no C library here is known to round strtold to the nearest";
    }
    // A fixed seed repeats the same texts on every run with the same library, so a failure can be
    // reproduced.
    std::mt19937_64 random(20261221);
    // The bounds are 10^18 and 10^19 - 1, so every mantissa has exactly nineteen digits. The upper
    // one is too large for a signed 64-bit integer.
    std::uniform_int_distribution<std::uint64_t> mantissa(1000000000000000000u,
                                                          9999999999999999999u);
    // Together with the nineteen digits, the values run from about 10^-4957 to 10^4954, a little
    // past both ends of the 80-bit range.
    std::uniform_int_distribution<int> exponent(-4975, 4935);
    for (int i = 0; i < 20000; ++i) {
        ExpectSameAsStrtold(std::to_string(mantissa(random)) + "E" +
                            std::to_string(exponent(random)));
    }
}

struct RejectedText {
    const char* name;
    const char* text;
    const char* separator;
};

// A plus sign is refused before the number, though LimitTexts accepts one in the exponent. Blanks
// are refused everywhere, and only the separator passed in counts: 3.5 fails under a comma and 3,5
// under a point. The texts of twenty digits end in 1; a zero there would not count as significant.
const RejectedText RejectedFloatTexts[] = {
    {"Empty", "", ","},
    {"OtherSeparator", "3.5", ","},
    {"CommaUnderPointSeparator", "3,5", "."},
    {"LeadingBlank", " 3,5", ","},
    {"TrailingBlank", "3,5 ", ","},
    {"PlusSign", "+3,5", ","},
    {"Letters", "abc", ","},
    {"TwoSeparators", "3,5,1", ","},
    {"SeparatorAlone", ",", ","},
    {"MinusAlone", "-", ","},
    {"TwoMinusSigns", "--1", ","},
    {"ExponentWithoutDigits", "1E", ","},
    {"ExponentWithoutMantissa", "E5", ","},
    {"BlankInExponent", "1E 5", ","},
    {"PlusThenMinusInExponent", "1E+-5", ","},
    {"DoubledMinusInExponent", "1E--5", ","},
    {"DoubledPlusInExponent", "1E++5", ","},
    // Beyond what the significand holds: read, they would be rounded twice.
    {"TwentySignificantDigits", "12345678901234567891", ","},
    {"TwentySignificantDigitsInFraction", "0,12345678901234567891", ","},
};

class RejectedFloatTextTest : public testing::TestWithParam<RejectedText> {};

TEST_P(RejectedFloatTextTest, StrToFloatThrows) {
    // The type matters: std::out_of_range is not derived from std::invalid_argument and would fail
    // the test.
    EXPECT_THROW(StrToFloat(GetParam().text, GetParam().separator), std::invalid_argument);
}

INSTANTIATE_TEST_SUITE_P(NumberText, RejectedFloatTextTest, testing::ValuesIn(RejectedFloatTexts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IntegerText, IntToStrWritesDigitsWithMinusForNegatives) {
    EXPECT_EQ(IntToStr(0), "0");
    EXPECT_EQ(IntToStr(7), "7");
    EXPECT_EQ(IntToStr(-5), "-5");
    // The smallest value has no positive counterpart in 32 bits, so negating it first and then
    // writing the digits would overflow.
    EXPECT_EQ(IntToStr(std::numeric_limits<std::int32_t>::min()), "-2147483648");
}

TEST(IntegerText, StrToIntReadsWhatIntToStrWrote) {
    for (std::int32_t n : {0, 2, 9, -5, std::numeric_limits<std::int32_t>::max(),
                           std::numeric_limits<std::int32_t>::min()}) {
        EXPECT_EQ(StrToInt(IntToStr(n)), n);
    }
}

TEST(IntegerText, StrToIntThrowsOnAnythingElse) {
    // 2147483648 is one more than the largest 32-bit value; it must be refused with the same
    // exception as malformed text, neither wrapped nor clamped.
    for (const char* text : {"", "x", "7 ", " 7", "7,0", "2147483648"}) {
        EXPECT_THROW(StrToInt(text), std::invalid_argument) << '"' << text << '"';
    }
}

} // namespace
