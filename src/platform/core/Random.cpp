#include "platform/core/Random.h"

#include <random>

#include "platform/reflect/TypeInfo.h"

namespace cr {
namespace {
std::mt19937_64& generator() {
    static std::mt19937_64 g{std::random_device{}()};
    return g;
}
std::function<int32_t(int32_t, int32_t)>& scripted() {
    static std::function<int32_t(int32_t, int32_t)> f;
    return f;
}
} // namespace

int32_t Random::range(int32_t minInclusive, int32_t maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    if (scripted()) return scripted()(minInclusive, maxExclusive);
    return std::uniform_int_distribution<int32_t>(minInclusive, maxExclusive - 1)(generator());
}

void Random::seed(uint64_t s) { generator().seed(s); }
void Random::script(std::function<int32_t(int32_t, int32_t)> draw) { scripted() = std::move(draw); }

CASEROLL_RESET([] { Random::script({}); });

} // namespace cr
