// The program's window on a clock that its test sets, so that a test of the last minutes need
// not wait ten: the program as it starts (application, locale, problems from the clock), and a
// line "left SECONDS" on the standard input gives the running test SECONDS left, on the time
// left and on the time limit alike.
#include "application.h"
#include "fontconfig_preload.h"
#include "random_source.h"
#include "scripted_clock_form.h"

#include <QLocale>
#include <QSocketNotifier>
#include <QTimer>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    PreloadFontconfig();
    Application application(argc, argv);
    StandardRandomSource random;
    ScriptedClockForm form(random, QLocale::system());
    form.show();

    std::string pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0) {
            input.setEnabled(false);
            return;
        }
        pending.append(buffer, static_cast<std::size_t>(count));
        for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            long seconds = 0;
            if (std::sscanf(line.c_str(), "left %ld", &seconds) != 1) {
                std::fprintf(stderr, "scripted_clock_window: unknown line «%s»\n", line.c_str());
            } else if (!form.run().deadline) {
                std::fprintf(stderr, "scripted_clock_window: the test has not started\n");
            } else {
                form.SetTimeLeft(std::chrono::seconds(seconds));
            }
        }
    });
    return application.exec();
}
