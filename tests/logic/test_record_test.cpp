/*
 * Checks that a running test can be written as text and read back. There are two forms: the bare
 * record of the rows, from RecordTest to ReadRecord or ResumeTest, and the kept test, from
 * WriteKeptTest to ReadKeptTest, which wraps that record with an id, times, the separator and a
 * checksum. Tables of damaged texts and ungradable problems check that reading fails and that a
 * refused run stays as it was. The last table checks how much of the time limit is used up when a
 * kept test comes back.
 */
#include "grading.h"
#include "number_text.h"
#include "problem_generation.h"
#include "test_lifecycle.h"
#include "test_record.h"

#include "example_problems.h"
#include "scripted_random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

const SteadyTime Deadline = SteadyTime{} + 12345s;

class TestRecordTest : public testing::Test {
protected:
    void SetUp() override {
        ScriptedRandom random(ExampleDraws());
        GenerateProblems(run, random, 0, ",");
        // With a limit of ten minutes this run's own deadline is Deadline + 6min. A resumed run
        // that ends at Deadline therefore took its deadline from the argument of ResumeTest. At
        // Deadline itself this run has been going for 4 minutes.
        StartTest(run, Deadline - 4min);
    }
    TestRun run;
};

// Entries as pupils leave them, the characters the record writes with an escape among them.
const char* const Entries[] = {"",   "2,5", "10.9",   " 3 ",   "a\tb", "x\\ny",
                               "\\", "\\t", "12,5\n", "дробь", "\t\t", "\\\\n"};

TEST_F(TestRecordTest, AResumedTestHasTheRecordedProblemsEntriesAndDeadline) {
    for (std::size_t i = 0; i < ProblemCount; ++i) {
        // The modulo keeps the index within Entries whatever the number of rows.
        run.sheet.rows[i].entry = Entries[i % std::size(Entries)];
    }
    TestRun resumed;
    ASSERT_TRUE(ResumeTest(resumed, RecordTest(run.sheet), ",", Deadline));
    // Comparing whole sheets also covers the buttons and the panel, so a resumed test must look
    // just like one that was started.
    EXPECT_EQ(resumed.sheet, run.sheet);
    EXPECT_EQ(resumed.deadline, Deadline);
    EXPECT_EQ(StateOf(resumed.sheet), TestState::Running);
}

TEST_F(TestRecordTest, EveryEntryComesBackAsTyped) {
    for (const char* entry : Entries) {
        // Putting the same entry in each row tests it in the last one too, where the end of the
        // record follows. An entry with a real line break must not split its row, and a typed
        // backslash followed by n must not come back as a line break.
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
    // This entry is no number, so the resumed run must also grade an unreadable text just as the
    // first run does.
    run.sheet.rows[0].entry = "x";
    TestRun resumed;
    ASSERT_TRUE(ResumeTest(resumed, RecordTest(run.sheet), ",", Deadline));
    int messages = 0;
    GradeTest(run, ",", [&](const std::string&) { ++messages; });
    GradeTest(resumed, ",", [&](const std::string&) { ++messages; });
    EXPECT_EQ(resumed.sheet, run.sheet);
    EXPECT_EQ(resumed.CorrectCount, run.CorrectCount);
    // Both gradings share the counter, which reaches 2 when each reports once.
    EXPECT_EQ(messages, 2);
}

TEST_F(TestRecordTest, OnlyATestNotStartedIsResumed) {
    const std::string record = RecordTest(run.sheet);
    TestRun running = run;
    // The record was taken before this entry, and the deadline offered below is a minute later
    // than Deadline, so a resume that went through by mistake would show in the sheet or in the
    // deadline.
    running.sheet.rows[3].entry = "7";
    const TestRun before = running;
    EXPECT_FALSE(ResumeTest(running, record, ",", Deadline + 1min));
    EXPECT_EQ(running.sheet, before.sheet);
    EXPECT_EQ(running.deadline, before.deadline);

    GradeTest(running, ",", [](const std::string&) {});
    const TestRun graded = running;
    EXPECT_FALSE(ResumeTest(running, record, ",", Deadline + 1min));
    EXPECT_EQ(running.sheet, graded.sheet);
}

// Each make function gets a well-formed record and returns a damaged one. The lambdas capture
// nothing, which is what lets them convert to a plain function pointer.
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
         // The record ends in a line break, so the search starts one character before it and finds
         // the break that ends the last row but one. For "a\nb\n" it starts at index 2, finds
         // index 1 and keeps "a\n".
         return g.substr(0, g.rfind('\n', g.size() - 2) + 1);
     }},
    {"ElevenRows",
     [](const std::string& g) {
         // The added row is well formed, so only the number of rows is wrong.
         return g + "1\t2\t3\n";
     }},
    {"NoLastLineBreak",
     [](const std::string& g) {
         return g.substr(0, g.size() - 1);
     }},
    {"TwoFields",
     [](const std::string& g) {
         // The text after the first line break is kept, so one row replaces another: the number of
         // rows stays right and only the number of fields is wrong. The next three cases work the
         // same way.
         return "1\t2\n" + g.substr(g.find('\n') + 1);
     }},
    {"FourFields",
     [](const std::string& g) {
         return "1\t2\t3\t4\n" + g.substr(g.find('\n') + 1);
     }},
    {"UnknownEscape",
     [](const std::string& g) {
         // In the record this is a single backslash followed by x.
         return "1\t2\t\\x\n" + g.substr(g.find('\n') + 1);
     }},
    {"UnfinishedEscape",
     [](const std::string& g) {
         // The backslash is the last character of its row, so the line break comes where the
         // escape needs its second character.
         return "1\t2\t\\\n" + g.substr(g.find('\n') + 1);
     }},
};

