// The program's window on a clock that its test sets, so that a test of the last minutes need
// not wait ten: the program as it starts (application, locale, problems from the clock), and a
// line "left SECONDS" on the standard input gives the running test SECONDS left, on the time
// left and on the time limit alike.
#include "application.h"
#include "fontconfig_preload.h"
#include "random_source.h"
#include "tform1.h"

#include <QLocale>
#include <QSocketNotifier>
#include <QTimer>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

class ScriptedClockForm : public TForm1 {
public:
    using TForm1::TForm1;

    void SetTimeLeft(std::chrono::seconds left) {
        if (!run().deadline) {
            std::fprintf(stderr, "scripted_clock_window: the test has not started\n");
            return;
        }
        offset_ = *run().deadline - left - std::chrono::steady_clock::now();
        Timer1->start(std::chrono::duration_cast<std::chrono::milliseconds>(left));
    }

protected:
    SteadyTime Now() const override { return std::chrono::steady_clock::now() + offset_; }

private:
    std::chrono::steady_clock::duration offset_{};
};

} // namespace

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
            if (std::sscanf(line.c_str(), "left %ld", &seconds) == 1) {
                form.SetTimeLeft(std::chrono::seconds(seconds));
            } else {
                std::fprintf(stderr, "scripted_clock_window: unknown line «%s»\n", line.c_str());
            }
        }
    });
    return application.exec();
}
