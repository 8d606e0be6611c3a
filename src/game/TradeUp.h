#pragma once
// The trade-up contract: ten kept weapons of one rarity, blue to red, signed away for one of
// the next rarity, drawn from the cases the ten came from in proportion to how many came from
// each, with a wear that follows the mean wear of the ten.
#include <cstdint>
#include <optional>
#include <vector>

#include "game/CasesSort.h"
#include "game/Condition.h"
#include "game/SavedState.h"

namespace cr {

class Random;
class SettingsStore;

struct TradeUp {
    static constexpr int32_t inputs = 10;
    static constexpr int32_t highestInputLevel = 3;          // red gives gold
    static constexpr const char* signedKey = "achievement7"; // the contracts signed

    struct Input {
        int32_t entry = 0;
        ItemId id;
        DropIdentity identity;
        float price = 0; // its own price: the catalogue's for its condition and variant
    };
    struct Outcome {
        ItemId id;
        double chance = 0;
        DropIdentity identity; // the wear the result comes with; never tallied
        float price = 0;
    };

    // The kept weapon in inventory entry `entry`; none for a sold or unknown one.
    static std::optional<Input> input(const SettingsStore& s, const std::vector<CasesSort::Case>& cases,
                                      const Grading& g, int32_t entry);
    // Ten inputs of different entries and one level from blue to red, whose cases have a weapon
    // of the next level.
    static bool valid(const std::vector<CasesSort::Case>& cases, const std::vector<Input>& in);
    // The mean wear of the inputs, put into the result's wear range at the same place:
    // low + mean * (high - low).
    static float resultWear(const std::vector<Input>& in, const CasesSort::Item& result);
    // Every possible result with its chance, in case and weapon order; empty for inputs that
    // are not valid().
    static std::vector<Outcome> outcomes(const std::vector<CasesSort::Case>& cases, const Grading& g,
                                         const std::vector<Input>& in);
    static double expectedValue(const std::vector<Outcome>& outcomes);
    static double total(const std::vector<Input>& in);
    // Draws the result: an input at random, which names the case, then a weapon of the next
    // level of that case.
    static Outcome draw(Random& r, const std::vector<CasesSort::Case>& cases, const Grading& g,
                        const std::vector<Input>& in);
    // Signs the contract at local time `time`: the ten entries sold (their journal rows with
    // them), the result kept in a new entry and in its case's collection, and the contract's
    // own journal row, all in the settings' next commit. Returns the new entry; none when the
    // inputs do not stand as they were read or are not valid(), and then nothing changes.
    static std::optional<int32_t> sign(SettingsStore& s, const std::vector<CasesSort::Case>& cases, const Grading& g,
                                       const std::vector<Input>& in, Random& r, const std::string& time);
};

} // namespace cr
