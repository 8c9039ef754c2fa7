// Every combination of every row's draws, checked against integer arithmetic.
#include "grading.h"
#include "number_text.h"
#include "problem_generation.h"

#include "exact_decimal.h"
#include "scripted_random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using Values = std::vector<int>;

// Each number is a mantissa and a count of decimals, so {161, 1} stands for 16,1.
struct ExactProblem {
    ExactDecimal dividend;
    ExactDecimal divisor;
};

// A row's recipe as the oracle knows it: the moduli of its draws in order and the exact
// numbers the draws stand for.
struct Recipe {
    // The order must match the order in which generation draws, because the script is played back
    // in sequence.
    std::vector<int> moduli;
    // Expects one value per modulus, each from 0 to that modulus minus 1.
    std::function<ExactProblem(const Values&)> exact;
};

using U = std::uint64_t;

// Turns a draw of 0 to 8 into a digit of 1 to 9, so a digit made this way is never zero.
U Digit(int draw) {
    return static_cast<U>(draw) + 1;
}
// Keeps the draw as it is, so unlike Digit it can contribute zero.
U Small(int draw) {
    return static_cast<U>(draw);
}

// u + t/10 + s + 1/100, in hundredths.
U HundredthOne(const Values& d) {
    return (Digit(d[0]) + Small(d[2])) * 100 + Digit(d[1]) * 10 + 1;
}

// Recipes stand in sheet order, since the test pairs recipe r with row r. Each quotient is finite
// by construction: either the dividend is built as a multiple of the divisor, or the divisor is 2
// or a power of ten.
const std::vector<Recipe>& Recipes() {
    static const std::vector<Recipe> recipes = {
        {{8, 9},
         [](const Values& d) {
             const U a = static_cast<U>(d[0]) + 2;
             // Draws {5, 2} give a = 7 and 23 * 7 = 161 tenths, the problem 16,1 : 7 = 2,3.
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
             // The dividend is always odd, so the quotient always ends in a half: a draw of 3
             // gives 7 : 2 = 3,5.
             return ExactProblem{{static_cast<U>(d[0]) * 2 + 1, 0}, {2, 0}};
         }},
        {{9, 9, 9, 9},
         [](const Values& d) {
             const U v = Digit(d[0]) * 10 + Digit(d[1]);
             return ExactProblem{{(Digit(d[2]) * 10 + Digit(d[3])) * v, 2}, {v, 1}};
         }},
        {{9, 9, 9, 9},
         [](const Values& d) {
             const U v = Digit(d[0]) * 10 + Digit(d[1]);
             // Draws {4, 5, 2, 6} give v = 56 and 307 * 56 = 17192 thousandths, so 17,192 : 5,6 =
             // 3,07. The quotient always has a zero in its tenths place.
             return ExactProblem{{(Digit(d[2]) * 100 + Digit(d[3])) * v, 3}, {v, 1}};
         }},
        {{9, 9, 9, 8},
         [](const Values& d) {
             const U v = HundredthOne(d);
             // The factor is the raw draw, 0 to 7, so this is the one row whose dividend can be
             // zero.
             return ExactProblem{{static_cast<U>(d[3]) * v, 2}, {v, 2}};
         }},
    };
    return recipes;
}

