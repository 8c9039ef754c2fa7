// Measures how long programs take from exec to their window's first paint, and how much memory
// they hold by then, seen from outside the process through the X server.
//
//   startup_probe [options] -- NAME PROGRAM [ARG...] [-- NAME PROGRAM [ARG...]]...
//
// The probe connects to $DISPLAY (an X server that nothing else draws on, such as a private
// Xvfb without a window manager), watches the root window for new top-level windows and
// registers a Damage object on the root window, which reports every drawing on the screen.
// One launch:
//   1. the clock starts just before posix_spawn, in a new process group;
//   2. the first top-level window that is mapped after that is the program's window ("map");
//   3. the first damage inside that window after its map is the first paint ("paint");
//   4. VmHWM of the process (its peak resident set since exec) is read from /proc;
//   5. the process group gets SIGTERM, then SIGKILL if it lingers, and the probe waits until the
//      X server has destroyed every top-level window the program made.
// Every wait is bounded. The targets run in rounds, one launch of each per round, and each round
// starts with the next target in turn, so that drift (caches, clock, the machine's other work)
// reaches all of them alike. The first target is the subject: for every other target the
// report gives the median over rounds of subject / other, for time and for peak memory.

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Warm-up rounds run first and stay out of the figures. The timeout bounds a launch up to its
// first paint, and the settle time delays only the memory reading.
struct Options {
    int runs = 20;
    int warmup = 2;
    double timeoutSeconds = 15.0;
    int gapMilliseconds = 100;
    int settleMilliseconds = 0;
    std::string childOutput = "/dev/null";
    std::string samplesFile;
    std::string summaryFile;
};

struct Target {
    std::string name;
    std::vector<std::string> argv;
};

// The times count from just before the spawn and stay 0 unless a paint was seen, even if a window
// was mapped. While ok is false, error holds the reason.
struct Sample {
    bool ok = false;
    double mapMs = 0;
    double paintMs = 0;
    long peakKiB = 0;
    std::string error;
};

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    // Edges are half-open, so touching is not overlapping: a window 240 wide at x 0 and damage
    // starting at x 240 do not meet, because 240 < 0 + 240 is false.
    bool Intersects(const XRectangle& r) const {
        return r.x < x + width && x < r.x + r.width && r.y < y + height && y < r.y + r.height;
    }
};

// The process group of the launch in progress, or 0 between launches. A signal handler reads it,
// hence the type.
volatile sig_atomic_t runningGroup = 0;

// A target has its own process group, so Ctrl-C in the terminal does not reach it and the probe
// must kill it here. kill and _exit may be called in a signal handler; exit may not. SIGINT, 2,
// gives status 130.
void OnInterrupt(int signalNumber) {
    if (runningGroup > 0)
        kill(-runningGroup, SIGKILL);
    _exit(128 + signalNumber);
}

// Xlib's default handler ends the program on a protocol error; with this one the probe carries on.
// Xlib ignores the returned value.
int IgnoreXError(Display*, XErrorEvent*) {
    return 0;
}

double MillisecondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The peak resident set since exec, in KiB, or nothing if /proc does not say.
std::optional<long> PeakResidentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // rfind limited to position 0 is a prefix test. strtol starts after the label's six
        // characters, skips blanks and stops at the unit: "VmHWM:   51200 kB" gives 51200.
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return std::nullopt;
}

// Launches targets one at a time and follows them through events on the root window. The
// connection, the damage object and the window map are shared by all launches, so Launch first
// clears what is left of the one before. Init must come before the first Launch.
class Probe {
public:
    Probe(Display* display, const Options& options)
        : display_(display)
        , options_(options)
        , root_(DefaultRootWindow(display)) {
        XSelectInput(display_, root_, SubstructureNotifyMask);
        // Raw rectangles are reported as drawing happens, whatever damage has already gathered, so
        // no XDamageSubtract is needed between paints.
        damage_ = XDamageCreate(display_, root_, XDamageReportRawRectangles);
        XSync(display_, False);
        // Without close-on-exec a spawned program would inherit the probe's X connection.
        fcntl(ConnectionNumber(display_), F_SETFD, FD_CLOEXEC);
    }

    // The server assigns the extension's event numbers at run time; Launch recognises damage
    // events by the base kept here.
    bool Init(int damageEventBase) {
        damageEventBase_ = damageEventBase;
        return damage_ != 0;
    }

