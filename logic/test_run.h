#pragma once

#include "test_sheet.h"

#include <chrono>
#include <cstdint>
#include <optional>

using SteadyTime = std::chrono::steady_clock::time_point;

// One program run is one test: the sheet, the count of right answers that grading raises, and
// the moment the time limit runs out once the test has started.
struct TestRun {
    TestSheet sheet;
    std::int32_t CorrectCount = 0;
    std::optional<SteadyTime> deadline;
};
