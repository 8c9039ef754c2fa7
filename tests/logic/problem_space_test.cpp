// Every combination of every row's draws, checked against integer arithmetic.
#include "grading.h"
#include "number_text.h"
#include "problem_generation.h"
#include "spoken_numbers.h"

#include "exact_decimal.h"
#include "scripted_random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Values = std::vector<int>;

struct ExactProblem {
    ExactDecimal dividend;
    ExactDecimal divisor;
};

// A row's recipe as the oracle knows it: the moduli of its draws in order and the exact
// numbers the draws stand for.
struct Recipe {
    // Draw i takes the values 0 to moduli[i] - 1, and the product of the moduli is the number of
    // combinations.
    std::vector<int> moduli;
    std::function<ExactProblem(const Values&)> exact;
};

using U = std::uint64_t;

// Shifts a draw of 0 to 8 to a digit of 1 to 9, so a place filled this way is never zero.
U Digit(int draw) {
    return static_cast<U>(draw) + 1;
}
U Small(int draw) {
    return static_cast<U>(draw);
}

// u + t/10 + s + 1/100, in hundredths.
U HundredthOne(const Values& d) {
    return (Digit(d[0]) + Small(d[2])) * 100 + Digit(d[1]) * 10 + 1;
}

// The order is that of the rows on the sheet: the test indexes this list by row and strings the
// draws together in the same order. Adding, moving or removing a recipe shifts the draws of every
// later row and changes the total the test expects.
const std::vector<Recipe>& Recipes() {
    static const std::vector<Recipe> recipes = {
        {{8, 9},
         [](const Values& d) {
             // The quotient is chosen first and multiplied out, so the division comes out even.
             // Draws 0, 0 give 21 tenths times 2: 4.2 divided by 2 is 2.1.
             const U a = static_cast<U>(d[0]) + 2;
             return ExactProblem{{(static_cast<U>(d[1]) + 21) * a, 1}, {a, 0}};
         }},
        {{8, 9},
         [](const Values& d) {
             const U a = static_cast<U>(d[0]) + 2;
             return ExactProblem{{(static_cast<U>(d[1]) + 101) * a, 1}, {a, 0}};
         }},
        {{9, 9, 9},
         [](const Values& d) {
             return ExactProblem{{HundredthOne(d), 2}, {1, 1}};
         }},
        {{9, 9, 9, 9},
         [](const Values& d) {
             // Draws 8, 2, 8, 3 give 1731 * 10 + 4 = 17314 thousandths; 17.314 divided by 0.01 is
             // 1731.4.
             return ExactProblem{{HundredthOne(d) * 10 + Digit(d[3]), 3}, {1, 2}};
         }},
        {{9, 9, 9},
         [](const Values& d) {
             return ExactProblem{{HundredthOne(d), 2}, {10, 0}};
         }},
        {{9, 9},
         [](const Values& d) {
             return ExactProblem{{Digit(d[0]) * 10 + Digit(d[1]), 1}, {100, 0}};
         }},
        {{10},
         [](const Values& d) {
             // Odd numbers from 1 to 19, so halving always leaves a five after the separator.
             return ExactProblem{{static_cast<U>(d[0]) * 2 + 1, 0}, {2, 0}};
         }},
        {{9, 9, 9, 9},
         [](const Values& d) {
             // Tenths times tenths are hundredths, hence scale 2. Draws 0, 1, 2, 3 give 34 * 12 =
             // 408: 4.08 divided by 1.2 is 3.4.
             const U v = Digit(d[0]) * 10 + Digit(d[1]);
             return ExactProblem{{(Digit(d[2]) * 10 + Digit(d[3])) * v, 2}, {v, 1}};
         }},
        {{9, 9, 9, 9},
         [](const Values& d) {
             // The quotient has a zero in its tenths place. Draws 0, 1, 2, 3 give 304 * 12 = 3648
             // thousandths: 3.648 divided by 1.2 is 3.04.
             const U v = Digit(d[0]) * 10 + Digit(d[1]);
             return ExactProblem{{(Digit(d[2]) * 100 + Digit(d[3])) * v, 3}, {v, 1}};
         }},
        {{9, 9, 9, 8},
         [](const Values& d) {
             // The last draw is the quotient itself, 0 to 7, so the dividend can be zero, while
             // the divisor is at least 1.11. With v = 1731 and a draw of 5 the problem is 86.55
             // divided by 17.31.
             const U v = HundredthOne(d);
             return ExactProblem{{static_cast<U>(d[3]) * v, 2}, {v, 2}};
         }},
    };
    return recipes;
}

