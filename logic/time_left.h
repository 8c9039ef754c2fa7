#pragma once

#include "test_run.h"

#include <chrono>
#include <string>

// What the time-left label shows while the test runs: "Осталось: 9:59", in red in the last
// minute. Hidden before the start and after grading.
struct TimeLeftView {
    bool visible = false;
    std::string text;
    bool lastMinute = false;

    bool operator==(const TimeLeftView&) const = default;
};

inline constexpr std::chrono::seconds LastMinute{60};

// Minutes and seconds of the time left, rounded up to the whole second, so that the label
// never shows less time than is left and shows 0:00 only once the limit has passed.
std::string TimeLeftText(std::chrono::nanoseconds left);

TimeLeftView ViewTimeLeft(const TestRun& run, SteadyTime now);

// How long until the shown text changes; the window's ticker waits this long.
std::chrono::nanoseconds UntilTimeLeftChanges(std::chrono::nanoseconds left);
