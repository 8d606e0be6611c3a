/*
 * Exchanges ten inventory entries for one drawn weapon. input() reads an entry into an Input,
 * valid() judges the ten together, and outcomes() lists what they can give. sign() checks them
 * again against the store, then draws and writes. outcomes() and draw() must keep the same odds,
 * since one states the chances that the other plays out. The helpers above them index the
 * catalogue by ids that have already been checked.
 */
#include "game/TradeUp.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "game/Collection.h"
#include "game/Inventory.h"
#include "game/Journal.h"
#include "platform/core/Random.h"
#include "platform/storage/SettingsStore.h"

namespace cr {

namespace {

// Null when any of the three indexes falls outside the catalogue, so ids from stored text can be
// tried here first. The pointer leads into `cases` and lasts only as long as that stays unchanged.
const CasesSort::Item* weaponOf(const std::vector<CasesSort::Case>& cases, const ItemId& id) {
    if (id.caseIndex < 0 || id.caseIndex >= static_cast<int32_t>(cases.size())) return nullptr;
    const std::vector<CasesSort::Item>* list = cases[static_cast<size_t>(id.caseIndex)].level(id.level);
    if (!list || id.weapon < 0 || id.weapon >= static_cast<int32_t>(list->size())) return nullptr;
    return &(*list)[static_cast<size_t>(id.weapon)];
}

// Indexes and dereferences without a check: the input must have passed weaponOf, and its level
// must be at most highestInputLevel.
const std::vector<CasesSort::Item>& resultsOf(const std::vector<CasesSort::Case>& cases, const TradeUp::Input& in) {
    return *cases[static_cast<size_t>(in.id.caseIndex)].level(in.id.level + 1);
}

TradeUp::Outcome outcomeOf(const std::vector<CasesSort::Case>& cases, const Grading& g,
                           const std::vector<TradeUp::Input>& in, const ItemId& id) {
    TradeUp::Outcome out;
    out.id = id;
    const CasesSort::Item& w = *weaponOf(cases, id);
    // The wear goes in before the price is asked for, because the price is worked out from the
    // identity. The chance stays 0 for the caller to fill.
    out.identity.wear = TradeUp::resultWear(in, w);
    out.price = out.identity.price(g, w.itemPrice);
    return out;
}

} // namespace

std::optional<TradeUp::Input> TradeUp::input(const SettingsStore& s, const std::vector<CasesSort::Case>& cases,
                                             const Grading& g, int32_t entry) {
    // A sold entry's marker reads as weapon 0-0-0 to the item id's parse: it is no input.
    const std::string item = s.getString(numberedKey("InvId", entry));
    const std::optional<ItemId> id = item == soldMarker ? std::nullopt : parseItemId(item);
    const CasesSort::Item* w = id ? weaponOf(cases, *id) : nullptr;
    if (!w) return std::nullopt;
    Input in;
    in.entry = entry;
    in.id = *id;
    in.identity = storedIdentity(s, entry);
    in.price = in.identity.price(g, w->itemPrice);
    return in;
}

bool TradeUp::valid(const std::vector<CasesSort::Case>& cases, const std::vector<Input>& in) {
    // The size comes first: front() below needs a non-empty list.
    if (static_cast<int32_t>(in.size()) != inputs) return false;
    const int32_t level = in.front().id.level;
    if (level < 0 || level > highestInputLevel) return false;
    std::set<int32_t> entries;
    // The order of the tests matters, as resultsOf may only see an input whose weapon was found. A
    // failed insert means an entry listed twice, which would pay with one weapon for two.
    for (const Input& i : in)
        if (i.id.level != level || !weaponOf(cases, i.id) || !entries.insert(i.entry).second ||
            resultsOf(cases, i).empty())
            return false;
    return true;
}

float TradeUp::resultWear(const std::vector<Input>& in, const CasesSort::Item& result) {
    double sum = 0;
    for (const Input& i : in) sum += i.identity.wear;
    // No inputs count as mean 0, which gives wearLow and avoids 0 / 0. With a mean of 0.3 and a
    // range of 0.1 to 0.6 the result is 0.1 + 0.3 * 0.5 = 0.25.
    const double mean = in.empty() ? 0 : sum / static_cast<double>(in.size());
    const double wear = result.wearLow + mean * (result.wearHigh - result.wearLow);
    // As a drawn wear, the range is open at its top.
    return std::min(static_cast<float>(wear), std::nextafter(result.wearHigh, result.wearLow));
}

std::vector<TradeUp::Outcome> TradeUp::outcomes(const std::vector<CasesSort::Case>& cases, const Grading& g,
                                                const std::vector<Input>& in) {
    std::vector<Outcome> out;
    if (!valid(cases, in)) return out;
    std::vector<int32_t> perCase(cases.size(), 0);
    for (const Input& i : in) ++perCase[static_cast<size_t>(i.id.caseIndex)];
    const int32_t level = in.front().id.level + 1;
    for (size_t c = 0; c < cases.size(); ++c) {
        // Skipped before its list is touched: valid() has looked at the next level only in cases
        // that gave an input.
        if (!perCase[c]) continue;
        const auto& list = *cases[c].level(level);
        const double caseShare = static_cast<double>(perCase[c]) / inputs;
        for (size_t w = 0; w < list.size(); ++w) {
            Outcome o = outcomeOf(cases, g, in, ItemId{static_cast<int32_t>(c), level, static_cast<int32_t>(w)});
            // Four of the ten from a case with five weapons at this level give each 0.4 / 5 =
            // 0.08. Over all results the chances add up to 1, so expectedValue needs no division.
            o.chance = caseShare / static_cast<double>(list.size());
            out.push_back(o);
        }
    }
    return out;
}

double TradeUp::expectedValue(const std::vector<Outcome>& outcomes) {
    double sum = 0;
    for (const Outcome& o : outcomes) sum += o.chance * o.price;
    return sum;
}

double TradeUp::total(const std::vector<Input>& in) {
    double sum = 0;
    for (const Input& i : in) sum += i.price;
    return sum;
}

TradeUp::Outcome TradeUp::draw(Random& r, const std::vector<CasesSort::Case>& cases, const Grading& g,
                               const std::vector<Input>& in) {
    // Picking an input evenly weights the cases by their number of inputs, as caseShare does in
    // outcomes(). The result is used directly as an index, so range's upper bound must be
    // exclusive and `in` must not be empty.
    const Input& from = in[static_cast<size_t>(r.range(0, static_cast<int32_t>(in.size())))];
    const auto weapons = static_cast<int32_t>(resultsOf(cases, from).size());
    Outcome o = outcomeOf(cases, g, in, ItemId{from.id.caseIndex, from.id.level + 1, r.range(0, weapons)});
    o.chance = 0;
    return o;
}

std::optional<int32_t> TradeUp::sign(SettingsStore& s, const std::vector<CasesSort::Case>& cases, const Grading& g,
                                     const std::vector<Input>& in, Random& r, const std::string& time) {
    if (!valid(cases, in)) return std::nullopt;
    // The inputs may have been read a while ago; an entry sold or replaced since then no longer
    // matches its rebuilt id. All refusals come before the first write, so a refused contract
    // leaves the store as it was.
    for (const Input& i : in)
        if (s.getString(numberedKey("InvId", i.entry)) != fillItemId(i.id.caseIndex, i.id.level, i.id.weapon))
            return std::nullopt;
    const std::optional<int32_t> highest = highestInventoryEntry(s);
    // One past the highest stored entry, whatever inv_count says, so no existing entry is
    // overwritten.
    const int32_t n = highest ? saturatingAdd(*highest, 1) : 0;
    // The count written below is n + 1, which would overflow at this limit.
    if (n == std::numeric_limits<int32_t>::max()) return std::nullopt;

    const Outcome result = draw(r, cases, g, in);
    JournalRow contract;
    contract.kind = JournalKind::TradeUp;
    contract.time = time;
    contract.balance = storedBalance(s);
    contract.caseIndex = result.id.caseIndex;
    contract.item = fillItemId(result.id.caseIndex, result.id.level, result.id.weapon);
    contract.rarity = result.id.level;
    contract.price = result.price;
    contract.wear = result.identity.wear;
    contract.entry = n;
    contract.fate = JournalFate::Kept;
    for (const Input& i : in) {
        Inventory::retireEntry(s, i.entry, JournalFate::Traded);
        contract.given.push_back(i.entry);
    }
    // The row is moved away here, so the lines after it read from `result`.
    JournalTable::of(s).add(std::move(contract));
    s.setString(numberedKey("InvId", n), fillItemId(result.id.caseIndex, result.id.level, result.id.weapon));
    storeIdentity(s, n, result.identity);
    // Readers stop below the count, so it must pass n for the new entry to be seen: highest 41
    // gives entry 42 and count 43.
    s.setInt("inv_count", n + 1);
    Collection::keep(s, cases[static_cast<size_t>(result.id.caseIndex)], result.id);
    addToCounter(s, signedKey, 1);
    return n;
}

} // namespace cr
