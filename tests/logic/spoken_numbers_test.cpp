/*
 * Checks how decimal numbers and whole division problems are put into Russian words. A table of
 * number, separator and expected words drives one parameterised test in the default case; separate
 * tests cover the accusative, the texts refused with std::invalid_argument and the complete spoken
 * line of a problem. That line brings both cases together: the dividend is said in the default
 * case and the divisor, after «на», in the accusative.
 */
#include "spoken_numbers.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

struct WordsCase {
    const char* number;
    const char* separator;
    const char* words;
};

// GoogleTest prints a failing parameter through this operator, so the report shows the number
// instead of the raw bytes of three pointers.
std::ostream& operator<<(std::ostream& out, const WordsCase& c) {
    return out << c.number;
}

class NumberInWordsTest : public testing::TestWithParam<WordsCase> {};

TEST_P(NumberInWordsTest, SaysTheNumberInWords) {
    EXPECT_EQ(NumberInWords(GetParam().number, GetParam().separator), GetParam().words);
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, NumberInWordsTest,
    testing::Values(
        // Whole numbers: masculine, as a count of nothing in particular.
        WordsCase{"0", ",", "ноль"}, WordsCase{"1", ",", "один"}, WordsCase{"2", ",", "два"},
        WordsCase{"10", ",", "десять"}, WordsCase{"11", ",", "одиннадцать"},
        WordsCase{"19", ",", "девятнадцать"}, WordsCase{"20", ",", "двадцать"},
        WordsCase{"21", ",", "двадцать один"}, WordsCase{"100", ",", "сто"},
        WordsCase{"101", ",", "сто один"}, WordsCase{"110", ",", "сто десять"},
        WordsCase{"999", ",", "девятьсот девяносто девять"}, WordsCase{"1000", ",", "одна тысяча"},
        WordsCase{"1731", ",", "одна тысяча семьсот тридцать один"},
        WordsCase{"2002", ",", "две тысячи два"}, WordsCase{"5000", ",", "пять тысяч"},
        WordsCase{"11000", ",", "одиннадцать тысяч"},
        WordsCase{"21000", ",", "двадцать одна тысяча"},
        WordsCase{"999999", ",", "девятьсот девяносто девять тысяч девятьсот девяносто девять"},
        // Decimals: the whole part and the numerator agree with «целая» and «десятая».
        WordsCase{"6,3", ",", "шесть целых три десятых"},
        WordsCase{"6.3", ".", "шесть целых три десятых"},
        WordsCase{"1,1", ",", "одна целая одна десятая"},
        WordsCase{"2,2", ",", "две целых две десятых"},
        WordsCase{"0,5", ",", "ноль целых пять десятых"},
        WordsCase{"11,11", ",", "одиннадцать целых одиннадцать сотых"},
        WordsCase{"21,21", ",", "двадцать одна целая двадцать одна сотая"},
        WordsCase{"63,437", ",", "шестьдесят три целых четыреста тридцать семь тысячных"},
        WordsCase{"0,037", ",", "ноль целых тридцать семь тысячных"},
        WordsCase{"0,01", ",", "ноль целых одна сотая"},
        WordsCase{"1731,4", ",", "одна тысяча семьсот тридцать одна целая четыре десятых"},
        WordsCase{"0,0001", ",", "ноль целых одна десятитысячная"},
        WordsCase{"0,00012", ",", "ноль целых двенадцать стотысячных"},
        WordsCase{"3,000002", ",", "три целых две миллионных"}));

// After «на»: the feminine singular words change, nothing else.
TEST(NumberInWordsTest, SaysTheAccusativeAfterNa) {
    const auto accusative = [](const char* number) {
        return NumberInWords(number, ",", NumberCase::Accusative);
    };
    EXPECT_EQ(accusative("1,1"), "одну целую одну десятую");
    EXPECT_EQ(accusative("21,21"), "двадцать одну целую двадцать одну сотую");
    EXPECT_EQ(accusative("2,2"), "две целых две десятых");
    EXPECT_EQ(accusative("0,01"), "ноль целых одну сотую");
    // The word for thousand is feminine itself and changes too, while «целых» stays as it is
    // because the whole part does not end in one.
    EXPECT_EQ(accusative("1000,5"), "одну тысячу целых пять десятых");
    // With no fraction the number is masculine, and its accusative is the same as the default
    // form.
    EXPECT_EQ(accusative("1"), "один");
    EXPECT_EQ(accusative("17,31"), "семнадцать целых тридцать одну сотую");
}

TEST(NumberInWordsTest, RefusesWhatIsNoNumberTextItCanSay) {
    // Each text breaks one rule: no digits, no whole part, no fraction, a sign, an exponent, the
    // wrong separator, a space, and a letter. 1000000 and 0,0000001 lie just past the limits,
    // since the table above still says 999999 and six decimal places.
    for (const char* bad :
         {"", ",5", "5,", "-1", "1e-05", "6.3", "1 000", "1000000", "0,0000001", "12a"}) {
        EXPECT_THROW(NumberInWords(bad, ","), std::invalid_argument) << bad;
    }
}

TEST(SpokenProblemTest, SaysTheRowNumberTheDivisionAndTheEqualsSign) {
    EXPECT_EQ(SpokenProblem(1, "6,3", "3", ","),
              "1. шесть целых три десятых разделить на три равно");
    // Here the last word shows the case: 31 hundredths after «на» end in «одну сотую», where the
    // default case would give «одна сотая».
    EXPECT_EQ(SpokenProblem(10, "86.55", "17.31", "."),
              "10. восемьдесят шесть целых пятьдесят пять сотых разделить на семнадцать целых "
              "тридцать одну сотую равно");
    EXPECT_EQ(SpokenProblem(8, "3,08", "1,4", ","),
              "8. три целых восемь сотых разделить на одну целую четыре десятых равно");
    // Operands that NumberInWords refuses do not make the problem fail: each is put into the line
    // as written, between the usual words.
    EXPECT_EQ(SpokenProblem(2, "1e-05", "1000000", ","), "2. 1e-05 разделить на 1000000 равно");
}

} // namespace
