#include "platform/core/Random.h"

namespace cr {

Random::Random() : generator{std::random_device{}()} {}

int32_t Random::range(int32_t minInclusive, int32_t maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    if (scripted) return scripted(minInclusive, maxExclusive);
    return std::uniform_int_distribution<int32_t>(minInclusive, maxExclusive - 1)(generator);
}

} // namespace cr
