/*
 * Reads the test's state off the sheet, and starts a test by setting the sheet's flags together
 * with the deadline that TimeLimitReached later compares with the clock.
 */
#include "test_lifecycle.h"

#include "grading.h"

TestState StateOf(const TestSheet& sheet) {
    if (IsGraded(sheet)) {
        return TestState::Graded;
    }
    return sheet.panelVisible ? TestState::Running : TestState::Ready;
}

void StartTest(TestRun& run, SteadyTime now) {
    TestSheet& sheet = run.sheet;
    // Without this a second call would push the deadline back.
    if (StateOf(sheet) != TestState::Ready) {
        return;
    }
    sheet.panelVisible = true;
    sheet.doneButtonVisible = true;
    sheet.startButtonVisible = false;
    sheet.timeLimitRunning = true;
    run.deadline = now + TimeLimit;
}

bool TimeLimitReached(const TestRun& run, SteadyTime now) {
    return run.sheet.timeLimitRunning && run.deadline && now >= *run.deadline;
}
