/*
 * Turns the counts of a sample of case openings into JSON text and reads them back. The counts are
 * the source of truth: json() writes the shares beside them for the reader, while parse() ignores
 * those and the share methods work them out again. parse() checks the sums from the bottom up,
 * conditions to weapon, weapons to level, levels to openings, and throws std::runtime_error at the
 * first mismatch, so its caller gets a consistent whole or nothing. Levels and weapons are known
 * by their position throughout, which is why describes() compares a case with the sample in order.
 */
#include "game/OddsData.h"

#include <cmath>
#include <stdexcept>

#include "game/DrawTable.h"
#include "game/Rarity.h"
#include "game/SavedState.h"
#include "platform/reflect/TypeInfo.h"

namespace cr {

// The casts come before the division, since dividing the whole numbers would give 0: 250 drops in
// 1000 openings give 0.25. `level` indexes the array unchecked and must be 0 to 4.
double CaseOdds::levelShare(int level) const {
    return openings > 0 ? static_cast<double>(levelDrops[static_cast<size_t>(level)]) / static_cast<double>(openings)
                        : 0;
}

// A share of all the openings, not of the level: 30 drops in 1000 openings give 0.03, however many
// the level had.
double CaseOdds::weaponShare(int level, size_t weapon) const {
    return openings > 0
               ? static_cast<double>(weapons[static_cast<size_t>(level)][weapon].drops) / static_cast<double>(openings)
               : 0;
}

// at() throws for a band past the list, but a weapon without drops answers 0 before the band is
// looked at.
double CaseOdds::Weapon::conditionShare(size_t band) const {
    return drops > 0 ? static_cast<double>(conditionDrops.at(band)) / static_cast<double>(drops) : 0;
}

double CaseOdds::Weapon::talliedShare() const {
    return drops > 0 ? static_cast<double>(talliedDrops) / static_cast<double>(drops) : 0;
}

// Compares names only, not counts. A weapon added, renamed or moved within its level makes this
// false, because the counts would then be read against the wrong weapon.
bool CaseOdds::describes(const CasesSort::Case& c) const {
    if (caseName != c.caseName) return false;
    for (int l = 0; l < 5; ++l) {
        const auto& list = *c.level(l);
        const auto& mine = weapons[static_cast<size_t>(l)];
        // Must come before the loop, which indexes both lists by the same `w`.
        if (list.size() != mine.size()) return false;
        for (size_t w = 0; w < list.size(); ++w)
            if (list[w].itemName != mine[w].name) return false;
    }
    return true;
}

// The pointer goes into `cases` and holds only while that list is not changed.
const CaseOdds* OddsData::find(int32_t caseIndex) const {
    for (const CaseOdds& c : cases)
        if (c.caseIndex == caseIndex) return &c;
    return nullptr;
}

namespace {
// Six places are finer than any sample the file holds can tell apart.
double rounded(double share) { return std::round(share * 1e6) / 1e6; }
} // namespace

std::string OddsData::json() const {
    // In the order a reader looks for them, not sorted by key.
    using Json = nlohmann::ordered_json;
    Json out = {{"format", formatVersion}, {"seed", seed}, {"cases", Json::array()}};
    for (const CaseOdds& c : cases) {
        Json levels = Json::array();
        for (int l = 0; l < 5; ++l) {
            const long inLevel = c.levelDrops[static_cast<size_t>(l)];
            Json weapons = Json::array();
            for (size_t w = 0; w < c.weapons[static_cast<size_t>(l)].size(); ++w) {
                const CaseOdds::Weapon& weapon = c.weapons[static_cast<size_t>(l)][w];
                Json conditionShares = Json::array();
                for (size_t k = 0; k < weapon.conditionDrops.size(); ++k)
                    conditionShares.push_back(rounded(weapon.conditionShare(k)));
                // "share" is out of all openings and "shareInLevel" out of the level's drops: 30
                // drops in a level of 120, over 1000 openings, give 0.03 and 0.25.
                weapons.push_back(
                    {{"item", fillItemId(c.caseIndex, l, static_cast<int32_t>(w))},
                     {"name", weapon.name},
                     {"drops", weapon.drops},
                     {"share", rounded(c.weaponShare(l, w))},
                     {"shareInLevel",
                      rounded(inLevel > 0 ? static_cast<double>(weapon.drops) / static_cast<double>(inLevel) : 0.0)},
                     {"conditionDrops", weapon.conditionDrops},
                     {"conditionShares", std::move(conditionShares)},
                     {"talliedDrops", weapon.talliedDrops},
                     {"talliedShare", rounded(weapon.talliedShare())}});
            }
            // "drawTable" puts the share the draw table gives the level next to the sampled one,
            // so the two can be compared.
            levels.push_back({{"level", l},
                              {"rarity", rarityNames[l]},
                              {"drops", inLevel},
                              {"share", rounded(c.levelShare(l))},
                              {"drawTable", rounded(DrawTable::roll().share(l))},
                              {"weapons", std::move(weapons)}});
        }
        // The key price is a float, and widened to double it would show its error (2.49 as
        // 2.4900000095...), hence the rounding to cents after the cast.
        out["cases"].push_back({{"case", c.caseIndex},
                                {"name", c.caseName},
                                {"openings", c.openings},
                                {"keyPrice", std::round(static_cast<double>(c.keyPrice) * 100) / 100},
                                {"expectedReturn", std::round(c.expectedReturn * 1e4) / 1e4},
                                {"levels", std::move(levels)}});
    }
    return out.dump(1) + "\n";
}

namespace {

// Checked access to the parsed JSON: each getter returns a value of the right kind or throws, so
// callers use results without testing them. It only refers to the file name, which must outlive
// it.
struct Reader {
    const std::string& file;

