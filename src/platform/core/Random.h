#pragma once
#include <cstdint>
#include <functional>

namespace cr {

// The one random source of the game. Seeded, it repeats; tests may script the draws.
class Random {
public:
    // A uniform whole number from minInclusive to maxExclusive - 1.
    static int32_t range(int32_t minInclusive, int32_t maxExclusive);
    static void seed(uint64_t s);
    // Replaces the draws (tests); an empty function restores the generator.
    static void script(std::function<int32_t(int32_t, int32_t)> draw);
};

} // namespace cr
