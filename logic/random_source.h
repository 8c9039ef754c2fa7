#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <random>

// Where the problems' numbers come from. The program uses StandardRandomSource; tests pass a
// scripted source so that they choose every draw.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual void Seed(std::uint32_t clockSeed) = 0;
    // The next value of the sequence, never negative.
    virtual std::int64_t Next() = 0;
};

// One word of the operating system's entropy (std::random_device).
std::uint32_t SystemEntropy();

// A Mersenne Twister seeded from the clock together with the operating system's entropy: copies
// started in the same second, as a classroom console starts them, still get sheets of their own.
class StandardRandomSource final : public RandomSource {
public:
    using Entropy = std::function<std::uint32_t()>;

    explicit StandardRandomSource(Entropy entropy = SystemEntropy)
        : entropy_(std::move(entropy)) {}

    void Seed(std::uint32_t clockSeed) override;
    std::int64_t Next() override { return engine_(); }

private:
    Entropy entropy_;
    std::mt19937 engine_;
};

// Seeds the source from the calendar time in whole seconds; once per program run.
void SeedRandom(RandomSource& source, std::time_t now);

// For n > 0 the next draw modulo n (0 to n - 1); for n == 0, 0 without drawing.
int RandomBelow(RandomSource& source, int n);
