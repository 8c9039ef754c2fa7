#pragma once

#include "random_source.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// One scripted draw: RandomBelow(modulus) is to return value.
struct Draw {
    int modulus;
    int value;
};

// Replays a script of draws. Each draw is served as value + modulus, which gives `value` only
// under the modulus the script expects: a draw taken with another modulus, or out of order,
// comes out as a different number and shows in the texts.
class ScriptedRandom final : public RandomSource {
public:
    explicit ScriptedRandom(std::vector<Draw> script)
        : script_(std::move(script)) {}

    void Seed(std::uint32_t seed) override { seeds_.push_back(seed); }

    std::int64_t Next() override {
        if (next_ >= script_.size()) {
            ++overdrawn_;
            return 0;
        }
        const Draw draw = script_[next_++];
        return draw.value + draw.modulus;
    }

    std::size_t Remaining() const { return script_.size() - next_; }
    int Overdrawn() const { return overdrawn_; }
    const std::vector<std::uint32_t>& Seeds() const { return seeds_; }

private:
    std::vector<Draw> script_;
    std::size_t next_ = 0;
    int overdrawn_ = 0;
    std::vector<std::uint32_t> seeds_;
};
