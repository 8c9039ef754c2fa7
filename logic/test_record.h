#pragma once

#include "test_run.h"
#include "test_sheet.h"

#include <optional>
#include <string>

// A running test written down as text, so that the test can be put back as it was: each row's
// dividend, divisor and entry, one row a line, the three apart by tabs, a tab, a line break or a
// backslash in a text written with a backslash before "t", "n" or "\". Nothing else of the
// sheet is kept: the rest follows from the test running.
std::string RecordTest(const TestSheet& sheet);

// The rows of a record, or nothing where the text is not a record of ten rows.
std::optional<TestSheet> ReadRecord(const std::string& record);

// Puts a recorded test back into a run that has not started: the recorded rows, the test
// running, the time limit running out at `deadline` (passed already or not). Does nothing to a
// run that has started, or with a text that is no record; says whether it put the test back.
bool ResumeTest(TestRun& run, const std::string& record, SteadyTime deadline);