    Sample Launch(const Target& target) {
        Sample sample;
        // Old events must go before the map is cleared, because Drain still passes them to Track.
        // Otherwise an earlier window could be taken for the new program's.
        Drain();
        windows_.clear();
        mapped_ = 0;

        // posix_spawn wants a null-terminated array of non-const pointers. They point into the
        // target's strings, and the array is built before the clock starts, so this work is not
        // timed.
        std::vector<char*> argv;
        for (const std::string& argument : target.argv)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child performs these actions in the order they are added: stderr is duplicated only
        // after stdout has been opened, so both share one file. O_APPEND keeps the output of
        // earlier launches.
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, options_.childOutput.c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        // Group 0 means a new group numbered like the child's pid, which is why kill(-pid) reaches
        // the program and the helpers that stayed in its group.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);

        pid_t pid = 0;
        const Clock::time_point start = Clock::now();
        const int spawnError =
            posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        if (spawnError != 0) {
            sample.error = "cannot start " + target.argv[0] + ": " + std::strerror(spawnError);
            return sample;
        }
        runningGroup = pid;

        // One deadline covers both map and paint; a map does not extend it.
        const Clock::time_point deadline =
            start + std::chrono::duration_cast<Clock::duration>(
                        std::chrono::duration<double>(options_.timeoutSeconds));
        std::optional<Clock::time_point> mapTime;
        std::optional<Clock::time_point> paintTime;
        int exitStatus = 0;
        bool exited = false;

        // Each pass handles the queued events before it looks whether the process has ended, so a
        // paint already in the queue counts even if the program has quit since.
        while (!paintTime && !exited) {
            if (Clock::now() >= deadline) {
                sample.error = mapTime ? "no paint in time" : "no window in time";
                break;
            }
            WaitForEvents(deadline);
            while (XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                // The time is taken when the probe reads the event, so it includes the delay on
                // the way from the server. Track runs before the checks so that the window's
                // rectangle is up to date.
                const Clock::time_point now = Clock::now();
                Track(event);
                if (event.type == MapNotify && event.xmap.event == root_ && !mapTime) {
                    mapped_ = event.xmap.window;
                    mapTime = now;
                } else if (event.type == damageEventBase_ + XDamageNotify && mapTime &&
                           !paintTime) {
                    // The damage area and the rectangles in windows_ are both in root coordinates,
                    // so they compare directly. Damage elsewhere on the screen is not a paint.
                    const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
                    const auto where = windows_.find(mapped_);
                    if (where != windows_.end() && where->second.Intersects(damage.area))
                        paintTime = now;
                }
            }
            // This reaps the process, so exited must steer the code below away from Stop, whose
            // wait4 could not return this pid again. The message holds the raw wait status: on
            // Linux, exit code 1 reads as 256.
            if (!paintTime && waitpid(pid, &exitStatus, WNOHANG) == pid) {
                exited = true;
                sample.error = "exited (status " + std::to_string(exitStatus) + ") before " +
                               (mapTime ? "painting" : "mapping a window");
            }
        }

        if (paintTime) {
            // Both times are already fixed, so this pause can change only the memory figure, which
            // has to be read before Stop ends the process.
            if (options_.settleMilliseconds > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(options_.settleMilliseconds));
            const std::optional<long> peak = PeakResidentKiB(pid);
            sample.ok = true;
            sample.mapMs = MillisecondsBetween(start, *mapTime);
            sample.paintMs = MillisecondsBetween(start, *paintTime);
            sample.peakKiB = peak.value_or(0);
        }

        if (!exited) {
            const long rusagePeak = Stop(pid);
            // Without a figure from /proc, the kernel's count from wait4 takes its place.
            if (sample.ok && sample.peakKiB == 0)
                sample.peakKiB = rusagePeak;
        } else {
            // The process itself is already reaped, but others in its group may still run.
            kill(-pid, SIGKILL);
        }
        // Cleared so that a later signal does not kill a group that has since been given the same
        // number.
        runningGroup = 0;
        WaitForWindowsGone();
        return sample;
    }

private:
    // Ends the process group and reaps the process; returns its peak resident set in KiB as
    // the kernel counted it.
    long Stop(pid_t pid) {
        // SIGTERM gives the program up to three seconds to close in its own way. SIGKILL cannot be
        // caught, so the blocking wait4 after it comes to an end.
        kill(-pid, SIGTERM);
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(3);
        int status = 0;
        rusage usage{};
        while (wait4(pid, &status, WNOHANG, &usage) != pid) {
            if (Clock::now() >= deadline) {
                kill(-pid, SIGKILL);
                wait4(pid, &status, 0, &usage);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Whatever else the program started in its group goes too.
        kill(-pid, SIGKILL);
        return usage.ru_maxrss;
    }

    void WaitForEvents(Clock::time_point deadline) {
        // Xlib may already have read events into its own queue, where poll on the socket would not
        // see them.
        if (XPending(display_) > 0)
            return;
        // Past the deadline this is negative; the clamp makes it 0, since poll would take a
        // negative timeout as no limit.
        const double left = MillisecondsBetween(Clock::now(), deadline);
        // A short poll, so that a process that dies without a window is noticed soon.
        const int timeout = std::clamp(static_cast<int>(left), 0, 5);
        pollfd descriptor{ConnectionNumber(display_), POLLIN, 0};
        poll(&descriptor, 1, timeout);
    }

    // Keeps windows_ in step with the root's children. Other events, such as maps and damage, are
    // left for Launch to judge.
    void Track(const XEvent& event) {
        switch (event.type) {
        case CreateNotify:
            if (event.xcreatewindow.parent == root_) {
                const XCreateWindowEvent& e = event.xcreatewindow;
                windows_[e.window] = Rect{e.x, e.y, e.width, e.height};
            }
            break;
        case ConfigureNotify:
            // The lookup keeps out windows not created in this launch; plain indexing would add
            // them, and WaitForWindowsGone would wait for them too.
            if (event.xconfigure.event == root_ && windows_.count(event.xconfigure.window)) {
                const XConfigureEvent& e = event.xconfigure;
                windows_[e.window] = Rect{e.x, e.y, e.width, e.height};
            }
            break;
        case DestroyNotify:
            if (event.xdestroywindow.event == root_) {
                windows_.erase(event.xdestroywindow.window);
            }
            break;
        default:
            break;
        }
    }

    // Reads and drops what the X server has sent so far.
    void Drain() {
        // XSync makes a round trip, so what the server sent before its answer is in the queue when
        // the loop starts.
        XSync(display_, False);
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            Track(event);
        }
    }

    // The server destroys a client's windows once it sees the connection close; the next launch
    // starts only after that, on a screen as empty as the first one.
    void WaitForWindowsGone() {
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(3);
        Drain();
        // The map shrinks as Drain hands DestroyNotify events to Track. Windows still there after
        // three seconds are reported and then forgotten, without failing the launch.
        while (!windows_.empty() && Clock::now() < deadline) {
            WaitForEvents(deadline);
            Drain();
        }
        if (!windows_.empty())
            std::fprintf(stderr, "startup_probe: %zu window(s) outlived their program\n",
                         windows_.size());
        windows_.clear();
        std::this_thread::sleep_for(std::chrono::milliseconds(options_.gapMilliseconds));
        Drain();
    }

    Display* display_;
    // Held by reference, so the Options object must outlive the probe.
    const Options& options_;
    Window root_;
    Damage damage_ = 0;
    int damageEventBase_ = 0;
    // The top-level windows made since the current launch began, by where they are.
    std::map<Window, Rect> windows_;
    // 0 until the launch's first map; later windows do not replace it.
    Window mapped_ = 0;
};

// Takes a copy because it sorts. An even count averages the two middle values: 1, 2, 3, 10 gives
// 2.5.
double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void PrintUsage() {
    std::fputs(
        "usage: startup_probe [--runs N] [--warmup N] [--timeout SECONDS] [--gap MS]\n"
        "                     [--settle MS] [--child-output FILE] [--samples FILE]\n"
        "                     [--summary FILE]\n"
        "                     -- NAME PROGRAM [ARG...] [-- NAME PROGRAM [ARG...]]...\n"
        "Launches each PROGRAM on $DISPLAY in turn and reports the time from exec to the first\n"
        "paint of its first top-level window and its peak resident memory by then. The first\n"
        "target is compared with each of the others. --samples writes every launch and\n"
        "--summary the figures below, both as tab-separated values.\n",
        stderr);
}

// The whole text must be a number: "20" passes, while "", "20x" and "-1" are refused. strtod
// leaves errno alone on success, so it is cleared first.
bool ParseNumber(const char* text, double& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text, &end);
    return errno == 0 && end != text && *end == '\0' && value >= 0;
}