class BrokenRecordTest : public TestRecordTest, public testing::WithParamInterface<BrokenRecord> {};

TEST_P(BrokenRecordTest, IsNotReadAndLeavesTheRunReady) {
    const std::string broken = GetParam().make(RecordTest(run.sheet));
    EXPECT_FALSE(ReadRecord(broken));
    TestRun fresh;
    // A copy of the untouched run, to show that a refused record changes nothing in the sheet.
    const TestRun before = fresh;
    EXPECT_FALSE(ResumeTest(fresh, broken, ",", Deadline));
    EXPECT_EQ(fresh.sheet, before.sheet);
    EXPECT_FALSE(fresh.deadline);
}

INSTANTIATE_TEST_SUITE_P(Record, BrokenRecordTest, testing::ValuesIn(BrokenRecords),
                         [](const auto& info) { return std::string(info.param.name); });

// Problems that GradeTest could not read in the record's separator: the run stays Ready rather
// than running a test that could never be graded.
struct UngradableProblem {
    const char* name;
    const char* dividend;
    const char* divisor;
};

std::ostream& operator<<(std::ostream& out, const UngradableProblem& c) {
    return out << c.name;
}

// The problems are read with a comma as separator, which is why 2.5 is refused. 1234567890,123456
// has 10 + 6 = 16 digits, one more than the longest number accepted in RecordedNumberTest below.
// Zero is refused as a divisor in whatever form it is written.
const UngradableProblem UngradableProblems[] = {
    {"Letters", "abc", "2"},
    {"EmptyDividend", "", "2"},
    {"EmptyDivisor", "12", ""},
    {"ZeroDivisor", "12", "0"},
    {"ZeroDivisorWithAFraction", "12", "0,000"},
    {"SeparatorFirst", ",5", "2"},
    {"SeparatorLast", "5,", "2"},
    {"TwoSeparators", "1,2,3", "2"},
    {"AnotherSeparator", "2.5", "2"},
    {"SixteenDigits", "1234567890,123456", "2"},
    {"ASign", "-5", "2"},
    {"AnExponent", "1e5", "2"},
    {"ASpace", "1 5", "2"},
};

class UngradableRecordTest : public TestRecordTest,
                             public testing::WithParamInterface<UngradableProblem> {};

