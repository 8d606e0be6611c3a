#include "platform/core/Random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>

namespace cr {
namespace {

// range() spells out libstdc++'s mapping so that every build draws alike; against that
// library's own distribution it gives the same numbers draw for draw, over small, odd and
// full-width spans.
TEST(Random, RangeDrawsWhatTheStandardDistributionDraws) {
    constexpr int32_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    const struct {
        int32_t min, max;
    } spans[] = {{0, 2},
                 {0, 10},
                 {1, 101},
                 {-5, 5},
                 {0, 1000003},
                 {lo, hi},
                 {lo, 0},
                 {0, hi},
                 {-3, (1 << 30) + 7},
                 {0, hi - 1}};
    for (uint64_t seed : {0ull, 7ull, 12345ull, 0xFFFFFFFFFFFFFFFFull}) {
        for (const auto& s : spans) {
            Random random;
            random.seed(seed);
            std::mt19937_64 reference(seed);
            std::uniform_int_distribution<int32_t> expected(s.min, s.max - 1);
            for (int i = 0; i < 2000; ++i)
                ASSERT_EQ(random.range(s.min, s.max), expected(reference))
                    << "seed " << seed << " [" << s.min << ", " << s.max << ") draw " << i;
        }
    }
}

} // namespace
} // namespace cr
