/*
 * Takes a test run from generated problems through the start to grading, and checks what the sheet
 * shows and whether the time limit counts as reached at each stage. A shared fixture generates the
 * same scripted problems before each test, and an action count in the tables says how far a case
 * goes. Times are passed in as offsets from one fixed start, so no test waits for a clock. Other
 * tests repeat a start or a grading out of turn and compare the run with a copy taken before.
 */
#include "grading.h"
#include "problem_generation.h"
#include "test_lifecycle.h"

#include "example_problems.h"
#include "scripted_random.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::chrono_literals;

// Lies away from the clock's epoch, so that a time left at its default value cannot pass for one
// counted from the start.
const SteadyTime StartedAt = SteadyTime{} + 12345s;

struct SheetCells {
    bool panelVisible;
    bool panelEnabled;
    bool startButtonVisible;
    bool doneButtonVisible;
    bool gradeLabelVisible;
    bool timeLimitRunning;
};

SheetCells CellsOf(const TestSheet& s) {
    // The values fill SheetCells by position. All six are bool, so the compiler would not notice
    // two of them swapped; keep this order, the struct's and that of the table below the same.
    return {s.panelVisible,      s.panelEnabled,      s.startButtonVisible,
            s.doneButtonVisible, s.gradeLabelVisible, s.timeLimitRunning};
}

struct StateCase {
    const char* name;
    int actions; // 0: generated, 1: started, 2: started and graded
    TestState state;
    SheetCells cells;
};

std::ostream& operator<<(std::ostream& out, const StateCase& c) {
    return out << c.name;
}

const StateCase StateCases[] = {
    {"Ready", 0, TestState::Ready, {false, true, true, false, false, false}},
    {"Running", 1, TestState::Running, {true, true, false, true, false, true}},
    {"Graded", 2, TestState::Graded, {true, false, false, false, true, false}},
};

class LifecycleTest : public testing::Test {
protected:
    // Runs anew for each test. The comma is also what Grade passes, so the numbers are read in the
    // separator they were written in.
    void SetUp() override {
        ScriptedRandom random(ExampleDraws());
        GenerateProblems(run, random, 0, ",");
    }
    // Counts the reports made by grading, so that a test can tell whether a second grading
    // reported again.
    void Grade() {
        GradeTest(run, ",", [this](const std::string&) { ++messages; });
    }

    TestRun run;
    int messages = 0;
};

// LifecycleTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class StateTest : public LifecycleTest, public testing::WithParamInterface<StateCase> {};

TEST_P(StateTest, TheSheetLevelCellsShowTheState) {
    const StateCase& c = GetParam();
    // The actions add up: a case with 2 passes both conditions and is started before it is graded.
    if (c.actions >= 1) {
        StartTest(run, StartedAt);
    }
    if (c.actions >= 2) {
        Grade();
    }
    const SheetCells cells = CellsOf(run.sheet);
    EXPECT_EQ(StateOf(run.sheet), c.state);
    EXPECT_EQ(cells.panelVisible, c.cells.panelVisible);
    EXPECT_EQ(cells.panelEnabled, c.cells.panelEnabled);
    EXPECT_EQ(cells.startButtonVisible, c.cells.startButtonVisible);
    EXPECT_EQ(cells.doneButtonVisible, c.cells.doneButtonVisible);
    EXPECT_EQ(cells.gradeLabelVisible, c.cells.gradeLabelVisible);
    EXPECT_EQ(cells.timeLimitRunning, c.cells.timeLimitRunning);
    // A deadline exists only while the test runs: a Ready run has none yet, and grading clears it.
    EXPECT_EQ(run.deadline.has_value(), c.state == TestState::Running);
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Lifecycle, StateTest, testing::ValuesIn(StateCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LifecycleTest, StartingShowsTheSameProblemsThatWereGenerated) {
    const TestSheet generated = run.sheet;
    StartTest(run, StartedAt);
    for (std::size_t i = 0; i < ProblemCount; ++i) {
        EXPECT_EQ(run.sheet.rows[i], generated.rows[i]);
    }
}

TEST_F(LifecycleTest, TheTimeLimitRunsOutTenMinutesAfterTheStart) {
    StartTest(run, StartedAt);
    ASSERT_TRUE(run.deadline);
    EXPECT_EQ(*run.deadline - StartedAt, 600'000ms);
}

TEST_F(LifecycleTest, StartingARunningTestKeepsItsEntriesAndItsDeadline) {
    StartTest(run, StartedAt);
    // An entry typed before the second start would be lost if that start set up the sheet afresh,
    // and the later time would move the deadline by five minutes.
    run.sheet.rows[6].entry = "3,5";
    const TestRun running = run;
    StartTest(run, StartedAt + 5min);
    EXPECT_EQ(run.sheet, running.sheet);
    EXPECT_EQ(run.deadline, running.deadline);
}

TEST_F(LifecycleTest, AGradedTestCannotBeStartedOrGradedAgain) {
    StartTest(run, StartedAt);
    Grade();
    const TestRun graded = run;
    StartTest(run, StartedAt + 1s);
    Grade();
    EXPECT_EQ(run.sheet, graded.sheet);
    EXPECT_EQ(run.CorrectCount, graded.CorrectCount);
    EXPECT_FALSE(run.deadline);
    // The one message comes from the first grading; the second must not report again.
    EXPECT_EQ(messages, 1);
}

TEST_F(LifecycleTest, EmptyEntriesAtTheTimeLimitAreAllWrong) {
    StartTest(run, StartedAt);
    Grade();
    EXPECT_EQ(run.CorrectCount, 0);
    for (const ProblemRow& row : run.sheet.rows) {
        EXPECT_EQ(row.verdict, "Ошибка!");
    }
    EXPECT_EQ(run.sheet.gradeLabel, "Оценка  : 2");
}

// Checked at points around the deadline: before the start, while the test runs, and after
// grading, which ends the time limit whatever the clock says.
struct DeadlineCase {
    const char* name;
    int actions; // as in StateCase
    // Nanoseconds let the cases lie one step either side of the deadline.
    std::chrono::nanoseconds sinceStart;
    bool reached;
};

std::ostream& operator<<(std::ostream& out, const DeadlineCase& c) {
    return out << c.name;
}

// The limit counts as reached at exactly 600'000 ms, which is ten minutes, and not one nanosecond
// earlier.
const DeadlineCase DeadlineCases[] = {
    {"NotStartedLongAfter", 0, 1h, false},
    {"RunningAtTheStart", 1, 0ns, false},
    {"RunningANanosecondBefore", 1, 600'000ms - 1ns, false},
    {"RunningAtTheDeadline", 1, 600'000ms, true},
    {"RunningANanosecondAfter", 1, 600'000ms + 1ns, true},
    {"RunningAnHourAfter", 1, 600'000ms + 1h, true},
    {"GradedBefore", 2, 1min, false},
    {"GradedAtTheDeadline", 2, 600'000ms, false},
    {"GradedAfter", 2, 1h, false},
};

class DeadlineTest : public LifecycleTest, public testing::WithParamInterface<DeadlineCase> {};

TEST_P(DeadlineTest, TheTimeLimitIsReachedAtTheDeadlineOfARunningTest) {
    const DeadlineCase& c = GetParam();
    if (c.actions >= 1) {
        StartTest(run, StartedAt);
    }
    if (c.actions >= 2) {
        Grade();
    }
    EXPECT_EQ(TimeLimitReached(run, StartedAt + c.sinceStart), c.reached);
}

INSTANTIATE_TEST_SUITE_P(Lifecycle, DeadlineTest, testing::ValuesIn(DeadlineCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
