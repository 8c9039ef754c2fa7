#pragma once

#include <cstdint>
#include <ctime>
#include <random>

// Where the problems' numbers come from. The program uses StandardRandomSource; tests pass a
// scripted source so that they choose every draw.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual void Seed(std::uint32_t seed) = 0;
    // The next value of the sequence, never negative.
    virtual std::int64_t Next() = 0;
};

class StandardRandomSource final : public RandomSource {
public:
    void Seed(std::uint32_t seed) override { engine_.seed(seed); }
    std::int64_t Next() override { return engine_(); }

private:
    std::mt19937 engine_;
};

// Seeds the source from the calendar time in whole seconds; once per program run.
void SeedRandom(RandomSource& source, std::time_t now);

// For n > 0 the next draw modulo n (0 to n - 1); for n == 0, 0 without drawing.
int RandomBelow(RandomSource& source, int n);
