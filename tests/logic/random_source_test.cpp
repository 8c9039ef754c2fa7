#include "random_source.h"

#include "scripted_random.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <vector>

namespace {

// Yields 123, 130, 137 and so on, and its counter shows how often it was asked.
class CountingSource final : public RandomSource {
public:
    void Seed(std::uint32_t) override {}
    std::int64_t Next() override { return draws++ * 7 + 123; }
    std::int64_t draws = 0;
};

TEST(RandomBelow, ZeroIsZeroAndDrawsNothing) {
    CountingSource source;
    EXPECT_EQ(RandomBelow(source, 0), 0);
    EXPECT_EQ(source.draws, 0);
}

TEST(RandomBelow, IsTheNextDrawModuloN) {
    CountingSource source;
    EXPECT_EQ(RandomBelow(source, 8), 123 % 8);
    EXPECT_EQ(RandomBelow(source, 9), 130 % 9);
    EXPECT_EQ(RandomBelow(source, 10), 137 % 10);
    EXPECT_EQ(source.draws, 3);
}

// A false alarm here is a fair source's count straying past the margin. Each count of a value
// among N = n * perValue fair draws is binomial, with mean perValue and variance
// s2 = perValue * (1 - 1/n); Bernstein's inequality bounds its straying by t or more:
//     P(|count - perValue| >= t) <= 2 exp(-t^2 / (2 (s2 + t / 3))).
// Setting the right side to FalseAlarm / Counts and solving for t gives the margin below; by the
// union bound over the 27 counts (n = 8, 9, 10) a run fails by chance with a probability under
// FalseAlarm = 1e-10 (the generator's own bias, taking 32-bit words modulo n, moves a count by
// under 0.01). The margin is about 7.4 standard deviations, 0.7 % of a count, so a draw biased
// by 1.5 % (only the low 8 bits taken modulo 10, say) still fails, by some 16 deviations.
TEST(RandomBelow, StaysInRangeAndYieldsEveryValueEquallyOften) {
    constexpr double FalseAlarm = 1e-10;
    constexpr int Counts = 8 + 9 + 10;
    constexpr int perValue = 1'000'000;
    const double logOdds = std::log(2.0 * Counts / FalseAlarm);
    StandardRandomSource source;
    SeedRandom(source, 1'700'000'000);
    for (int n : {8, 9, 10}) {
        std::vector<int> counts(static_cast<std::size_t>(n));
        for (int i = 0; i < n * perValue; ++i) {
            const int value = RandomBelow(source, n);
            ASSERT_GE(value, 0);
            ASSERT_LT(value, n);
            ++counts[static_cast<std::size_t>(value)];
        }
        const double s2 = perValue * (1.0 - 1.0 / n);
        const double margin = logOdds / 3 + std::sqrt(logOdds * logOdds / 9 + 2 * logOdds * s2);
        for (int count : counts) {
            EXPECT_NEAR(count, perValue, margin) << "n = " << n;
        }
    }
}

// The first Count draws below 9 after seeding.
template <std::size_t Count>
std::array<int, Count> Draws(StandardRandomSource& source, std::time_t now) {
    SeedRandom(source, now);
    std::array<int, Count> values{};
    for (int& value : values) {
        value = RandomBelow(source, 9);
    }
    return values;
}

// Scripted entropy words, so that a run's draws depend on the clock and on the entropy alone.
StandardRandomSource::Entropy Words(std::uint32_t first) {
    // The lambda is mutable because it advances its own captured counter, so two sources built
    // from the same first word read identical words independently.
    return [next = first]() mutable {
        return next++;
    };
}

TEST(SeedRandom, DrawsFollowFromTheClockAndTheSystemEntropyTogether) {
    StandardRandomSource a(Words(5));
    StandardRandomSource sameEntropy(Words(5));
    StandardRandomSource otherEntropy(Words(6));
    StandardRandomSource sameEntropyNextSecond(Words(5));
    const auto drawn = Draws<10>(a, 1'700'000'000);
    EXPECT_EQ(drawn, Draws<10>(sameEntropy, 1'700'000'000));
    EXPECT_NE(drawn, Draws<10>(otherEntropy, 1'700'000'000));
    EXPECT_NE(drawn, Draws<10>(sameEntropyNextSecond, 1'700'000'001));
}

// Copies started in the same second, as a classroom console starts them, get sheets of their
// own: twenty runs in one second give twenty different sequences. Twenty draws below 9 make
// 9^20 equally likely sequences, so fair entropy repeats one among the 190 pairs of runs with
// a probability under 190 / 9^20 < 2e-17 (ten draws would leave 5e-8).
TEST(SeedRandom, RunsStartedInTheSameSecondDrawDifferentProblems) {
    std::set<std::array<int, 20>> sequences;
    for (int run = 0; run < 20; ++run) {
        StandardRandomSource source;
        sequences.insert(Draws<20>(source, 1'700'000'000));
    }
    EXPECT_EQ(sequences.size(), 20u);
}

TEST(ScriptedRandom, GivesTheScriptedValueOnlyUnderTheScriptedModulus) {
    ScriptedRandom inOrder({{8, 5}, {9, 8}});
    EXPECT_EQ(RandomBelow(inOrder, 8), 5);
    EXPECT_EQ(RandomBelow(inOrder, 9), 8);
    EXPECT_EQ(inOrder.Remaining(), 0u);

    // Asking with 9 where 8 was scripted must not return the scripted 5; otherwise a generator
    // drawing in the wrong order could still pass.
    ScriptedRandom swapped({{8, 5}, {9, 8}});
    EXPECT_NE(RandomBelow(swapped, 9), 5);
    EXPECT_NE(RandomBelow(swapped, 8), 8);
}

} // namespace
