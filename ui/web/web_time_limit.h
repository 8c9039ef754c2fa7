#pragma once

#include <functional>

// Browsers slow the timers of a hidden tab, after a while to once a minute, and Qt's timers are
// the page's. A dedicated worker's timer is not slowed: it wakes the page four times a second,
// and each wake-up calls every function added here, in the order they were added (the check of
// the time limit, which grades once the time is up, first).
void OnPageWakeUp(std::function<void()> wakeUp);