// Gives nothing for a malformed command line. Otherwise there is at least one target, each has a
// program in argv[0], and at least one measured run is asked for; Launch and main rely on this.
std::optional<std::pair<Options, std::vector<Target>>> ParseArguments(int argc, char* argv[]) {
    Options options;
    std::vector<Target> targets;
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc)
            return std::nullopt;
        const char* value = argv[++i];
        double number = 0;
        if (option == "--child-output") {
            options.childOutput = value;
        } else if (option == "--samples") {
            options.samplesFile = value;
        } else if (option == "--summary") {
            options.summaryFile = value;
        } else if (!ParseNumber(value, number)) {
            return std::nullopt;
        } else if (option == "--runs") {
            options.runs = static_cast<int>(number);
        } else if (option == "--warmup") {
            options.warmup = static_cast<int>(number);
        } else if (option == "--timeout") {
            options.timeoutSeconds = number;
        } else if (option == "--gap") {
            options.gapMilliseconds = static_cast<int>(number);
        } else if (option == "--settle") {
            options.settleMilliseconds = static_cast<int>(number);
        } else {
            return std::nullopt;
        }
    }
    // Each pass starts on a "--". From "-- app ./app -v -- qt ./qt" the first takes the name app
    // with argv ./app and -v, the second qt with ./qt. A target therefore cannot be given "--" as
    // an argument.
    while (i < argc) {
        ++i; // the "--"
        Target target;
        if (i < argc && std::strcmp(argv[i], "--") != 0)
            target.name = argv[i++];
        for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
            target.argv.emplace_back(argv[i]);
        if (target.argv.empty())
            return std::nullopt;
        targets.push_back(std::move(target));
    }
    // Fractions have been cut by now, so --runs 0.5 is 0 and refused.
    if (targets.empty() || options.runs < 1 || options.timeoutSeconds <= 0)
        return std::nullopt;
    return std::make_pair(options, targets);
}

} // namespace

