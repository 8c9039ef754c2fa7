/*
 * Checks the countdown a pupil sees: its text, its last-minute flag, the wait until the text next
 * changes, and the spoken-style notices at five minutes and one minute. The view is derived from a
 * run and a clock reading, so tests pass made-up instants and never wait. A shared table of
 * remaining times drives both the text checks and the checks of the wait. The announcements are
 * tested on pairs of successive readings, first tick by tick and then with jumps.
 */
#include "time_left.h"

#include "grading.h"
#include "problem_generation.h"
#include "test_lifecycle.h"

#include "example_problems.h"
#include "scripted_random.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;
using std::chrono::nanoseconds;

struct LeftCase {
    const char* name;
    nanoseconds left;
    const char* text;
    bool lastMinute;
};

std::ostream& operator<<(std::ostream& out, const LeftCase& c) {
    return out << c.name;
}

// Part seconds round up, so 599,5 s still reads 10:00 and 0:00 appears only when no time is left.
// The flag follows the exact time: 60 s plus 1 ns reads 1:01 and is not yet the last minute, while
// exactly 60 s is.
const LeftCase LeftCases[] = {
    {"AtTheStart", 600s, "Осталось: 10:00", false},
    {"JustAfterTheStart", 599s + 999'999'999ns, "Осталось: 10:00", false},
    {"HalfASecondIn", 599500ms, "Осталось: 10:00", false},
    {"OneSecondIn", 599s, "Осталось: 9:59", false},
    {"TenSecondsIn", 590s, "Осталось: 9:50", false},
    {"OneMinuteAndASecondLeft", 61s, "Осталось: 1:01", false},
    {"JustOverOneMinuteLeft", 60s + 1ns, "Осталось: 1:01", false},
    {"OneMinuteLeft", 60s, "Осталось: 1:00", true},
    {"JustUnderOneMinuteLeft", 59500ms, "Осталось: 1:00", true},
    {"NineSecondsLeft", 9s, "Осталось: 0:09", true},
    {"OneSecondLeft", 1s, "Осталось: 0:01", true},
    {"LessThanASecondLeft", 300ms, "Осталось: 0:01", true},
    {"Passed", 0s, "Осталось: 0:00", true},
};

class TimeLeftTest : public testing::TestWithParam<LeftCase> {
protected:
    void SetUp() override {
        ScriptedRandom random(ExampleDraws());
        GenerateProblems(run, random, 0, ",");
    }
    const SteadyTime start = SteadyTime{} + 1000h;
    TestRun run;
};

TEST_P(TimeLeftTest, RunningTestShowsTheTimeLeftRoundedUpAndRedInTheLastMinute) {
    const LeftCase& c = GetParam();
    StartTest(run, start);
    // Turns the time left into a clock reading: with 590 s left of 600 s, the view is taken 10 s
    // after the start.
    const TimeLeftView view = ViewTimeLeft(run, start + TimeLimit - c.left);
    EXPECT_TRUE(view.visible);
    EXPECT_EQ(view.text, c.text);
    EXPECT_EQ(view.lastMinute, c.lastMinute);
    EXPECT_EQ(TimeLeftText(c.left), c.text);
}

TEST_P(TimeLeftTest, TheTextHoldsUntilTheNextChangeAndChangesThen) {
    const nanoseconds left = GetParam().left;
    // With no time left there is no further change to wait for, so the checks for a positive wait
    // do not apply.
    if (left <= 0s) {
        EXPECT_EQ(UntilTimeLeftChanges(left), 0ns);
        return;
    }
    const nanoseconds wait = UntilTimeLeftChanges(left);
    EXPECT_GT(wait, 0ns);
    EXPECT_LE(wait, 1s);
    // With 599,5 s left the wait is 500 ms: 1 ns before it ends the text is still 10:00, and at
    // 599 s exactly it becomes 9:59. Both sides of the boundary are checked, so a wait too short
    // or too long fails.
    EXPECT_EQ(TimeLeftText(left - wait + 1ns), TimeLeftText(left));
    EXPECT_NE(TimeLeftText(left - wait), TimeLeftText(left));
}

