// The program's window on a clock that its test sets, for Windows (scripted_clock_window.cpp
// is Linux's): the program as it starts, and a line "left SECONDS" on the standard input gives
// the running test SECONDS left, on the time left and on the time limit alike. The input is read
// on a thread of its own, for Windows has no notifier for a pipe.
#include "application.h"
#include "random_source.h"
#include "scripted_clock_form.h"

#include <QLocale>
#include <QMetaObject>

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    Application application(argc, argv);
    StandardRandomSource random;
    ScriptedClockForm form(random, QLocale::system());
    form.show();

    std::thread([&form] {
        const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
        std::string pending;
        char buffer[256];
        DWORD count = 0;
        while (ReadFile(input, buffer, sizeof buffer, &count, nullptr) && count > 0) {
            pending.append(buffer, count);
            for (auto end = pending.find('\n'); end != std::string::npos;
                 end = pending.find('\n')) {
                const std::string line = pending.substr(0, end);
                pending.erase(0, end + 1);
                long seconds = 0;
                if (std::sscanf(line.c_str(), "left %ld", &seconds) != 1) {
                    std::fprintf(stderr, "scripted_clock_window: unknown line «%s»\n",
                                 line.c_str());
                    continue;
                }
                QMetaObject::invokeMethod(&form, [&form, seconds] {
                    if (!form.run().deadline) {
                        std::fprintf(stderr, "scripted_clock_window: the test has not started\n");
                    } else {
                        form.SetTimeLeft(std::chrono::seconds(seconds));
                    }
                });
            }
        }
    }).detach();
    return application.exec();
}
