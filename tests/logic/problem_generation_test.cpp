/*
 * Checks problem generation against scripted draws, so that the expected dividends and divisors
 * are known in advance. The fixture's Generate runs GenerateProblems on a new TestRun and copies
 * what the scripted source recorded into the fixture, because that source lives only for the call.
 * Tests therefore call Generate first and read the seeds and draw counts afterwards. The last test
 * needs no draws: it pins down what a default TestSheet holds before any generation.
 */
#include "problem_generation.h"

#include "example_problems.h"
#include "scripted_random.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr std::time_t Now = 1'766'000'000;

class ProblemGenerationTest : public testing::Test {
protected:
    TestRun Generate(int row10Factor, const char* separator = ",") {
        TestRun run;
        // A non-zero count beforehand makes the reset observable. With a zero here, the later
        // check for 0 could pass without any reset.
        run.CorrectCount = 7;
        ScriptedRandom random(ExampleDraws(row10Factor));
        GenerateProblems(run, random, Now, separator);
        remaining = random.Remaining();
        overdrawn = random.Overdrawn();
        seeds = random.Seeds();
        return run;
    }

    std::size_t remaining = 0;
    int overdrawn = 0;
    std::vector<std::uint32_t> seeds;
};

TEST_F(ProblemGenerationTest, KnownDrawsInTheirOrderGiveTheWorkedExamples) {
    const TestRun run = Generate(5);
    const auto examples = ExampleRows(5);
    for (std::size_t i = 0; i < ProblemCount; ++i) {
        SCOPED_TRACE("row " + std::to_string(i + 1));
        EXPECT_EQ(run.sheet.rows[i].dividend, examples[i].dividend);
        EXPECT_EQ(run.sheet.rows[i].divisor, examples[i].divisor);
    }
}

// Nothing left over and nothing overdrawn together make 29 an exact number of draws, not just a
// bound.
TEST_F(ProblemGenerationTest, SeedsOnceFromTheClockAndTakesExactlyTwentyNineDraws) {
    Generate(5);
    EXPECT_EQ(seeds, std::vector<std::uint32_t>{static_cast<std::uint32_t>(Now)});
    EXPECT_EQ(ExampleDraws(5).size(), 29u);
    EXPECT_EQ(remaining, 0u);
    EXPECT_EQ(overdrawn, 0);
}

// The tenth dividend is the factor times the divisor: 5 gives 5 * 17,31 = 86,55, while 0 must give
// a plain "0" without separator or decimals.
TEST_F(ProblemGenerationTest, RowTenWithFactorZeroShowsTheDividendZero) {
    const TestRun run = Generate(0);
    EXPECT_EQ(run.sheet.rows[9].dividend, "0");
    EXPECT_EQ(run.sheet.rows[9].divisor, "17,31");
}

TEST_F(ProblemGenerationTest, WritesTheCallersSeparator) {
    const TestRun run = Generate(5, ".");
    EXPECT_EQ(run.sheet.rows[0].dividend, "16.1");
    EXPECT_EQ(run.sheet.rows[3].dividend, "17.314");
    EXPECT_EQ(run.sheet.rows[3].divisor, "0.01");
    EXPECT_EQ(run.sheet.rows[8].dividend, "17.192");
}

TEST_F(ProblemGenerationTest, ResetsTheCountAndLeavesEntriesAndAnswersAlone) {
    const TestRun run = Generate(5);
    // The answers are compared with a default sheet because generation must leave them as they
    // were; only grading fills them in.
    const TestSheet fresh;
    EXPECT_EQ(run.CorrectCount, 0);
    for (std::size_t i = 0; i < ProblemCount; ++i) {
        const ProblemRow& row = run.sheet.rows[i];
        EXPECT_EQ(row.entry, "");
        EXPECT_EQ(row.answer, fresh.rows[i].answer);
        EXPECT_FALSE(row.answerVisible);
        EXPECT_EQ(row.verdict, "ВЕРНО!");
        EXPECT_FALSE(row.verdictVisible);
        // Each placeholder of a fresh sheet contains "LB", so finding none shows that both cells
        // were overwritten.
        EXPECT_EQ(row.dividend.find("LB"), std::string::npos);
        EXPECT_EQ(row.divisor.find("LB"), std::string::npos);
    }
}

TEST(FreshTestSheet, ShowsTheLayoutsPlaceholdersAndNothingElse) {
    struct Expected {
        const char* dividend;
        const char* divisor;
        const char* answer;
    };
    const Expected expected[ProblemCount] = {
        {"LB8", "LB10", "LB12"},  {"LB15", "LB17", "LB20"}, {"LB22", "LB23", "LB27"},
        {"LB29", "LB31", "LB34"}, {"LB36", "LB38", "LB41"}, {"LB43", "LB45", "LB48"},
        {"LB50", "LB52", "LB55"}, {"LB57", "LB59", "LB62"}, {"LB64", "LB66", "LB69"},
        {"LB71", "LB73", "LB76"},
    };
    const TestSheet sheet;
    for (std::size_t i = 0; i < ProblemCount; ++i) {
        SCOPED_TRACE("row " + std::to_string(i + 1));
        const ProblemRow& row = sheet.rows[i];
        EXPECT_EQ(row.dividend, expected[i].dividend);
        EXPECT_EQ(row.divisor, expected[i].divisor);
        EXPECT_EQ(row.answer, expected[i].answer);
        EXPECT_EQ(row.entry, "");
        EXPECT_EQ(row.verdict, "ВЕРНО!");
        EXPECT_EQ(row.verdictColour, TextColour::Green);
        EXPECT_FALSE(row.verdictVisible);
        EXPECT_FALSE(row.answerVisible);
    }
    EXPECT_EQ(sheet.gradeLabel, "Оценка  : ");
}

} // namespace
