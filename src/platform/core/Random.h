#pragma once
#include <cstdint>
#include <functional>
#include <random>

namespace cr {

// An engine's random source. Seeded, it repeats; tests may script the draws.
class Random {
public:
    Random(); // seeded from the system
    // A uniform whole number from minInclusive to maxExclusive - 1.
    int32_t range(int32_t minInclusive, int32_t maxExclusive);
    // Seeds the draws and, from the same seed, the side stream.
    void seed(uint64_t s);
    // A uniform number in [0, 1) from the side stream: draws that must not move the ones of
    // range() (a drop's wear and variant come after the roll has decided it). Never scripted.
    double side();
    // The seed of stream `index` of a run seeded with `seed`: every index gets its own seed,
    // and neighbouring indices get unrelated ones.
    static uint64_t streamSeed(uint64_t seed, uint64_t index);
    // Replaces the draws (tests); an empty function restores the generator.
    void script(std::function<int32_t(int32_t, int32_t)> draw) { scripted = std::move(draw); }

private:
    std::mt19937_64 generator;
    std::mt19937_64 sideGenerator;
    std::function<int32_t(int32_t, int32_t)> scripted;
};

} // namespace cr
