/*
 * Checks grading on a sheet filled from scripted draws: an entry is right only as the exact text
 * of the quotient, the number of right rows decides the mark, and a sheet is graded once. The
 * fixture generates and starts a fresh run for each test, which then fills in entries, grades, and
 * reads back the sheet, the count and the recorded messages. The message callback also copies the
 * sheet, so that what happens before the message can be told from what happens after it.
 */
#include "grading.h"
#include "problem_generation.h"
#include "test_lifecycle.h"

#include "example_problems.h"
#include "scripted_random.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A running test over the worked examples: row 6 is 3,7 : 100 (0,037), row 7 is 7 : 2 (3,5)
// and row 10 is 86,55 : 17,31 (5).
class GradingTest : public testing::Test {
protected:
    // The comma must be the one Grade passes, because grading works from the texts written here.
    // The start time is the clock's epoch, so no real clock is read and the deadline is the same
    // in each run.
    void SetUp() override {
        ScriptedRandom random(ExampleDraws());
        GenerateProblems(run, random, 0, ",");
        StartTest(run, SteadyTime{});
    }

    // Records each message and the sheet as it stood at that moment; with several messages only
    // the last copy would remain, so tests check the number of messages as well.
    void Grade() {
        GradeTest(run, ",", [this](const std::string& message) {
            messages.push_back(message);
            sheetDuringMessage = run.sheet;
        });
    }

    // Fills the first `rows` rows only; the others keep an empty entry, which counts as wrong.
    // `rows` must not exceed ProblemCount, as the index is not checked.
    void EnterRightAnswers(std::size_t rows) {
        const auto examples = ExampleRows();
        for (std::size_t i = 0; i < rows; ++i) {
            run.sheet.rows[i].entry = examples[i].quotient;
        }
    }

    TestRun run;
    std::vector<std::string> messages;
    TestSheet sheetDuringMessage;
};

struct EntryCase {
    const char* name;
    std::size_t row; // 0-based
    const char* entry;
    bool right;
};

// GoogleTest finds this operator when it prints a parameter, so a failure shows the case's name
// instead of the bytes of the struct.
std::ostream& operator<<(std::ostream& out, const EntryCase& c) {
    return out << c.name;
}

// The wrong entries for 7 : 2 differ from 3,5 only in how they are written: 3,50 is the same
// number but not the same text, so it must fail.
const EntryCase EntryCases[] = {
    {"Exact", 6, "3,5", true},
    {"TrailingZero", 6, "3,50", false},
    {"PointSeparator", 6, "3.5", false},
    {"LeadingZero", 6, "03,5", false},
    {"PlusSign", 6, "+3,5", false},
    {"LeadingBlank", 6, " 3,5", false},
    {"TrailingBlank", 6, "3,5 ", false},
    {"Empty", 6, "", false},
    {"FractionWithLeadingZero", 5, "0,037", true},
    {"FractionWithoutWholePart", 5, ",037", false},
    {"WholeNumber", 9, "5", true},
    {"WholeNumberWithFraction", 9, "5,0", false},
};

class EntryTest : public GradingTest, public testing::WithParamInterface<EntryCase> {};

// The other nine rows stay empty and therefore wrong, so CorrectCount is 1 or 0 by this one row.
// The entry itself must come through grading unaltered.
TEST_P(EntryTest, IsRightOnlyIfItIsTheQuotientsText) {
    const EntryCase& c = GetParam();
    run.sheet.rows[c.row].entry = c.entry;
    Grade();
    const ProblemRow& row = run.sheet.rows[c.row];
    EXPECT_EQ(row.verdict, c.right ? "Верно!" : "Ошибка!");
    EXPECT_EQ(row.verdictColour, c.right ? TextColour::Green : TextColour::Red);
    EXPECT_EQ(run.CorrectCount, c.right ? 1 : 0);
    EXPECT_EQ(row.entry, c.entry);
}

