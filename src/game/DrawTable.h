#pragma once
#include <array>
#include <cstdint>
#include <span>

namespace cr {

// Which rarity level each draw of a strip tile picks, and what share of the drops each level
// gets from it. A draw is a whole number from 0 to draws() - 1; a band of draws that picks no
// level makes the tile repeat the one before it.
class DrawTable {
public:
    struct Band {
        int32_t last;  // the band's highest draw; it starts after the band before it
        int32_t level; // 0 to 4, or noLevel
    };
    static constexpr int32_t noLevel = -1;
    static constexpr int32_t levels = 5;

    // The strip's table.
    static const DrawTable& roll();

    int32_t draws() const { return bands.back().last + 1; }
    // The level a draw picks, or noLevel.
    int32_t levelOf(int32_t draw) const;
    // How many of the draws pick `level`.
    int32_t drawsOf(int32_t level) const;
    // The share of the drops of `level`: its draws over all draws that pick a level, as a
    // drop's level is that of the latest fresh choice on the strip (a repeat copies the tile
    // before it, so it leaves the shares as they are).
    double share(int32_t level) const;
    std::array<double, levels> shares() const;

    std::span<const Band> bands;
};

} // namespace cr
