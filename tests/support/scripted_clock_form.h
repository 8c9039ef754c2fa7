#pragma once

#include "tform1.h"

#include <QTimer>

#include <chrono>

// The window on a clock that its test moves: from SetTimeLeft on, the running test has `left`
// left, and the clock runs on from there, on the time left and on the time limit alike.
class ScriptedClockForm : public TForm1 {
public:
    using TForm1::TForm1;

    // Only while the test runs.
    void SetTimeLeft(std::chrono::nanoseconds left) {
        offset_ = *run().deadline - left - std::chrono::steady_clock::now();
        Timer1->start(std::chrono::ceil<std::chrono::milliseconds>(left));
    }

protected:
    SteadyTime Now() const override { return std::chrono::steady_clock::now() + offset_; }

private:
    std::chrono::steady_clock::duration offset_{};
};
