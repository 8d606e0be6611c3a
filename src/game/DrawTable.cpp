/*
 * Maps a roll's draw to a rarity level through ascending bands, and works out from the same bands
 * how likely a level is.
 */
#include "game/DrawTable.h"

namespace cr {

namespace {
// Bounds inclusive: 0 to 500 blue, 501 to 720 no new choice, 721 to 830 purple, 831 to 950
// pink, 951 to 990 red, 991 to 999 gold.
constexpr DrawTable::Band rollBands[] = {
    {500, 0}, {720, DrawTable::noLevel}, {830, 1}, {950, 2}, {990, 3}, {999, 4},
};
} // namespace

const DrawTable& DrawTable::roll() {
    static const DrawTable table{rollBands};
    return table;
}

// The first band that reaches the draw wins: 720 gives noLevel, 721 gives 1. Draws outside the
// table give noLevel too.
int32_t DrawTable::levelOf(int32_t draw) const {
    if (draw < 0) return noLevel;
    for (const Band& b : bands)
        if (draw <= b.last) return b.level;
    return noLevel;
}

int32_t DrawTable::drawsOf(int32_t level) const {
    int32_t count = 0, first = 0;
    for (const Band& b : bands) {
        // Both ends count: purple has 830 - 721 + 1 = 110 draws.
        if (b.level == level) count += b.last - first + 1;
        first = b.last + 1;
    }
    return count;
}

// Draws without a level are left out of the total: 501 + 110 + 120 + 40 + 9 = 780, so gold is 9 /
// 780, about 1.15%.
double DrawTable::share(int32_t level) const {
    int32_t choosing = 0;
    for (int32_t l = 0; l < levels; ++l) choosing += drawsOf(l);
    return static_cast<double>(drawsOf(level)) / choosing;
}

std::array<double, DrawTable::levels> DrawTable::shares() const {
    std::array<double, levels> out{};
    for (int32_t l = 0; l < levels; ++l) out[static_cast<size_t>(l)] = share(l);
    return out;
}

} // namespace cr
