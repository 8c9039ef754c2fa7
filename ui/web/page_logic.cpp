// The test logic as the web page calls it: plain C functions over one test run, with texts passed
// as UTF-8 through one input buffer (the page writes it, then calls) and returned as a pointer to
// UTF-8 that stays valid until the next call. What the page shows is written out as JSON, which
// the page reads as it is: every rule of the test (the problems, the grading, the time left,
// what is kept across a reload) is decided here, not in the page.
#include "grading.h"
#include "invisible_characters.h"
#include "language_separator.h"
#include "problem_generation.h"
#include "random_source.h"
#include "spoken_numbers.h"
#include "test_lifecycle.h"
#include "test_record.h"
#include "test_run.h"
#include "time_left.h"
#include "web/utf8.h"
#include "window_layout.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#define DDT_EXPORT extern "C" __attribute__((used, visibility("default")))

namespace {

using Milliseconds = std::chrono::duration<double, std::milli>;

struct Page {
    TestRun run;
    std::string separator = ",";
    std::string testId;
    // The time left when the page last asked, for the marks screen readers are told.
    std::chrono::nanoseconds timeLeftBefore = TimeLimit;
    std::string input;
    std::string output;
};

Page& ThePage() {
    static Page page;
    return page;
}

// The page's clock (performance.now(), in milliseconds) as the logic's.
SteadyTime At(double milliseconds) {
    return SteadyTime{std::chrono::duration_cast<SteadyTime::duration>(Milliseconds{milliseconds})};
}

void AppendJsonString(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    out += '"';
}

void AppendField(std::string& out, const char* name, std::string_view text) {
    out += '"';
    out += name;
    out += "\":";
    AppendJsonString(out, text);
    out += ',';
}

void AppendFlag(std::string& out, const char* name, bool flag) {
    out += '"';
    out += name;
    out += "\":";
    out += flag ? "true," : "false,";
}

void CloseObject(std::string& out) {
    if (out.back() == ',') {
        out.back() = '}';
    } else {
        out += '}';
    }
}

// The sheet as the window shows it. The problems stay out of it until the panel shows, as they
// stay out of the desktop window's controls: a hidden text is still found by a screen reader.
std::string SheetJson(const Page& page) {
    const TestSheet& sheet = page.run.sheet;
    const TestState state = StateOf(sheet);
    std::string out = "{";
    AppendField(out, "state",
                state == TestState::Ready     ? "Ready"
                : state == TestState::Running ? "Running"
                                              : "Graded");
    AppendFlag(out, "panelVisible", sheet.panelVisible);
    AppendFlag(out, "panelEnabled", sheet.panelEnabled);
    AppendFlag(out, "startButtonVisible", sheet.startButtonVisible);
    AppendFlag(out, "doneButtonVisible", sheet.doneButtonVisible);
    AppendField(out, "gradeLabel", sheet.gradeLabel);
    AppendFlag(out, "gradeLabelVisible", sheet.gradeLabelVisible);
    AppendField(out, "separatorLabel",
                std::string(WindowLayout::SeparatorTextBefore) + page.separator +
                    WindowLayout::SeparatorTextAfter);
    out += "\"rows\":[";
    for (std::size_t i = 0; i < ProblemCount; ++i) {
        const ProblemRow& row = sheet.rows[i];
        const std::string number = std::to_string(i + 1) + ".";
        out += '{';
        AppendField(out, "number", number);
        AppendField(out, "dividend", sheet.panelVisible ? row.dividend : "");
        AppendField(out, "divisor", sheet.panelVisible ? row.divisor : "");
        AppendField(out, "problem",
                    sheet.panelVisible
                        ? number + " " + row.dividend + " " + WindowLayout::ColonText + " " +
                              row.divisor + " " + WindowLayout::EqualsText
                        : number);
        AppendField(out, "spoken",
                    sheet.panelVisible
                        ? SpokenProblem(i + 1, row.dividend, row.divisor, page.separator)
                        : number);
        AppendField(out, "entry", row.entry);
        AppendField(out, "verdict", row.verdictVisible ? row.verdict : "");
        AppendFlag(out, "verdictRed", row.verdictColour == TextColour::Red);
        AppendField(out, "answer", row.answerVisible ? row.answer : "");
        CloseObject(out);
        out += ',';
    }
    if (out.back() == ',') {
        out.pop_back();
    }
    out += "]}";
    return out;
}

const char* Return(std::string text) {
    Page& page = ThePage();
    page.output = std::move(text);
    return page.output.c_str();
}

std::string Hex(std::uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

} // namespace

// The buffer the page writes a text into before a call that takes one: `bytes` long.
DDT_EXPORT char* ddt_input(int bytes) {
    Page& page = ThePage();
    page.input.assign(static_cast<std::size_t>(std::max(bytes, 0)), '\0');
    return page.input.data();
}

// The length in bytes of the text the last call returned.
DDT_EXPORT int ddt_output_length() {
    return static_cast<int>(ThePage().output.size());
}

// A new test (FormCreate): the separator is the input; the seed is the calendar time in whole
// seconds with eight words of the browser's entropy (crypto.getRandomValues) beside it, which
// `entropy` gives one after another, and two more words name the test.
DDT_EXPORT void ddt_new_test(double clockSeconds, std::uint32_t entropy0, std::uint32_t entropy1,
                             std::uint32_t entropy2, std::uint32_t entropy3, std::uint32_t entropy4,
                             std::uint32_t entropy5, std::uint32_t entropy6, std::uint32_t entropy7,
                             std::uint32_t id0, std::uint32_t id1) {
    Page& page = ThePage();
    std::string separator = page.input.empty() ? std::string(",") : page.input;
    page = Page{};
    page.separator = std::move(separator);
    const std::uint32_t words[] = {entropy0, entropy1, entropy2, entropy3,
                                   entropy4, entropy5, entropy6, entropy7};
    std::size_t next = 0;
    StandardRandomSource random([&] { return words[next++ % 8]; });
    GenerateProblems(page.run, random, static_cast<std::time_t>(clockSeconds), page.separator);
    page.testId = Hex((static_cast<std::uint64_t>(id0) << 32) | id1);
}

// The separator the browser's language (the input, a language tag) writes, as its character's
// code.
DDT_EXPORT int ddt_separator_of_language() {
    return DecimalSeparatorOf(ThePage().input).front();
}

DDT_EXPORT void ddt_set_separator() {
    Page& page = ThePage();
    page.separator = page.input;
}

DDT_EXPORT const char* ddt_sheet() {
    return Return(SheetJson(ThePage()));
}

DDT_EXPORT const char* ddt_test_id() {
    return Return(ThePage().testId);
}

// «Начать» (Button1Click) at the page's time `now`.
DDT_EXPORT void ddt_start(double now) {
    Page& page = ThePage();
    StartTest(page.run, At(now));
    page.timeLeftBefore = TimeLimit;
}

// The entry of row `row` (0 to 9) is the input; only while the test runs does the sheet take it.
DDT_EXPORT void ddt_set_entry(int row) {
    Page& page = ThePage();
    if (row >= 0 && row < static_cast<int>(ProblemCount) &&
        StateOf(page.run.sheet) == TestState::Running) {
        page.run.sheet.rows[static_cast<std::size_t>(row)].entry = page.input;
    }
}

// Grades the test («Готово!», or the time limit): {"message": the box's text, or "" where the
// test was graded already, "sheet": the sheet as it shows behind the box}. The mark joins the
// grade label after the box, in the sheet ddt_sheet gives after this call.
DDT_EXPORT const char* ddt_grade() {
    Page& page = ThePage();
    std::string message;
    std::string during;
    GradeTest(page.run, page.separator, [&](const std::string& text) {
        message = text;
        during = SheetJson(page);
    });
    std::string out = "{";
    AppendField(out, "message", message);
    out += "\"sheet\":";
    out += during.empty() ? SheetJson(page) : during;
    out += '}';
    return Return(out);
}

// The time left at the page's time `now`: {"visible", "text", "lastMinute", "announcement" (for
// the live region: «Осталось 5 минут» as it passes 5:00, otherwise ""), "wait" (milliseconds
// until the shown text changes), "reached" (the time limit has run out: grade)}.
DDT_EXPORT const char* ddt_time_left(double now) {
    Page& page = ThePage();
    const TimeLeftView view = ViewTimeLeft(page.run, At(now));
    std::string out = "{";
    AppendFlag(out, "visible", view.visible);
    AppendField(out, "text", view.text);
    AppendFlag(out, "lastMinute", view.lastMinute);
    std::string announcement;
    double wait = 0;
    if (view.visible) {
        const auto left = *page.run.deadline - At(now);
        announcement = TimeLeftAnnouncement(page.timeLeftBefore, left);
        page.timeLeftBefore = left;
        wait = Milliseconds{UntilTimeLeftChanges(left)}.count();
    }
    AppendField(out, "announcement", announcement);
    out += "\"wait\":" + std::to_string(static_cast<long long>(std::max(wait, 0.0) + 0.999)) + ',';
    AppendFlag(out, "reached", TimeLimitReached(page.run, At(now)));
    CloseObject(out);
    return Return(out);
}

// The running test written down, to be put back after a reload (WriteKeptTest): the test's
// name, the time it has run on the page's steady clock, the calendar time of writing (both in
// milliseconds), the separator and the rows. Empty unless the test runs.
DDT_EXPORT const char* ddt_record(double now, double calendarNow) {
    const Page& page = ThePage();
    return Return(WriteKeptTest(page.run, page.testId, page.separator, At(now),
                                static_cast<std::int64_t>(std::max(calendarNow, 0.0))));
}

// Puts back the test recorded in the input (a record ddt_record wrote) into a test that has not
// started, at the page's time `now` and the calendar time `calendarNow`, having run the time
// TimeRunOnReturn gives. Returns 0 where it put the test back with time left, 2 where it put it
// back with its time run out because the calendar clock was moved back (ddt_time_left says the
// time is over: the page hands it in and says why), 1 where the input is no record the page
// wrote or the test has started.
DDT_EXPORT int ddt_resume(double now, double calendarNow) {
    Page& page = ThePage();
    const auto kept = ReadKeptTest(page.input);
    if (!kept || StateOf(page.run.sheet) != TestState::Ready) {
        return 1;
    }
    const TimeRun time =
        TimeRunOnReturn(*kept, static_cast<std::int64_t>(std::max(calendarNow, 0.0)));
    Page fresh;
    fresh.separator = kept->separator;
    fresh.testId = kept->testId;
    if (!ResumeTest(fresh.run, kept->rows, kept->separator, At(now) + (TimeLimit - time.ran))) {
        return 1;
    }
    // The time marks already passed are not said again.
    fresh.timeLeftBefore = *fresh.run.deadline - At(now);
    fresh.input = std::move(page.input);
    page = std::move(fresh);
    return time.clockMovedBack ? 2 : 0;
}

// The input without the characters that draw nothing (an answer holding one would look right
// and be marked wrong): the page puts this back into the field.
DDT_EXPORT const char* ddt_visible_text() {
    return Return(Utf8(WithoutInvisibleCharacters(Utf32(ThePage().input))));
}