std::size_t CombinationCount(const Recipe& recipe) {
    std::size_t count = 1;
    for (int m : recipe.moduli) {
        count *= static_cast<std::size_t>(m);
    }
    return count;
}

// The index-th combination of a recipe's draws, first draw varying slowest.
Values Combination(const Recipe& recipe, std::size_t index) {
    Values values(recipe.moduli.size());
    // Reads the index as a number whose places have the moduli as bases, lowest place last. For
    // moduli 8 and 9, index 10 gives 10 % 9 = 1, then 10 / 9 = 1, so the draws are 1, 1.
    for (std::size_t i = recipe.moduli.size(); i-- > 0;) {
        const auto m = static_cast<std::size_t>(recipe.moduli[i]);
        values[i] = static_cast<int>(index % m);
        index /= m;
    }
    return values;
}

// Reads Russian number words back («шесть целых три десятых» is 63 tenths), checking their
// agreement too: «одна», «две» and the singulars «целая», «десятая» only where Russian has them,
// and in the accusative («одну», «целую», «десятую») only there. Nothing but words of numbers,
// separated by single blanks, is accepted.
std::optional<ExactDecimal> ReadNumberWords(const std::string& words, bool accusative) {
    // Built anew on each call because one key depends on the case: the form of «one» that belongs
    // to the other case is missing, so it is taken for a noun and refused.
    const std::map<std::string, U> values = {
        {"ноль", 0},          {"один", 1},          {accusative ? "одну" : "одна", 1},
        {"два", 2},           {"две", 2},           {"три", 3},
        {"четыре", 4},        {"пять", 5},          {"шесть", 6},
        {"семь", 7},          {"восемь", 8},        {"девять", 9},
        {"десять", 10},       {"одиннадцать", 11},  {"двенадцать", 12},
        {"тринадцать", 13},   {"четырнадцать", 14}, {"пятнадцать", 15},
        {"шестнадцать", 16},  {"семнадцать", 17},   {"восемнадцать", 18},
        {"девятнадцать", 19}, {"двадцать", 20},     {"тридцать", 30},
        {"сорок", 40},        {"пятьдесят", 50},    {"шестьдесят", 60},
        {"семьдесят", 70},    {"восемьдесят", 80},  {"девяносто", 90},
        {"сто", 100},         {"двести", 200},      {"триста", 300},
        {"четыреста", 400},   {"пятьсот", 500},     {"шестьсот", 600},
        {"семьсот", 700},     {"восемьсот", 800},   {"девятьсот", 900}};
    // Stem of the noun and the number of decimal places it stands for.
    static const std::map<std::string, int> fractions = {{"десят", 1}, {"сот", 2}, {"тысячн", 3}};
    // Russian takes the singular after 1, 21 or 101, but not after 11 or 111.
    const auto singular = [](U n) {
        return n % 10 == 1 && n % 100 != 11;
    };
    // Has to come before the stream, which skips blanks and would hide doubled ones or those at
    // the ends.
    if (words.empty() || words.front() == ' ' || words.back() == ' ' ||
        words.find("  ") != std::string::npos) {
        return std::nullopt;
    }
    std::istringstream in(words);
    std::string word;
    U number = 0;
    bool feminine = false;  // the last word was «одна» or «две»
    bool masculine = false; // … «один» or «два»
    std::optional<U> whole;
    while (in >> word) {
        if (const auto found = values.find(word); found != values.end()) {
            // The words of one number add up: «двадцать» and «один» make 21.
            number += found->second;
            feminine = word == "одна" || word == "одну" || word == "две";
            masculine = word == "один" || word == "два";
            continue;
        }
        const std::string singularEnding = accusative ? "ую" : "ая";
        const bool noun = word.ends_with(singularEnding) || word.ends_with("ых");
        // Both nouns are feminine, so «один» or «два» before them is wrong, and the ending must be
        // singular exactly when the number calls for it. An unknown word ends here as well.
        if (!noun || masculine || singular(number) != word.ends_with(singularEnding)) {
            return std::nullopt;
        }
        if (word == "цел" + singularEnding || word == "целых") {
            if (whole) {
                return std::nullopt;
            }
            whole = number;
        } else {
            // Both endings are two Cyrillic letters and equally long in UTF-8, so one length cuts
            // either of them off.
            const auto stem = fractions.find(word.substr(0, word.size() - singularEnding.size()));
            // The fraction needs a whole part before it and must end the text; the extraction
            // succeeds only if another word follows.
            if (!whole || stem == fractions.end() || in >> word) {
                return std::nullopt;
            }
            U scale = 1;
            for (int i = 0; i < stem->second; ++i) {
                scale *= 10;
            }
            // Ten tenths would carry into the whole part, so such a count is not a proper reading.
            if (number >= scale) {
                return std::nullopt;
            }
            return ExactDecimal{*whole * scale + number, stem->second};
        }
        // The count of the fraction starts afresh after the whole part. masculine needs no reset:
        // had it been true, the noun would have been refused above.
        number = 0;
        feminine = false;
    }
    // Reaching the end with a whole part means its fraction never came; a feminine last word means
    // its noun is absent. A whole number on its own must end in the masculine form where there is
    // one.
    if (whole || feminine) {
        return std::nullopt;
    }
    return ExactDecimal{number, 0};
}

