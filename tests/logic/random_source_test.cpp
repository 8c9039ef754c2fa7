/*
 * Checks how raw draws become bounded values and how seeding decides the sequence. RandomBelow is
 * first run on a counting source with predictable output, then on StandardRandomSource for range
 * and evenness. The seeding tests go through DrawTen, which reseeds a source and takes ten values,
 * so that whole sequences can be compared. The last test checks that the scripted source the other
 * tests rely on reveals draws made in the wrong order.
 */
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

TEST(RandomBelow, StaysInRangeAndYieldsEveryValueEquallyOften) {
    StandardRandomSource source;
    // Seeding also mixes in system entropy, so the draws differ between runs and the counts can
    // only be checked within a tolerance.
    SeedRandom(source, 1'700'000'000);
    for (int n : {8, 9, 10}) {
        const int perValue = 20'000;
        std::vector<int> counts(static_cast<std::size_t>(n));
        for (int i = 0; i < n * perValue; ++i) {
            const int value = RandomBelow(source, n);
            ASSERT_GE(value, 0);
            ASSERT_LT(value, n);
            ++counts[static_cast<std::size_t>(value)];
        }
        // Five standard deviations of a binomial count: a fair source stays inside.
        const double sigma = std::sqrt(perValue * (1.0 - 1.0 / n));
        for (int count : counts) {
            EXPECT_NEAR(count, perValue, 5 * sigma) << "n = " << n;
        }
    }
}

std::array<int, 10> DrawTen(StandardRandomSource& source, std::time_t now) {
    SeedRandom(source, now);
    std::array<int, 10> values{};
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
    const auto drawn = DrawTen(a, 1'700'000'000);
    EXPECT_EQ(drawn, DrawTen(sameEntropy, 1'700'000'000));
    EXPECT_NE(drawn, DrawTen(otherEntropy, 1'700'000'000));
    EXPECT_NE(drawn, DrawTen(sameEntropyNextSecond, 1'700'000'001));
}

// Copies started in the same second, as a classroom console starts them, get sheets of their
// own: twenty runs in one second give twenty different sequences.
TEST(SeedRandom, RunsStartedInTheSameSecondDrawDifferentProblems) {
    std::set<std::array<int, 10>> sequences;
    for (int run = 0; run < 20; ++run) {
        StandardRandomSource source;
        sequences.insert(DrawTen(source, 1'700'000'000));
    }
    // Ten draws below 9 allow 9^10, about 3.5 billion, sequences, so a chance repeat among twenty
    // is negligible.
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