// The product of the moduli: {8, 9} has 72 combinations and {9, 9, 9, 9} has 6561.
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
    // Reads the index as a mixed-radix number from its last digit. For {8, 9}, index 47 gives 47 %
    // 9 = 2, then 47 / 9 = 5, hence {5, 2}. Testing before decrementing lets the unsigned counter
    // handle position 0 and then stop.
    for (std::size_t i = recipe.moduli.size(); i-- > 0;) {
        const auto m = static_cast<std::size_t>(recipe.moduli[i]);
        values[i] = static_cast<int>(index % m);
        index /= m;
    }
    return values;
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
        // The largest recipe sets the number of sheets, 6561; rows with fewer combinations start
        // over and repeat.
        sheets = std::max(sheets, CombinationCount(recipe));
        combinations += CombinationCount(recipe);
    }
    // 72 + 72 + 729 + 6561 + 729 + 81 + 10 + 6561 + 6561 + 5832. A changed modulus in the table
    // would show up here.
    EXPECT_EQ(combinations, 27'208u);

    int failures = 0;
    // The limit is tested between sheets, so one sheet with several bad rows can still carry the
    // count past ten.
    for (std::size_t s = 0; s < sheets && failures < 10; ++s) {
        std::vector<Draw> script;
        std::vector<Values> draws;
        for (const Recipe& recipe : recipes) {
            draws.push_back(Combination(recipe, s % CombinationCount(recipe)));
            for (std::size_t i = 0; i < recipe.moduli.size(); ++i) {
                script.push_back({recipe.moduli[i], draws.back()[i]});
            }
        }
        TestRun run;
        ScriptedRandom random(script);
        GenerateProblems(run, random, 0, separator);
        // Stops the test at once: if the draws are out of step with the recipes, the comparisons
        // below mean nothing.
        ASSERT_EQ(random.Remaining(), 0u);
        ASSERT_EQ(random.Overdrawn(), 0);

        // Copied before grading, so that the last comparison below can show that grading left the
        // dividend alone.
        TestSheet generated = run.sheet;
        GradeTest(run, separator, [](const std::string&) {});

        for (std::size_t r = 0; r < ProblemCount; ++r) {
            const ExactProblem exact = recipes[r].exact(draws[r]);
            const ProblemRow& row = run.sheet.rows[r];
            const std::string dividend = FormatExactDecimal(exact.dividend, separator);
            const std::string divisor = FormatExactDecimal(exact.divisor, separator);
            const auto quotient = ExactQuotient(exact.dividend, exact.divisor);
            // The quotient is tested first because a later operand dereferences it. The FloatToStr
            // and StrToFloat round trips check that converting a shown number and writing it again
            // reproduces its text.
            const bool right =
                quotient && row.dividend == dividend && row.divisor == divisor &&
                row.answer == FormatExactDecimal(*quotient, separator) &&
                IsWellFormedNumberText(row.answer, separator) &&
                IsWellFormedNumberText(row.dividend, separator) &&
                IsWellFormedNumberText(row.divisor, separator) &&
                FloatToStr(StrToFloat(row.dividend, separator), separator) == row.dividend &&
                FloatToStr(StrToFloat(row.divisor, separator), separator) == row.divisor &&
                generated.rows[r].dividend == row.dividend;
            if (!right) {
                ++failures;
                ADD_FAILURE() << "row " << r + 1 << ": " << row.dividend << " : " << row.divisor
                              << " = " << row.answer << ", expected " << dividend << " : "
                              << divisor << " = "
                              << (quotient ? FormatExactDecimal(*quotient, separator)
                                           : std::string("(no finite quotient)"));
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Separators, ProblemSpaceTest, testing::Values(",", "."),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so the separators need words. Wrapping the parameter in
                             // std::string compares the text and not the pointers.
                             return std::string(info.param) == "," ? "Comma" : "Point";
                         });

TEST(ExactDecimalOracle, DividesAndFormatsWithoutFloatingPoint) {
    // Dereferences each optional unchecked, so it is only for texts that parse and pairs whose
    // quotient is finite.
    const auto q = [](const char* a, const char* b) {
        return FormatExactDecimal(
            *ExactQuotient(*ParseExactDecimal(a, ","), *ParseExactDecimal(b, ",")), ",");
    };
    EXPECT_EQ(q("16,1", "7"), "2,3");
    EXPECT_EQ(q("3,7", "100"), "0,037");
    EXPECT_EQ(q("17,314", "0,01"), "1731,4");
    EXPECT_EQ(q("86,55", "17,31"), "5");
    EXPECT_EQ(q("0", "17,31"), "0");
    // The division of 1 by 3 never reaches remainder 0, so the oracle gives up instead of
    // rounding.
    EXPECT_FALSE(ExactQuotient(*ParseExactDecimal("1", ","), *ParseExactDecimal("3", ",")));
    EXPECT_TRUE(IsWellFormedNumberText("0,037", ","));
    for (const char* bad : {"", ",5", "03,5", "3,50", "3,", "+3", "3.5", "-1"}) {
        EXPECT_FALSE(IsWellFormedNumberText(bad, ",")) << bad;
    }
}

} // namespace