// The fewest digits: 50 tenths is 5.
ExactDecimal Normalized(ExactDecimal value) {
    // A zero loses its whole scale, so zeros of different scales compare equal. At scale 0 the
    // loop stops, and 50 stays 50.
    while (value.scale > 0 && value.mantissa % 10 == 0) {
        value.mantissa /= 10;
        --value.scale;
    }
    return value;
}

// Words that could not be read match nothing. Normalizing both sides is needed because the recipes
// keep trailing zeros: 630 tenths must equal a spoken 63.
bool SameNumber(std::optional<ExactDecimal> a, ExactDecimal b) {
    return a && Normalized(*a).mantissa == Normalized(b).mantissa &&
           Normalized(*a).scale == Normalized(b).scale;
}

// What a screen reader is given for a problem: its number, then words, which speech servers
// pass on as they are (no digits, no punctuation), the divisor after «на» in the accusative.
bool SaysProblemInWords(const std::string& spoken, std::size_t row, ExactDecimal dividend,
                        ExactDecimal divisor) {
    const std::string prefix = std::to_string(row) + ". ";
    const std::string between = " разделить на ";
    const std::string suffix = " равно";
    if (!spoken.starts_with(prefix) || !spoken.ends_with(suffix)) {
        return false;
    }
    const std::string middle =
        spoken.substr(prefix.size(), spoken.size() - prefix.size() - suffix.size());
    // The blanks around «разделить на» belong to the separator, so neither part keeps one at its
    // edge, which ReadNumberWords would refuse.
    const std::size_t at = middle.find(between);
    if (at == std::string::npos) {
        return false;
    }
    return SameNumber(ReadNumberWords(middle.substr(0, at), false), dividend) &&
           SameNumber(ReadNumberWords(middle.substr(at + between.size()), true), divisor);
}

class ProblemSpaceTest : public testing::TestWithParam<const char*> {};

