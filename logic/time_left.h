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

// What screen readers are told of the time left, which they are not told of every second: as
// the label passes 5:00 «Осталось 5 минут», and as it passes 1:00 «Осталось 1 минута», between
// two readings of the clock with `before` and `now` left. Empty where it passes no mark and once
// the time is up; where it passes both at once, the lower one.
std::string TimeLeftAnnouncement(std::chrono::nanoseconds before, std::chrono::nanoseconds now);

// How long until the shown text changes; the window's ticker waits this long.
std::chrono::nanoseconds UntilTimeLeftChanges(std::chrono::nanoseconds left);