INSTANTIATE_TEST_SUITE_P(TimeLeft, TimeLeftTest, testing::ValuesIn(LeftCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every second of the ten minutes, against the clock face a pupil reads: minutes without a
// leading zero, seconds always in two digits (9:10, 0:05).
TEST(TimeLeftText, EverySecondFromTenMinutesDownToOneReadsAsAClock) {
    std::set<std::string> texts;
    // Stops at 1 because the offsets below would take a value of 0 into negative time.
    for (int second = 600; second >= 1; --second) {
        char clock[16];
        std::snprintf(clock, sizeof clock, "%d:%02d", second / 60, second % 60);
        const std::string expected = std::string("Осталось: ") + clock;
        const nanoseconds left = std::chrono::seconds(second);
        EXPECT_EQ(TimeLeftText(left), expected);
        EXPECT_EQ(TimeLeftText(left - 500ms), expected);
        // Just 1 ns above the next lower second, the text must still show the current one. For
        // second 1 this leaves 1 ns, which reads 0:01.
        EXPECT_EQ(TimeLeftText(left - 999'999'999ns), expected);
        texts.insert(expected);
    }
    // A set drops duplicates, so 600 entries mean that no two seconds share a text.
    EXPECT_EQ(texts.size(), 600u);
    EXPECT_EQ(TimeLeftText(std::chrono::seconds(550)), "Осталось: 9:10");
}

// Reuses the generated run and the start time in a suite without parameters. Tests here must not
// call GetParam, which has no value under TEST_F.
class TimeLeftStateTest : public TimeLeftTest {};

TEST_F(TimeLeftStateTest, IsHiddenBeforeTheStartAndAfterGrading) {
    EXPECT_FALSE(ViewTimeLeft(run, start).visible);
    StartTest(run, start);
    EXPECT_TRUE(ViewTimeLeft(run, start + 5min).visible);
    GradeTest(run, ",", [](const std::string&) {});
    // Equality with a default view shows that no old text or last-minute flag survives grading.
    EXPECT_EQ(ViewTimeLeft(run, start + 5min), TimeLeftView{});
}

} // namespace

namespace {

using std::chrono::seconds;

// Readings of the clock as the window's ticker takes them: just after each shown second
// begins, at a few depths into it.
const nanoseconds Depths[] = {0ns, 1ns, 250ms, 999'999'999ns};

TEST(TimeLeftAnnouncement, EveryTickOfTheTenMinutesAnnouncesOnlyAt5And1MinutesLeft) {
    for (const nanoseconds depth : Depths) {
        std::vector<std::pair<int, std::string>> said;
        // The first tick is compared with the full limit; at depth 0 both readings are equal and
        // nothing may be announced.
        nanoseconds before = TimeLimit;
        for (int second = 600; second >= 0; --second) {
            // At the deepest reading, second 301 gives 300 s plus 1 ns, still above the mark; the
            // next tick gives 299 s plus 1 ns and crosses it.
            const nanoseconds now = seconds(second) - depth;
            const std::string announcement = TimeLeftAnnouncement(before, now);
            if (!announcement.empty()) {
                said.emplace_back(second, announcement);
            }
            before = now;
        }
        // The tick on which the label first reads 5:00, and the one on which it reads 1:00.
        const std::vector<std::pair<int, std::string>> expected = {{300, "Осталось 5 минут"},
                                                                   {60, "Осталось 1 минута"}};
        EXPECT_EQ(said, expected) << "at " << depth.count() << " ns into each second";
    }
}

struct JumpCase {
    const char* name;
    nanoseconds before;
    nanoseconds now;
    const char* announcement;
};

std::ostream& operator<<(std::ostream& out, const JumpCase& c) {
    return out << c.name;
}

// A mark counts as passed when the earlier reading is above it and the later one is at or below
// it. Of two marks passed at once only the lower is announced, and nothing is once the later
// reading is zero or less.
const JumpCase JumpCases[] = {
    {"NoMarkPassed", 400s, 301s, ""},
    {"ReachesFiveMinutes", 301s, 300s, "Осталось 5 минут"},
    {"WithinTheFiveMinuteSecond", 300s, 299s + 1ns, ""},
    {"PastFiveMinutesAtOnce", 301s, 250s, "Осталось 5 минут"},
    {"BothMarksAtOnceGiveTheLower", 400s, 30s, "Осталось 1 минута"},
    {"ReachesOneMinute", 60s + 1ns, 60s, "Осталось 1 минута"},
    {"AfterOneMinute", 60s, 59s, ""},
    {"NothingOnceTheTimeIsUp", 61s, 0s, ""},
    {"NothingPastTheTime", 61s, -1s, ""},
    {"TheClockStandingStill", 300s, 300s, ""},
    {"NothingGoingBackUp", 299s, 301s, ""},
};

class TimeLeftAnnouncementJumps : public testing::TestWithParam<JumpCase> {};

TEST_P(TimeLeftAnnouncementJumps, AnnouncesTheLowestMarkPassedBetweenTwoReadings) {
    const JumpCase& c = GetParam();
    EXPECT_EQ(TimeLeftAnnouncement(c.before, c.now), c.announcement);
}

INSTANTIATE_TEST_SUITE_P(TimeLeft, TimeLeftAnnouncementJumps, testing::ValuesIn(JumpCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