    // Messages read like `odds.json: /cases/0/levels/2: missing "drops"`. It never returns, which
    // lets the checks below carry straight on after it.
    [[noreturn]] void fail(const std::string& path, const std::string& what) const {
        throw std::runtime_error(file + ": " + (path.empty() ? "/" : path) + ": " + what);
    }
    const Json& member(const Json& j, const std::string& path, const char* key) const {
        if (!j.is_object()) fail(path, "expected an object");
        auto it = j.find(key);
        if (it == j.end()) fail(path, std::string("missing \"") + key + "\"");
        return *it;
    }
    // A number written as 3.0 is refused, being a float to the JSON library. A missing key is
    // reported at the parent's path, a wrong value at its own.
    long count(const Json& j, const std::string& path, const char* key) const {
        const Json& v = member(j, path, key);
        if (!v.is_number_integer() || v.get<long long>() < 0) fail(path + "/" + key, "expected a whole number from 0");
        return v.get<long>();
    }
    std::string text(const Json& j, const std::string& path, const char* key) const {
        const Json& v = member(j, path, key);
        if (!v.is_string()) fail(path + "/" + key, "expected a string");
        return v.get<std::string>();
    }
    const Json& array(const Json& j, const std::string& path, const char* key) const {
        const Json& v = member(j, path, key);
        if (!v.is_array()) fail(path + "/" + key, "expected an array");
        return v;
    }
    // A weapon's drops per condition, which together are all its drops, and its tallied ones.
    void identities(const Json& j, const std::string& path, CaseOdds::Weapon& into) const {
        const Json& conditions = array(j, path, "conditionDrops");
        long all = 0;
        for (size_t k = 0; k < conditions.size(); ++k) {
            const Json& n = conditions[k];
            if (!n.is_number_integer() || n.get<long long>() < 0)
                fail(path + "/conditionDrops/" + std::to_string(k), "expected a whole number from 0");
            into.conditionDrops.push_back(n.get<long>());
            all += into.conditionDrops.back();
        }
        // Needs `into.drops` read beforehand. An empty list adds up to 0, so it passes only for a
        // weapon without drops.
        if (all != into.drops) fail(path, "the drops per condition do not add up to the weapon's");
        into.talliedDrops = count(j, path, "talliedDrops");
        if (into.talliedDrops > into.drops) fail(path + "/talliedDrops", "more tallied drops than drops");
    }
};

} // namespace

OddsData OddsData::parse(const std::string& text, const std::string& file) {
    // With exceptions off, bad JSON comes back as a discarded value, so that the error can name
    // the file like the others.
    Json root = Json::parse(text, nullptr, false);
    Reader r{file};
    if (root.is_discarded()) r.fail("", "not valid JSON");
    // Checked before the rest, so a file of another layout gets this advice and not a complaint
    // about some missing member.
    if (r.count(root, "", "format") != formatVersion)
        r.fail("/format", "expected format " + std::to_string(formatVersion) +
                              "; remake the file with caseroll odds --all --json");
    const Json& seed = r.member(root, "", "seed");
    // Not read through count(): a seed may use all 64 bits, and one above the signed range would
    // look negative there.
    if (!seed.is_number_unsigned() && !(seed.is_number_integer() && seed.get<long long>() >= 0))
        r.fail("/seed", "expected a whole number from 0");
    OddsData data;
    data.seed = seed.get<uint64_t>();
    const Json& cases = r.array(root, "", "cases");
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string at = "/cases/" + std::to_string(i);
        CaseOdds c;
        c.caseIndex = static_cast<int32_t>(r.count(cases[i], at, "case"));
        c.caseName = r.text(cases[i], at, "name");
        c.openings = r.count(cases[i], at, "openings");
        const Json& levels = r.array(cases[i], at, "levels");
        // Must precede the loop, which indexes the levels unchecked and takes them by position;
        // their "level" member is not read.
        if (levels.size() != 5) r.fail(at + "/levels", "expected the 5 rarity levels");
        long all = 0;
        for (size_t l = 0; l < 5; ++l) {
            const std::string lat = at + "/levels/" + std::to_string(l);
            c.levelDrops[l] = r.count(levels[l], lat, "drops");
            all += c.levelDrops[l];
            const Json& weapons = r.array(levels[l], lat, "weapons");
            long inLevel = 0;
            for (size_t w = 0; w < weapons.size(); ++w) {
                const std::string wat = lat + "/weapons/" + std::to_string(w);
                // The reference stays good while the weapon is filled in, as the list grows again
                // only on the next pass.
                CaseOdds::Weapon& weapon = c.weapons[l].emplace_back();
                weapon.name = r.text(weapons[w], wat, "name");
                weapon.drops = r.count(weapons[w], wat, "drops");
                r.identities(weapons[w], wat, weapon);
                inLevel += weapon.drops;
            }
            // Every drop is one weapon of its level.
            if (inLevel != c.levelDrops[l]) r.fail(lat, "the weapons' drops do not add up to the level's");
        }
        if (all != c.openings) r.fail(at, "the levels' drops do not add up to the openings");
        // Looked up before the case is added, or it would find itself. find() returns the first
        // match, so a second entry could never be reached.
        if (data.find(c.caseIndex)) r.fail(at + "/case", "case " + std::to_string(c.caseIndex) + " is listed twice");
        data.cases.push_back(std::move(c));
    }
    return data;
}

} // namespace cr
