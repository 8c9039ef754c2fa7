#include "time_left.h"

#include "test_lifecycle.h"

using std::chrono::ceil;
using std::chrono::nanoseconds;
using std::chrono::seconds;

namespace {

// The whole seconds the label shows.
seconds Shown(nanoseconds left) {
    return left > nanoseconds::zero() ? ceil<seconds>(left) : seconds::zero();
}

struct Mark {
    seconds left;
    const char* announcement;
};

// From the lowest up.
constexpr Mark Marks[] = {
    {seconds{60}, "Осталось 1 минута"},
    {seconds{300}, "Осталось 5 минут"},
};

} // namespace

std::string TimeLeftText(nanoseconds left) {
    const auto whole = Shown(left).count();
    const auto minutes = whole / 60;
    const auto rest = whole % 60;
    return "Осталось: " + std::to_string(minutes) + (rest < 10 ? ":0" : ":") + std::to_string(rest);
}

TimeLeftView ViewTimeLeft(const TestRun& run, SteadyTime now) {
    if (StateOf(run.sheet) != TestState::Running || !run.deadline) {
        return {};
    }
    const nanoseconds left = *run.deadline - now;
    return {true, TimeLeftText(left), left <= LastMinute};
}

std::string TimeLeftAnnouncement(nanoseconds before, nanoseconds now) {
    for (const Mark& mark : Marks) {
        if (Shown(before) > mark.left && Shown(now) <= mark.left && Shown(now) > seconds::zero()) {
            return mark.announcement;
        }
    }
    return {};
}

nanoseconds UntilTimeLeftChanges(nanoseconds left) {
    if (left <= nanoseconds::zero()) {
        return nanoseconds::zero();
    }
    // The text changes when the time left falls to the next lower whole second; the colour
    // changes at exactly 60 s, which is such a second too.
    return left - (ceil<seconds>(left) - seconds{1});
}
