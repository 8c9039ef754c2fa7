#pragma once

#include <functional>

// Browsers slow the timers of a hidden tab, after a while to once a minute, and Qt's timers are
// the page's. A dedicated worker's timer is not slowed: it wakes the page four times a second,
// and each wake-up calls check (which grades once the time is up) and then every function
// added with OnPageWakeUp.
void WatchTimeLimit(std::function<void()> check);
void OnPageWakeUp(std::function<void()> wakeUp);