TEST_P(UngradableRecordTest, IsNotResumed) {
    run.sheet.rows[4].dividend = GetParam().dividend;
    run.sheet.rows[4].divisor = GetParam().divisor;
    const std::string record = RecordTest(run.sheet);
    // ReadRecord is given no separator and so cannot judge the numbers; it checks only the form of
    // the rows. This makes sure that the refusal below comes from the problem itself.
    ASSERT_TRUE(ReadRecord(record)) << "the rows themselves are well formed";
    TestRun fresh;
    const TestRun before = fresh;
    EXPECT_FALSE(ResumeTest(fresh, record, ",", Deadline));
    EXPECT_EQ(fresh.sheet, before.sheet);
    EXPECT_FALSE(fresh.deadline);
    // The same problem must be refused in a kept test too, although the id, the separator and the
    // time are of the accepted kind.
    EXPECT_FALSE(ReadKeptTest(WriteKeptTest(run, "0123456789abcdef", ",", Deadline - 1min, 5)));
}

INSTANTIATE_TEST_SUITE_P(Record, UngradableRecordTest, testing::ValuesIn(UngradableProblems),
                         [](const auto& info) { return std::string(info.param.name); });

// Every text of up to seven characters over digits, both separators and a letter: where a
// record may hold it, the grading reads it (a divisor: and does not divide by zero).
TEST(RecordedNumberTest, EveryTextARecordMayHoldIsGraded) {
    const char alphabet[] = {'0', '1', '9', ',', '.', 'a'};
    // Holds the texts of the previous length. Each round appends each of the 6 characters to each
    // of them, so length 2 has 36 texts and length 7 has 279936. The empty text is only the seed
    // and is not checked itself.
    std::vector<std::string> texts{""};
    std::size_t accepted = 0;
    for (std::size_t length = 1; length <= 7; ++length) {
        std::vector<std::string> longer;
        for (const std::string& text : texts) {
            for (const char c : alphabet) {
                longer.push_back(text + c);
            }
        }
        for (const std::string& text : longer) {
            for (const bool divisor : {false, true}) {
                if (!IsRecordedNumber(text, ",", divisor)) {
                    continue;
                }
                ++accepted;
                // An exception thrown here would fail the test as well, so reaching the next line
                // shows that the text could be read.
                const long double value = StrToFloat(text, ",");
                // Zero is allowed for a dividend; only a text accepted as a divisor must differ
                // from it.
                EXPECT_TRUE(!divisor || value != 0) << text;
            }
        }
        texts = std::move(longer);
    }
    // If IsRecordedNumber refused each text, the loops would pass without having checked anything.
    EXPECT_GT(accepted, 0u);
    // The limit is 15 digits, not 15 characters: the separator in the next line does not count
    // towards it.
    EXPECT_TRUE(IsRecordedNumber("123456789012345", ",", true));
    EXPECT_TRUE(IsRecordedNumber("12345678901234,5", ",", true));
    EXPECT_FALSE(IsRecordedNumber("1234567890123456", ",", false));
    // A separator may be longer than one character and must then appear whole; half of it is not
    // enough.
    EXPECT_TRUE(IsRecordedNumber("2<>5", "<>", false));
    EXPECT_FALSE(IsRecordedNumber("2<5", "<>", false));
}

// --- a kept test: the record with its heading, name, times, separator and checksum -----------

constexpr char Id[] = "00ff00ff12345678";

TEST_F(TestRecordTest, AKeptTestIsReadBackAsWritten) {
    // A tab also separates the fields of a row, so this entry comes back only if it is escaped on
    // writing.
    run.sheet.rows[2].entry = "2\t5";
    // Nine minutes before the deadline of a ten-minute test is one minute after its start, hence
    // the 1min expected below.
    const std::string text = WriteKeptTest(run, Id, ",", *run.deadline - 9min, 1700000000123);
    const auto kept = ReadKeptTest(text);
    ASSERT_TRUE(kept) << text;
    EXPECT_EQ(kept->testId, Id);
    EXPECT_EQ(kept->ran, 1min);
    EXPECT_EQ(kept->writtenAt, 1700000000123);
    EXPECT_EQ(kept->separator, ",");
    EXPECT_EQ(kept->rows, RecordTest(run.sheet));
}

TEST_F(TestRecordTest, TheTimeRunIsWithinNoneAndTheTimeLimit) {
    // Eleven minutes before the deadline is a minute before the start, which would give -1 min and
    // is raised to none; a minute past the deadline would give 11 min and is cut to the limit.
    EXPECT_EQ(ReadKeptTest(WriteKeptTest(run, Id, ",", *run.deadline - 11min, 0))->ran, 0ms);
    EXPECT_EQ(ReadKeptTest(WriteKeptTest(run, Id, ",", *run.deadline + 1min, 0))->ran, TimeLimit);
}

