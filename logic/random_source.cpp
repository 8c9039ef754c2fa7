#include "random_source.h"

void SeedRandom(RandomSource& source, std::time_t now) {
    source.Seed(static_cast<std::uint32_t>(now));
}

int RandomBelow(RandomSource& source, int n) {
    if (n == 0) {
        return 0;
    }
    return static_cast<int>(source.Next() % n);
}
