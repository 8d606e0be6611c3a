#pragma once
#include <string>
#include <vector>

#include "game/CasesSort.h"

namespace cr {

class Engine;
class Resources;

// The cases the game offers, as the catalogue file lists them under "cases": each with its
// name, its pictures, the price of its key and five rarity lists of weapons with names, prices
// and pictures; a case's index is its position. Beside them, under "conditions" and
// "tallied", what a drop's wear and variant make of its price. Content: the game reads it and
// never changes it.
struct Catalogue {
    static constexpr const char* shippedFile = "scenes/catalogue.json";

    Grading grading;
    std::vector<CasesSort::Case> cases;

    // `file` below the content folder. Every field of a case, a weapon, a condition and the
    // variant is given, every rarity list holds a weapon, every price and factor is a finite
    // amount above 0, the conditions' bounds rise to 1, the wear an entry without one reads as
    // falls in a condition of factor 1, and the variant's share is a chance. Throws SceneError
    // naming the file, the JSON path of the value at fault and what was expected:
    //   scenes/catalogue.json: /cases/3/caseName: expected a string, got 5
    static Catalogue load(const Resources& content, const std::string& file);
    // The engine's copy of `file`, loaded on its first use: every reload reads the same one.
    static const Catalogue& of(Engine& e, const std::string& file);
};

} // namespace cr