TEST_F(TestRecordTest, OnlyARunningTestIsKept) {
    TestRun ready;
    // A run that is Ready or Graded gives an empty text, which a caller must not take for a kept
    // test.
    EXPECT_EQ(WriteKeptTest(ready, Id, ",", Deadline, 0), "");
    GradeTest(run, ",", [](const std::string&) {});
    EXPECT_EQ(WriteKeptTest(run, Id, ",", Deadline, 0), "");
}

struct BrokenKeptTest {
    const char* name;
    std::string (*make)(const std::string& good, const TestRun& run);
};

std::ostream& operator<<(std::ostream& out, const BrokenKeptTest& c) {
    return out << c.name;
}

// The first cases damage the good text. Those from AnIdNotHex on call WriteKeptTest again with a
// bad argument or a changed run, so their refusal does not rest on a checksum left over from the
// good text.
const BrokenKeptTest BrokenKeptTests[] = {
    {"Empty",
     [](const std::string&, const TestRun&) {
         return std::string();
     }},
    {"CutShort",
     [](const std::string& g, const TestRun&) {
         return g.substr(0, g.size() / 2);
     }},
    {"LastLineBreakLost",
     [](const std::string& g, const TestRun&) {
         return g.substr(0, g.size() - 1);
     }},
    {"AProblemChanged",
     [](const std::string& g, const TestRun& run) {
         std::string changed = g;
         const std::size_t at = changed.find(run.sheet.rows[0].dividend + "\t");
         // Changes the first digit by one, 9 to 8 and any other upwards, so 6,3 would become 7,3.
         // The problem still reads as a number, and the checksum has to give the change away.
         changed[at] = changed[at] == '9' ? '8' : static_cast<char>(changed[at] + 1);
         return changed;
     }},
    {"TheTimeRunSetBack",
     [](const std::string& g, const TestRun&) {
         std::string changed = g;
         // The two searches step over the first two lines to the start of the third, whose content
         // up to its own line break is then replaced by 0.
         const std::size_t line = changed.find('\n', changed.find('\n') + 1) + 1;
         changed.replace(line, changed.find('\n', line) - line, "0");
         return changed;
     }},
    {"AnotherHeading",
     [](const std::string& g, const TestRun&) {
         // The new heading is 23 characters long and replaces the first 23 of the text, so what
         // follows stays in place. Keep the count in step with the heading.
         return "decimal-division-test 2" + g.substr(23);
     }},
    {"TheChecksumChanged",
     [](const std::string& g, const TestRun&) {
         std::string changed = g;
         // The last character is the line break, so the one before it is the end of the checksum.
         // Choosing between 0 and 1 makes sure that it really changes.
         changed[changed.size() - 2] = changed[changed.size() - 2] == '0' ? '1' : '0';
         return changed;
     }},
    {"AnIdNotHex",
     [](const std::string&, const TestRun& run) {
         // Has the right length of 16 characters, but g is no hexadecimal digit.
         return WriteKeptTest(run, "00ff00ff1234567g", ",", Deadline, 0);
     }},
    {"AShortId",
     [](const std::string&, const TestRun& run) {
         return WriteKeptTest(run, "00ff00ff", ",", Deadline, 0);
     }},
    {"NoSeparator",
     [](const std::string&, const TestRun& run) {
         return WriteKeptTest(run, Id, "", Deadline, 0);
     }},
    {"ASeparatorOfFiveBytes",
     [](const std::string&, const TestRun& run) {
         return WriteKeptTest(run, Id, "<<,>>", Deadline, 0);
     }},
    {"ADigitAsSeparator",
     [](const std::string&, const TestRun& run) {
         // A digit as separator could not be told from the digits of the numbers.
         return WriteKeptTest(run, Id, "1", Deadline, 0);
     }},
    {"TheProblemsInAnotherSeparator",
     [](const std::string&, const TestRun& run) {
         // The run's problems were generated with a comma, so they are no numbers under a full
         // stop.
         return WriteKeptTest(run, Id, ".", Deadline, 0);
     }},
    {"ALetterInADividend",
     [](const std::string&, const TestRun& run) {
         // The run is passed as const, so the change is made on a copy.
         TestRun changed = run;
         changed.sheet.rows[9].dividend = "abc";
         return WriteKeptTest(changed, Id, ",", Deadline, 0);
     }},
    {"ALineBreakInADividend",
     [](const std::string&, const TestRun& run) {
         TestRun nine = run;
         // An entry may hold a line break and comes back as typed, but a dividend may not, since
         // it must read as a number.
         nine.sheet.rows[8].dividend += "\n";
         return WriteKeptTest(nine, Id, ",", Deadline, 0);
     }},
};

