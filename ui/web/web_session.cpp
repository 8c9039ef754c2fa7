/*
 * Copies the running test into the tab's session storage and restores it on load.
 * KeepTestAcrossReloads first tries to resume what is stored, then hooks ddt_page_keep_test to
 * wake-ups and to the page's leaving events; that function saves, forgets or does nothing,
 * depending on the sheet's state. The deadline is stored as Date.now() milliseconds, because
 * steady_clock's values mean nothing to the next load.
 */
#include "web_session.h"

#include "test_lifecycle.h"
#include "test_record.h"
#include "tform1.h"
#include "web_time_limit.h"

#include <emscripten.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace {

constexpr char RecordKey[] = "decimal-division-test.record";
constexpr char DeadlineKey[] = "decimal-division-test.deadline";

// Not owned and never reset: the form must outlive the page's events and wake-ups.
TForm1* keptForm = nullptr;

} // namespace

// clang-format off
EM_JS(char*, ReadKept, (const char* key), {
    let value = null;
    try {
        value = sessionStorage.getItem(UTF8ToString(key));
    } catch (error) {
        // Storage turned off: every load is a new test.
    }
    return value === null ? 0 : stringToNewUTF8(value);
});

EM_JS(void, Keep, (const char* key, const char* value), {
    try {
        sessionStorage.setItem(UTF8ToString(key), UTF8ToString(value));
    } catch (error) {
    }
});

EM_JS(void, Forget, (const char* key), {
    try {
        sessionStorage.removeItem(UTF8ToString(key));
    } catch (error) {
    }
});

EM_JS(double, PageClock, (), {
    return Date.now();
});

// The test is kept once more as the page goes, for what was typed since the last wake-up.
EM_JS(void, WatchLeaving, (), {
    window.addEventListener("beforeunload", function(event) {
        // Goes first because it also refreshes ddtTestRunning, which the next line reads.
        Module["_ddt_page_keep_test"]();
        if (window.ddtTestRunning) {
            event.preventDefault();
            event.returnValue = "";
        }
    });
    window.addEventListener("pagehide", function() {
        Module["_ddt_page_keep_test"]();
    });
});

EM_JS(void, AskBeforeLeaving, (bool ask), {
    window.ddtTestRunning = ask;
});
// clang-format on

namespace {

std::string ReadString(const char* key) {
    char* value = ReadKept(key);
    if (value == nullptr) {
        return {};
    }
    std::string text(value);
    std::free(value);
    return text;
}

// The deadline on the page's clock, which goes on across a reload, and back on steady_clock's.
double PageTimeOf(SteadyTime time) {
    // With 600000 ms left at page time 1000000, this gives 1600000; a reload at 1030000 gets
    // 570000 ms back from SteadyTimeOf.
    const auto left =
        std::chrono::duration<double, std::milli>(time - std::chrono::steady_clock::now());
    return PageClock() + left.count();
}

SteadyTime SteadyTimeOf(double pageTime) {
    const std::chrono::duration<double, std::milli> left(pageTime - PageClock());
    return std::chrono::steady_clock::now() +
           std::chrono::duration_cast<std::chrono::steady_clock::duration>(left);
}

} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void ddt_page_keep_test() {
    if (keptForm == nullptr) {
        return;
    }
    const TestRun& run = keptForm->run();
    const TestState state = StateOf(run.sheet);
    AskBeforeLeaving(state == TestState::Running);
    if (state == TestState::Running && run.deadline) {
        Keep(RecordKey, RecordTest(run.sheet).c_str());
        // Written once per test, so repeated conversions between the two clocks cannot shift the
        // deadline.
        if (ReadString(DeadlineKey).empty()) {
            Keep(DeadlineKey, std::to_string(PageTimeOf(*run.deadline)).c_str());
        }
    } else if (state == TestState::Graded) {
        Forget(RecordKey);
        Forget(DeadlineKey);
    }
}

void KeepTestAcrossReloads(TForm1& form) {
    const std::string record = ReadString(RecordKey);
    const std::string deadline = ReadString(DeadlineKey);
    char* end = nullptr;
    const double pageDeadline = std::strtod(deadline.c_str(), &end);
    // strtod on an empty text also ends at '\0', hence the separate empty check. Resume runs only
    // when both values are present and the number parsed whole.
    if (record.empty() || deadline.empty() || *end != '\0' ||
        !form.Resume(record, SteadyTimeOf(pageDeadline))) {
        Forget(RecordKey);
        Forget(DeadlineKey);
    }
    keptForm = &form;
    WatchLeaving();
    OnPageWakeUp(ddt_page_keep_test);
    // Sets the leaving question at once for a resumed test, without waiting for a wake-up.
    ddt_page_keep_test();
}
