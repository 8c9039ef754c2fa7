// How long the test's logic takes for one pupil: writing the ten problems and grading the
// sheet. Both run once per program run, so anything far above a few microseconds would be a
// fault rather than a cost worth tuning.

#include "grading.h"
#include "problem_generation.h"
#include "random_source.h"
#include "test_run.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view Separator = ",";

void IgnoreMessage(const std::string&) {}

const ShowMessageFunction NoMessage = IgnoreMessage;

void BM_GenerateProblems(benchmark::State& state) {
    StandardRandomSource random;
    std::time_t now = std::time(nullptr);
    for (auto _ : state) {
        TestRun run;
        GenerateProblems(run, random, now++, Separator);
        benchmark::DoNotOptimize(run);
    }
}
BENCHMARK(BM_GenerateProblems);

// A sheet as a pupil hands it in: problems from the generator, the even rows answered with the
// quotient that grading itself shows (right), the odd rows with a wrong text.
TestRun AnsweredRun() {
    StandardRandomSource random;
    TestRun run;
    GenerateProblems(run, random, std::time(nullptr), Separator);

    TestRun solved = run;
    GradeTest(solved, Separator, NoMessage);
    for (std::size_t i = 0; i < ProblemCount; ++i)
        run.sheet.rows[i].entry = i % 2 == 0 ? solved.sheet.rows[i].answer : "0,5";
    return run;
}

void BM_GradeTest(benchmark::State& state) {
    const TestRun answered = AnsweredRun();
    TestRun check = answered;
    GradeTest(check, Separator, NoMessage);
    if (check.CorrectCount != static_cast<std::int32_t>(ProblemCount / 2))
        state.SkipWithError("the answered sheet did not grade as half right");
    for (auto _ : state) {
        // Grading is final, so every iteration grades a fresh copy; the copy is timed too.
        TestRun run = answered;
        GradeTest(run, Separator, NoMessage);
        benchmark::DoNotOptimize(run);
    }
}
BENCHMARK(BM_GradeTest);

void BM_CopyAnsweredRun(benchmark::State& state) {
    const TestRun answered = AnsweredRun();
    for (auto _ : state) {
        TestRun run = answered;
        benchmark::DoNotOptimize(run);
    }
}
BENCHMARK(BM_CopyAnsweredRun);

} // namespace

BENCHMARK_MAIN();
