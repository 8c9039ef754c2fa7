#pragma once

#include "test_run.h"

#include <chrono>

inline constexpr std::chrono::milliseconds TimeLimit{600000};

enum class TestState { Ready, Running, Graded };

// The state as the sheet shows it; it is not stored anywhere else.
TestState StateOf(const TestSheet& sheet);

// Shows the problems and the done button, hides the start button and starts the time limit,
// which runs out at now + TimeLimit. Only a test that is Ready can start.
void StartTest(TestRun& run, SteadyTime now);

// Whether the time limit has run out at `now`: the test runs and its deadline has passed. For
// the checks of platforms whose timers may come late; the test is graded once it has.
bool TimeLimitReached(const TestRun& run, SteadyTime now);
