#pragma once

// Milliseconds that a suite waits for the window system to do something (show a window, make
// it active, move the focus, start the accessibility bridge, show a message box): far beyond
// what the slowest, busiest machine needs, so that a wait that runs out has found a fault.
constexpr int WindowSystemWait = 120'000;
