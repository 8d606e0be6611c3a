#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/CasesSort.h"

namespace cr {

// Drops counted over real openings of one case: per rarity level, per weapon within it, and
// of each weapon's drops, per condition and tallied.
struct CaseOdds {
    struct Weapon {
        std::string name;
        long drops = 0;
        std::vector<long> conditionDrops; // by the catalogue's conditions, best first
        long talliedDrops = 0;

        // Of this weapon's drops.
        double conditionShare(size_t band) const;
        double talliedShare() const;
    };
    int32_t caseIndex = 0;
    std::string caseName;
    long openings = 0;
    std::array<long, 5> levelDrops{};
    std::array<std::vector<Weapon>, 5> weapons; // in the order of the case's rarity lists
    // For readers of the file (the reader here leaves them): the key's price in the catalogue
    // and the mean sale price of the drops, conditions and variants included.
    float keyPrice = 0;
    double expectedReturn = 0;

    double levelShare(int level) const;
    double weaponShare(int level, size_t weapon) const;
    // Whether the record still describes the case as the catalogue has it: the same name
    // and the same weapons, in the same order.
    bool describes(const CasesSort::Case& c) const;
};

// The measured odds of the catalogue, as `caseroll odds --json` writes them and the odds
// panel reads them (assets/odds/measured.json).
struct OddsData {
    static constexpr int formatVersion = 2;
    static constexpr const char* shippedFile = "odds/measured.json";

    uint64_t seed = 0;
    std::vector<CaseOdds> cases;

    // Null for a case the data does not hold.
    const CaseOdds* find(int32_t caseIndex) const;
    // The counts and, for readers, the shares they make.
    std::string json() const;
    // Throws std::runtime_error naming `file` and what is wrong.
    static OddsData parse(const std::string& text, const std::string& file);
};

} // namespace cr
