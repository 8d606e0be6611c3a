#include "platform/core/Random.h"

namespace cr {

namespace {
// A bijective mix of 64 bits (the finaliser of the splitmix generator).
uint64_t mix(uint64_t z) {
    z += 0x9E3779B97F4A7C15;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
    return z ^ (z >> 31);
}
} // namespace

uint64_t Random::streamSeed(uint64_t seed, uint64_t index) { return mix(mix(seed) + index); }

// The side stream's index among the streams of one seed.
constexpr uint64_t sideStream = 0x5157;

Random::Random() : generator{std::random_device{}()}, sideGenerator{std::random_device{}()} {}

void Random::seed(uint64_t s) {
    generator.seed(s);
    sideGenerator.seed(streamSeed(s, sideStream));
}

// The top 53 bits as a fraction: never 1, as a library's real distribution may round to.
double Random::side() { return static_cast<double>(sideGenerator() >> 11) * 0x1p-53; }

int32_t Random::range(int32_t minInclusive, int32_t maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    if (scripted) return scripted(minInclusive, maxExclusive);
    // What libstdc++'s uniform_int_distribution makes of this generator (Lemire's nearly
    // divisionless method), written out: other standard libraries map the same draws to other
    // numbers, and a seed must give the same game in every build.
    const uint64_t span = uint64_t(int64_t(maxExclusive) - minInclusive);
    unsigned __int128 product = static_cast<unsigned __int128>(generator()) * span;
    if (uint64_t(product) < span) {
        const uint64_t threshold = -span % span;
        while (uint64_t(product) < threshold) product = static_cast<unsigned __int128>(generator()) * span;
    }
    return int32_t(int64_t(minInclusive) + int64_t(product >> 64));
}

} // namespace cr