class BrokenKeptTestTest : public TestRecordTest,
                           public testing::WithParamInterface<BrokenKeptTest> {};

TEST_P(BrokenKeptTestTest, IsNotRead) {
    const std::string good = WriteKeptTest(run, Id, ",", Deadline - 1min, 1700000000000);
    // The undamaged text must be readable, or the refusal below would prove nothing about the
    // damage.
    ASSERT_TRUE(ReadKeptTest(good));
    const std::string broken = GetParam().make(good, run);
    // Catches a make function that returns the good text unchanged.
    EXPECT_NE(broken, good);
    EXPECT_FALSE(ReadKeptTest(broken)) << broken;
}

INSTANTIATE_TEST_SUITE_P(Record, BrokenKeptTestTest, testing::ValuesIn(BrokenKeptTests),
                         [](const auto& info) { return std::string(info.param.name); });

// The time a kept test has run when it comes back: the calendar time away is added, up to the
// time limit; a calendar clock that reads earlier than at writing gives the whole time.
struct ReturnCase {
    const char* name;
    std::chrono::milliseconds ran;
    // This and now are calendar times in milliseconds. In AwayFortySixSeconds, 1046000 - 1000000
    // is 46 s away, and with the 6 s already run that gives 52 s.
    std::int64_t writtenAt;
    std::int64_t now;
    std::chrono::milliseconds expected;
    bool movedBack;
};

std::ostream& operator<<(std::ostream& out, const ReturnCase& c) {
    return out << c.name;
}

// AwayJustUpToTheLimit lands exactly on the limit: 4 min and 360000 ms, which is 6 min, make 10
// min. Equal times, as in AtOnce, do not count as a clock moved back, while a single millisecond
// less does and uses up the whole limit.
const ReturnCase ReturnCases[] = {
    {"AtOnce", 6s, 1000000, 1000000, 6s, false},
    {"AwayFortySixSeconds", 6s, 1000000, 1046000, 52s, false},
    {"AwayAnHour", 6s, 1000000, 1000000 + 3600000, TimeLimit, false},
    {"AwayJustUpToTheLimit", 4min, 1000000, 1000000 + 360000, TimeLimit, false},
    {"RunOutAlready", TimeLimit, 1000000, 1000001, TimeLimit, false},
    {"ClockBackAnHour", 6s, 1000000 + 3600000, 1000000 + 46000, TimeLimit, true},
    {"ClockBackAMillisecond", 6s, 1000000, 999999, TimeLimit, true},
    {"ClockBackFromTheFuture", 0s, 4000000000000, 1700000000000, TimeLimit, true},
};

class TimeRunOnReturnTest : public testing::TestWithParam<ReturnCase> {};

TEST_P(TimeRunOnReturnTest, GivesNoTimeBack) {
    const ReturnCase& c = GetParam();
    // Only the two times are set, so the result must follow from them and from now, without an id
    // or rows.
    KeptTest kept;
    kept.ran = c.ran;
    kept.writtenAt = c.writtenAt;
    const TimeRun time = TimeRunOnReturn(kept, c.now);
    EXPECT_EQ(time.ran, c.expected);
    EXPECT_EQ(time.clockMovedBack, c.movedBack);
    // Holds for each row of the table, whichever way the clock moved: a return does not lower the
    // time already run, nor does it go past the limit.
    EXPECT_GE(time.ran, c.ran);
    EXPECT_LE(time.ran, TimeLimit);
}

INSTANTIATE_TEST_SUITE_P(Record, TimeRunOnReturnTest, testing::ValuesIn(ReturnCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