// GoogleTest accepts only letters, digits and underscores in these names and needs them unique,
// which binds the `name` of every new case.
INSTANTIATE_TEST_SUITE_P(Grading, EntryTest, testing::ValuesIn(EntryCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct MarkCase {
    std::size_t rightAnswers;
    const char* message;
    const char* gradeLabel;
};

// Both sides of each boundary are here: 10, 9 and 8 right answers give 5, 4 and 3, while 7, 1 and
// 0 all give 2, the lowest mark.
const MarkCase MarkCases[] = {
    {10, "Ваша оценка 5", "Оценка  : 5"}, {9, "Ваша оценка 4", "Оценка  : 4"},
    {8, "Ваша оценка 3", "Оценка  : 3"},  {7, "Ваша оценка 2", "Оценка  : 2"},
    {1, "Ваша оценка 2", "Оценка  : 2"},  {0, "Ваша оценка 2", "Оценка  : 2"},
};

class MarkTest : public GradingTest, public testing::WithParamInterface<MarkCase> {};

// Right answers are filled in from the top, so row i is right exactly when i < rightAnswers; with
// 8, rows 9 and 10 must show the error verdict. The answer cell must hold the quotient in right
// and wrong rows alike.
TEST_P(MarkTest, CountsRightRowsAndShowsTheMark) {
    const MarkCase& c = GetParam();
    EnterRightAnswers(c.rightAnswers);
    Grade();

    EXPECT_EQ(run.CorrectCount, static_cast<std::int32_t>(c.rightAnswers));
    EXPECT_EQ(messages, std::vector<std::string>{c.message});
    EXPECT_EQ(run.sheet.gradeLabel, c.gradeLabel);
    const auto examples = ExampleRows();
    for (std::size_t i = 0; i < ProblemCount; ++i) {
        SCOPED_TRACE("row " + std::to_string(i + 1));
        const ProblemRow& row = run.sheet.rows[i];
        const bool right = i < c.rightAnswers;
        EXPECT_EQ(row.answer, examples[i].quotient);
        EXPECT_TRUE(row.answerVisible);
        EXPECT_TRUE(row.verdictVisible);
        EXPECT_EQ(row.verdict, right ? "Верно!" : "Ошибка!");
        EXPECT_EQ(row.verdictColour, right ? TextColour::Green : TextColour::Red);
    }
    EXPECT_FALSE(run.sheet.panelEnabled);
    EXPECT_FALSE(run.sheet.doneButtonVisible);
    EXPECT_TRUE(run.sheet.gradeLabelVisible);
    EXPECT_FALSE(run.sheet.timeLimitRunning);
}

INSTANTIATE_TEST_SUITE_P(Grading, MarkTest, testing::ValuesIn(MarkCases), [](const auto& info) {
    return std::to_string(info.param.rightAnswers) + "Right";
});

TEST_F(GradingTest, TheMessageSeesTheVerdictsAndTheGradeLabelWithoutTheDigit) {
    EnterRightAnswers(9);
    Grade();
    ASSERT_EQ(messages.size(), 1u);
    // Starting from the final sheet and taking back only the digit makes the comparison cover
    // every field: anything else changed after the message would make the two sheets differ.
    TestSheet expected = run.sheet;
    expected.gradeLabel = "Оценка  : ";
    EXPECT_EQ(sheetDuringMessage, expected);
    EXPECT_EQ(run.sheet.gradeLabel, "Оценка  : 4");
}

TEST_F(GradingTest, ASecondGradingChangesNothingAndShowsNoMessage) {
    EnterRightAnswers(10);
    Grade();
    const TestSheet graded = run.sheet;
    // Row 1 was right and now holds a wrong text, so a second pass that graded again would change
    // its verdict or the count of 10.
    run.sheet.rows[0].entry = "changed after grading";
    const TestSheet typedInto = run.sheet;

    Grade();
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(run.CorrectCount, 10);
    EXPECT_EQ(run.sheet, typedInto);
    EXPECT_EQ(run.sheet.gradeLabel, graded.gradeLabel);
}

// The sheet must count as graded before the message is shown, or a call arriving while the message
// is open would grade again. All entries are empty here, hence the mark 2.
TEST_F(GradingTest, GradingFromInsideTheMessageDoesNothing) {
    int nested = 0;
    GradeTest(run, ",", [&](const std::string&) {
        GradeTest(run, ",", [&](const std::string&) { ++nested; });
    });
    EXPECT_EQ(nested, 0);
    EXPECT_EQ(run.sheet.gradeLabel, "Оценка  : 2");
}

TEST_F(GradingTest, HostileEntriesAreWrongAndNothingThrows) {
    // Appending '\0' as a character keeps it in the string, where a constructor taking a plain
    // literal would stop at it. The last entry is an Arabic-Indic five: row 10's quotient is 5,
    // but the bytes differ, so it is wrong.
    const std::string hostile[ProblemCount] = {
        std::string(100'000, '7'),
        std::string("2,3") + '\0',
        "\t10,5",
        "173,1\r\n",
        std::string("\x1b[2J") + "1731,4",
        "\u2067"
        "1,731"
        "\u2069",
        "О,О37",
        std::string("\xff\xfe\x80", 3),
        std::string("3,4\xc3", 4),
        "٥",
    };
    for (std::size_t i = 0; i < ProblemCount; ++i) {
        run.sheet.rows[i].entry = hostile[i];
    }
    EXPECT_NO_THROW(Grade());
    EXPECT_EQ(run.CorrectCount, 0);
    for (std::size_t i = 0; i < ProblemCount; ++i) {
        EXPECT_EQ(run.sheet.rows[i].verdict, "Ошибка!") << "row " << i + 1;
        EXPECT_EQ(run.sheet.rows[i].entry, hostile[i]);
    }
    EXPECT_EQ(messages, std::vector<std::string>{"Ваша оценка 2"});
}

} // namespace
