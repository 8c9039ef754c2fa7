#include "random_source.h"

#include <array>

std::uint32_t SystemEntropy() {
    static std::random_device device;
    return device();
}

void StandardRandomSource::Seed(std::uint32_t clockSeed) {
    // Eight words of entropy beside the clock fill enough of the generator's state that no two
    // runs can be told apart by their start time.
    std::array<std::uint32_t, 9> words{clockSeed};
    for (std::size_t i = 1; i < words.size(); ++i) {
        words[i] = entropy_();
    }
    std::seed_seq sequence(words.begin(), words.end());
    engine_.seed(sequence);
}

void SeedRandom(RandomSource& source, std::time_t now) {
    source.Seed(static_cast<std::uint32_t>(now));
}

int RandomBelow(RandomSource& source, int n) {
    if (n == 0) {
        return 0;
    }
    return static_cast<int>(source.Next() % n);
}
