#pragma once
// The luck journal: one row per opening, kept in the settings file beside the settings and
// written in the same transaction as they are.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cr {

// What became of an opening's drop: left (also an opening left before its drop), kept in the
// inventory, or kept and later sold.
enum class JournalFate { Left, Kept, Sold };
inline constexpr std::array<std::string_view, 3> journalFateNames{"left", "kept", "sold"};
std::optional<JournalFate> journalFateNamed(std::string_view name);

struct JournalRow {
    std::string time;    // local time the key was spent: "2026-12-23 21:55:30"
    int32_t caseIndex = 0;
    std::string item;    // the drop's item id; empty while there is no drop
    int32_t rarity = -1; // the drop's level, -1 while there is no drop
    float price = 0;     // the drop's price in the catalogue when it dropped
    float balance = 0;   // the balance when the key was spent
    int32_t entry = -1;  // the inventory entry it was kept in, -1 when it was not kept
    JournalFate fate = JournalFate::Left;
    friend bool operator==(const JournalRow&, const JournalRow&) = default;
};

using Journal = std::vector<JournalRow>;

// The layout of the journal's table; a file with another one keeps its journal untouched.
inline constexpr int journalSchemaVersion = 1;

} // namespace cr
