#pragma once

#include "test_run.h"
#include "test_sheet.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A running test written down as text, so that the test can be put back as it was: each row's
// dividend, divisor and entry, one row a line, the three apart by tabs, a tab, a line break or a
// backslash in a text written with a backslash before "t", "n" or "\". Nothing else of the
// sheet is kept: the rest follows from the test running.
std::string RecordTest(const TestSheet& sheet);

// The rows of a record, or nothing where the text is not a record of ten rows.
std::optional<TestSheet> ReadRecord(const std::string& record);

// A text a problem's number may be in a record: digits with at most one `separator` inside
// (not first, not last), at most 15 significant digits, as problem generation writes them; for
// a divisor, not zero. GradeTest reads every such text.
bool IsRecordedNumber(std::string_view text, std::string_view separator, bool divisor);

// Puts a recorded test back into a run that has not started: the recorded rows, the test
// running, the time limit running out at `deadline` (passed already or not). Does nothing to a
// run that has started, with a text that is no record, or with a record whose problems GradeTest
// could not read in `separator`; says whether it put the test back.
bool ResumeTest(TestRun& run, const std::string& record, std::string_view separator,
                SteadyTime deadline);

// What is kept of a running test across a reload of the page that shows it: the test's name,
// the time it has run (on the steady clock of the page that wrote it), the calendar time of
// writing, the decimal separator and the rows.
struct KeptTest {
    std::string testId;
    std::chrono::milliseconds ran{};
    std::int64_t writtenAt = 0; // calendar milliseconds
    std::string separator;
    std::string rows; // RecordTest's text
};

// The kept test written out, with a heading and a checksum of all of it: a record changed by
// accident or cut short is told from one written here. Empty unless `run` runs. The time run
// is the time limit less the time left at `now`, within 0 and the time limit.
std::string WriteKeptTest(const TestRun& run, std::string_view testId, std::string_view separator,
                          SteadyTime now, std::int64_t calendarNow);

// A text WriteKeptTest wrote, read back; nothing where it is anything else (changed, cut, with
// a test name that is not 16 hex digits, a separator that is empty, longer than four bytes or
// holds a digit, or a problem ResumeTest would refuse).
std::optional<KeptTest> ReadKeptTest(std::string_view text);

// The time a kept test has run when it is put back at calendar time `calendarNow`: the time it
// had run when written, and the calendar time since. Where the calendar clock reads earlier than
// when the test was written, it was moved back and the time away cannot be known: the test has
// then run its whole time (it is handed in with its answers). Never more than the time limit.
struct TimeRun {
    std::chrono::milliseconds ran{};
    bool clockMovedBack = false;
};
TimeRun TimeRunOnReturn(const KeptTest& kept, std::int64_t calendarNow);
