#pragma once
#include <cstdint>

#include "platform/core/Math.h"

namespace cr {

// The rarity colours, blue to gold: apart in hue and in lightness, so that purple and pink do
// not meet. Ink (#0d0e12) on each of them, and each of them on the dark cards (#1a2030),
// reads at 4.5:1 or better. The weapon art and the filter chips use the same five.
inline constexpr Color rarityColors[5] = {
    {0x5c / 255.f, 0x9d / 255.f, 1, 1}, // #5c9dff
    {0x9e / 255.f, 0x6c / 255.f, 1, 1}, // #9e6cff
    {1, 0x85 / 255.f, 0xcc / 255.f, 1}, // #ff85cc
    {1, 0x6b / 255.f, 0x4f / 255.f, 1}, // #ff6b4f
    {1, 0xd5 / 255.f, 0x4f / 255.f, 1}, // #ffd54f
};
inline constexpr const char* rarityNames[5] = {"Blue", "Purple", "Pink", "Red", "Gold"};

inline bool isRarity(int32_t level) { return level >= 0 && level < 5; }

} // namespace cr