int main(int argc, char* argv[]) {
    const auto parsed = ParseArguments(argc, argv);
    if (!parsed) {
        PrintUsage();
        return 2;
    }
    const auto& [options, targets] = *parsed;

    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fputs("startup_probe: cannot open the display ($DISPLAY)\n", stderr);
        return 2;
    }
    int damageEventBase = 0;
    int damageErrorBase = 0;
    if (!XDamageQueryExtension(display, &damageEventBase, &damageErrorBase)) {
        std::fputs("startup_probe: the X server has no DAMAGE extension\n", stderr);
        return 2;
    }
    XSetErrorHandler(IgnoreXError);
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);

    Probe probe(display, options);
    if (!probe.Init(damageEventBase)) {
        std::fputs("startup_probe: cannot watch the screen for damage\n", stderr);
        return 2;
    }

    std::FILE* samplesFile = nullptr;
    if (!options.samplesFile.empty()) {
        samplesFile = std::fopen(options.samplesFile.c_str(), "w");
        if (samplesFile == nullptr) {
            std::perror(options.samplesFile.c_str());
            return 2;
        }
        std::fputs("round\ttarget\tok\tmap_ms\tpaint_ms\tpeak_kib\terror\n", samplesFile);
    }

    const std::size_t count = targets.size();
    const int rounds = options.warmup + options.runs;
    // samples[target][round], warm-up rounds left out.
    std::vector<std::vector<Sample>> samples(count);
    int failures = 0;
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t k = 0; k < count; ++k) {
            // With three targets the order is 0 1 2, then 1 2 0, then 2 0 1.
            const std::size_t t = (static_cast<std::size_t>(round) + k) % count;
            Sample sample = probe.Launch(targets[t]);
            // Warm-up rounds get negative numbers: with two of them the file starts at -2 and the
            // first measured round is 0. The messages on stderr count from 1, warm-up included.
            if (samplesFile != nullptr)
                std::fprintf(samplesFile, "%d\t%s\t%d\t%.3f\t%.3f\t%ld\t%s\n",
                             round - options.warmup, targets[t].name.c_str(), sample.ok ? 1 : 0,
                             sample.mapMs, sample.paintMs, sample.peakKiB, sample.error.c_str());
            if (!sample.ok) {
                std::fprintf(stderr, "startup_probe: %s, round %d: %s\n", targets[t].name.c_str(),
                             round + 1, sample.error.c_str());
                if (round >= options.warmup)
                    ++failures;
            }
            // Failed samples are stored too, so that one index means the same round for every
            // target when the ratios are formed.
            if (round >= options.warmup)
                samples[t].push_back(sample);
        }
    }
    if (samplesFile != nullptr)
        std::fclose(samplesFile);
    XCloseDisplay(display);

    std::FILE* summary = nullptr;
    if (!options.summaryFile.empty()) {
        summary = std::fopen(options.summaryFile.c_str(), "w");
        if (summary == nullptr) {
            std::perror(options.summaryFile.c_str());
            return 2;
        }
    }

    std::printf("%-22s %4s | %8s %8s %8s | %8s | %8s %8s %8s\n", "exec to first paint", "runs",
                "median", "min", "max", "map", "peak", "min", "max");
    std::printf("%-22s %4s | %8s %8s %8s | %8s | %8s %8s %8s\n", "", "", "ms", "ms", "ms", "ms",
                "MiB", "MiB", "MiB");
    for (std::size_t t = 0; t < count; ++t) {
        std::vector<double> paint;
        std::vector<double> map;
        std::vector<double> peak;
        for (const Sample& sample : samples[t]) {
            if (!sample.ok)
                continue;
            paint.push_back(sample.paintMs);
            map.push_back(sample.mapMs);
            peak.push_back(static_cast<double>(sample.peakKiB) / 1024.0);
        }
        // The minimum and maximum below cannot be read from empty lists.
        if (paint.empty()) {
            std::printf("%-22s %4d | no successful run\n", targets[t].name.c_str(), 0);
            continue;
        }
        const auto [paintMin, paintMax] = std::minmax_element(paint.begin(), paint.end());
        const auto [peakMin, peakMax] = std::minmax_element(peak.begin(), peak.end());
        std::printf("%-22s %4zu | %8.1f %8.1f %8.1f | %8.1f | %8.2f %8.2f %8.2f\n",
                    targets[t].name.c_str(), paint.size(), Median(paint), *paintMin, *paintMax,
                    Median(map), Median(peak), *peakMin, *peakMax);
        if (summary != nullptr) {
            std::fprintf(summary, "stat\t%s\ttime_ms\t%zu\t%.3f\t%.3f\t%.3f\n",
                         targets[t].name.c_str(), paint.size(), Median(paint), *paintMin,
                         *paintMax);
            std::fprintf(summary, "stat\t%s\tpeak_mib\t%zu\t%.3f\t%.3f\t%.3f\n",
                         targets[t].name.c_str(), peak.size(), Median(peak), *peakMin, *peakMax);
        }
    }
    for (std::size_t t = 1; t < count; ++t) {
        std::vector<double> timeRatios;
        std::vector<double> peakRatios;
        // Pairing launches of the same round lets a slow spell that hits both largely cancel out.
        // 120 ms against 80 ms counts as 1.5. The other target's figures are divisors, so rounds
        // where they are not above 0 are skipped.
        for (std::size_t r = 0; r < samples[0].size(); ++r) {
            const Sample& subject = samples[0][r];
            const Sample& other = samples[t][r];
            if (!subject.ok || !other.ok || other.paintMs <= 0 || other.peakKiB <= 0)
                continue;
            timeRatios.push_back(subject.paintMs / other.paintMs);
            peakRatios.push_back(static_cast<double>(subject.peakKiB) /
                                 static_cast<double>(other.peakKiB));
        }
        if (timeRatios.empty()) {
            std::printf("%s / %s: no round where both painted\n", targets[0].name.c_str(),
                        targets[t].name.c_str());
            continue;
        }
        std::printf("%s / %s: time %.3f, peak memory %.3f (median of %zu per-round ratios)\n",
                    targets[0].name.c_str(), targets[t].name.c_str(), Median(timeRatios),
                    Median(peakRatios), timeRatios.size());
        if (summary != nullptr) {
            std::fprintf(summary, "ratio\t%s\t%s\t%zu\t%.4f\t%.4f\n", targets[0].name.c_str(),
                         targets[t].name.c_str(), timeRatios.size(), Median(timeRatios),
                         Median(peakRatios));
        }
    }
    if (summary != nullptr)
        std::fclose(summary);
    // Status 1 means that a measured launch failed, 2 that the arguments or the setup did.
    if (failures > 0) {
        std::fprintf(stderr, "startup_probe: %d launch(es) failed\n", failures);
        return 1;
    }
    return 0;
}
