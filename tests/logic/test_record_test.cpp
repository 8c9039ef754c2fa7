#include "grading.h"
#include "problem_generation.h"
#include "test_lifecycle.h"
#include "test_record.h"

#include "example_problems.h"
#include "scripted_random.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::chrono_literals;

const SteadyTime Deadline = SteadyTime{} + 12345s;

class TestRecordTest : public testing::Test {
protected:
    void SetUp() override {
        ScriptedRandom random(ExampleDraws());
        GenerateProblems(run, random, 0, ",");
        StartTest(run, Deadline - 4min);
    }
    TestRun run;
};

// Entries as pupils leave them, the characters the record writes with an escape among them.
const char* const Entries[] = {"",   "2,5", "10.9",   " 3 ",   "a\tb", "x\\ny",
                               "\\", "\\t", "12,5\n", "дробь", "\t\t", "\\\\n"};

TEST_F(TestRecordTest, AResumedTestHasTheRecordedProblemsEntriesAndDeadline) {
    for (std::size_t i = 0; i < ProblemCount; ++i) {
        run.sheet.rows[i].entry = Entries[i % std::size(Entries)];
    }
    TestRun resumed;
    ASSERT_TRUE(ResumeTest(resumed, RecordTest(run.sheet), Deadline));
    EXPECT_EQ(resumed.sheet, run.sheet);
    EXPECT_EQ(resumed.deadline, Deadline);
    EXPECT_EQ(StateOf(resumed.sheet), TestState::Running);
}

TEST_F(TestRecordTest, EveryEntryComesBackAsTyped) {
    for (const char* entry : Entries) {
        for (std::size_t i = 0; i < ProblemCount; ++i) {
            run.sheet.rows[i].entry = entry;
        }
        const auto read = ReadRecord(RecordTest(run.sheet));
        ASSERT_TRUE(read) << entry;
        for (std::size_t i = 0; i < ProblemCount; ++i) {
            EXPECT_EQ(read->rows[i].entry, entry);
            EXPECT_EQ(read->rows[i].dividend, run.sheet.rows[i].dividend);
            EXPECT_EQ(read->rows[i].divisor, run.sheet.rows[i].divisor);
        }
    }
}

TEST_F(TestRecordTest, AResumedTestIsGradedOnItsTexts) {
    run.sheet.rows[0].entry = "x";
    TestRun resumed;
    ASSERT_TRUE(ResumeTest(resumed, RecordTest(run.sheet), Deadline));
    int messages = 0;
    GradeTest(run, ",", [&](const std::string&) { ++messages; });
    GradeTest(resumed, ",", [&](const std::string&) { ++messages; });
    EXPECT_EQ(resumed.sheet, run.sheet);
    EXPECT_EQ(resumed.CorrectCount, run.CorrectCount);
    EXPECT_EQ(messages, 2);
}

TEST_F(TestRecordTest, OnlyATestNotStartedIsResumed) {
    const std::string record = RecordTest(run.sheet);
    TestRun running = run;
    running.sheet.rows[3].entry = "7";
    const TestRun before = running;
    EXPECT_FALSE(ResumeTest(running, record, Deadline + 1min));
    EXPECT_EQ(running.sheet, before.sheet);
    EXPECT_EQ(running.deadline, before.deadline);

    GradeTest(running, ",", [](const std::string&) {});
    const TestRun graded = running;
    EXPECT_FALSE(ResumeTest(running, record, Deadline + 1min));
    EXPECT_EQ(running.sheet, graded.sheet);
}

struct BrokenRecord {
    const char* name;
    std::string (*make)(const std::string& good);
};

std::ostream& operator<<(std::ostream& out, const BrokenRecord& c) {
    return out << c.name;
}

const BrokenRecord BrokenRecords[] = {
    {"Empty",
     [](const std::string&) {
         return std::string();
     }},
    {"NineRows",
     [](const std::string& g) {
         return g.substr(0, g.rfind('\n', g.size() - 2) + 1);
     }},
    {"ElevenRows",
     [](const std::string& g) {
         return g + "1\t2\t3\n";
     }},
    {"NoLastLineBreak",
     [](const std::string& g) {
         return g.substr(0, g.size() - 1);
     }},
    {"TwoFields",
     [](const std::string& g) {
         return "1\t2\n" + g.substr(g.find('\n') + 1);
     }},
    {"FourFields",
     [](const std::string& g) {
         return "1\t2\t3\t4\n" + g.substr(g.find('\n') + 1);
     }},
    {"UnknownEscape",
     [](const std::string& g) {
         return "1\t2\t\\x\n" + g.substr(g.find('\n') + 1);
     }},
    {"UnfinishedEscape",
     [](const std::string& g) {
         return "1\t2\t\\\n" + g.substr(g.find('\n') + 1);
     }},
};

class BrokenRecordTest : public TestRecordTest, public testing::WithParamInterface<BrokenRecord> {};

TEST_P(BrokenRecordTest, IsNotReadAndLeavesTheRunReady) {
    const std::string broken = GetParam().make(RecordTest(run.sheet));
    EXPECT_FALSE(ReadRecord(broken));
    TestRun fresh;
    const TestRun before = fresh;
    EXPECT_FALSE(ResumeTest(fresh, broken, Deadline));
    EXPECT_EQ(fresh.sheet, before.sheet);
    EXPECT_FALSE(fresh.deadline);
}

INSTANTIATE_TEST_SUITE_P(Record, BrokenRecordTest, testing::ValuesIn(BrokenRecords),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