// Each row's draws are independent of the other rows', so sheet number i takes combination
// i mod (the row's count) in every row at once: the sheets together cover every combination of
// every row.
TEST_P(ProblemSpaceTest, EveryCombinationOfDrawsGivesExactWellFormedProblemsAndQuotients) {
    const std::string separator = GetParam();
    const auto& recipes = Recipes();
    std::size_t sheets = 0;
    std::size_t combinations = 0;
    for (const Recipe& recipe : recipes) {
        // The largest count, 6561, sets the number of sheets; rows with fewer combinations start
        // over, the one with ten about every tenth sheet.
        sheets = std::max(sheets, CombinationCount(recipe));
        combinations += CombinationCount(recipe);
    }
    // Guards the recipes themselves: a changed modulus or a lost row alters the sum before any
    // sheet is made.
    EXPECT_EQ(combinations, 27'208u);

    int failures = 0;
    // After ten failures no new sheet is started, though the current one is still checked to its
    // last row.
    for (std::size_t s = 0; s < sheets && failures < 10; ++s) {
        std::vector<Draw> script;
        std::vector<Values> draws;
        for (const Recipe& recipe : recipes) {
            draws.push_back(Combination(recipe, s % CombinationCount(recipe)));
            for (std::size_t i = 0; i < recipe.moduli.size(); ++i) {
                // Each draw is scripted with its modulus, row after row, in the order in which
                // generation is expected to ask.
                script.push_back({recipe.moduli[i], draws.back()[i]});
            }
        }
        TestRun run;
        ScriptedRandom random(script);
        GenerateProblems(run, random, 0, separator);
        // If generation used fewer or more draws than scripted, the rows would no longer match
        // their recipes, so the test stops here instead of reporting every row.
        ASSERT_EQ(random.Remaining(), 0u);
        ASSERT_EQ(random.Overdrawn(), 0);

        // Kept from before grading, so that the comparison below can tell whether grading altered
        // a dividend.
        TestSheet generated = run.sheet;
        GradeTest(run, separator, [](const std::string&) {});

        for (std::size_t r = 0; r < ProblemCount; ++r) {
            const ExactProblem exact = recipes[r].exact(draws[r]);
            const ProblemRow& row = run.sheet.rows[r];
            const std::string dividend = FormatExactDecimal(exact.dividend, separator);
            const std::string divisor = FormatExactDecimal(exact.divisor, separator);
            const auto quotient = ExactQuotient(exact.dividend, exact.divisor);
            // The order of the conditions matters: quotient is tested first because it is
            // dereferenced further on. The answer is checked against the integer division, and
            // each operand must also survive being read and written again.
            const bool right =
                quotient && row.dividend == dividend && row.divisor == divisor &&
                row.answer == FormatExactDecimal(*quotient, separator) &&
                IsWellFormedNumberText(row.answer, separator) &&
                IsWellFormedNumberText(row.dividend, separator) &&
                IsWellFormedNumberText(row.divisor, separator) &&
                FloatToStr(StrToFloat(row.dividend, separator), separator) == row.dividend &&
                FloatToStr(StrToFloat(row.divisor, separator), separator) == row.divisor &&
                generated.rows[r].dividend == row.dividend &&
                SaysProblemInWords(SpokenProblem(r + 1, row.dividend, row.divisor, separator),
                                   r + 1, exact.dividend, exact.divisor);
            if (!right) {
                ++failures;
                ADD_FAILURE() << "row " << r + 1 << ": " << row.dividend << " : " << row.divisor
                              << " = " << row.answer << ", expected " << dividend << " : "
                              << divisor << " = "
                              << (quotient ? FormatExactDecimal(*quotient, separator)
                                           : std::string("(no finite quotient)"))
                              << ", spoken as «"
                              << SpokenProblem(r + 1, row.dividend, row.divisor, separator) << "»";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Separators, ProblemSpaceTest, testing::Values(",", "."),
                         [](const auto& info) {
                             // A comma or point is not allowed in a test name, so each separator
                             // gets a word. Converting to std::string compares the text instead of
                             // the pointers.
                             return std::string(info.param) == "," ? "Comma" : "Point";
                         });

TEST(ExactDecimalOracle, DividesAndFormatsWithoutFloatingPoint) {
    // Dereferences without checking, so it is only for texts that parse and divisions that end.
    const auto q = [](const char* a, const char* b) {
        return FormatExactDecimal(
            *ExactQuotient(*ParseExactDecimal(a, ","), *ParseExactDecimal(b, ",")), ",");
    };
    EXPECT_EQ(q("16,1", "7"), "2,3");
    EXPECT_EQ(q("3,7", "100"), "0,037");
    EXPECT_EQ(q("17,314", "0,01"), "1731,4");
    EXPECT_EQ(q("86,55", "17,31"), "5");
    EXPECT_EQ(q("0", "17,31"), "0");
    // One third has no finite decimal form, so the division returns nothing instead of a rounded
    // value.
    EXPECT_FALSE(ExactQuotient(*ParseExactDecimal("1", ","), *ParseExactDecimal("3", ",")));
    EXPECT_TRUE(IsWellFormedNumberText("0,037", ","));
    // Well-formed means exactly one way to write a number: no needless zero at either end, no bare
    // separator, no sign. The minus is refused here, although StrToFloat reads negative numbers.
    for (const char* bad : {"", ",5", "03,5", "3,50", "3,", "+3", "3.5", "-1"}) {
        EXPECT_FALSE(IsWellFormedNumberText(bad, ",")) << bad;
    }
}

} // namespace
