/*
 * Turns a wear value into a condition, a price and a shown text, and moves a drop's identity in
 * and out of the settings store. A new identity is drawn from the side stream; a stored one is
 * read back from up to two numbered keys per entry. The condition is not stored but worked out
 * from the wear and the grading whenever it is needed. The functions that index the bands rely on
 * a grading with at least one condition.
 */
#include "game/Condition.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/SavedState.h"
#include "localisation/LanguageManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/storage/SettingsStore.h"

namespace cr {

// These names are the JSON keys, and the catalogue's checks also look some of them up as literals,
// so a rename has to be made in both places.
void Condition::describe(Describe<Condition>& d) {
    d.field("name", &Condition::name);
    d.field("below", &Condition::below);
    d.field("priceFactor", &Condition::priceFactor);
}

void Tallied::describe(Describe<Tallied>& d) {
    d.field("name", &Tallied::name);
    d.field("share", &Tallied::share);
    d.field("priceFactor", &Tallied::priceFactor);
}

void Grading::describe(Describe<Grading>& d) {
    d.field("conditions", &Grading::conditions);
    d.field("tallied", &Grading::tallied);
}

// Bounds are exclusive: with 0.1, 0.4 and 1, a wear of 0.1 is in band 1. The last band is not
// tested, so it takes whatever the others leave, including a wear of 1 or more.
int32_t conditionOf(const Grading& g, float wear) {
    for (size_t k = 0; k + 1 < g.conditions.size(); ++k)
        if (wear < g.conditions[k].below) return static_cast<int32_t>(k);
    return static_cast<int32_t>(g.conditions.size()) - 1;
}

// The overlap of the band with the range, over the range's length: for [0.2, 0.6) and a band from
// 0.1 to 0.4 it is 0.2 / 0.4 = 0.5. An empty range gives 0 without dividing. `band` must be a
// valid index.
double conditionShare(const Grading& g, int32_t band, float low, float high) {
    const auto k = static_cast<size_t>(band);
    const double from = std::max<double>(low, k == 0 ? 0 : g.conditions[k - 1].below);
    const double to = std::min<double>(high, g.conditions[k].below);
    return to > from ? (to - from) / (static_cast<double>(high) - low) : 0;
}

// The factors multiply: 10 at a condition factor of 0.8 and a variant factor of 3 gives 24.
float DropIdentity::price(const Grading& g, float cataloguePrice) const {
    return cataloguePrice * g.conditions[static_cast<size_t>(condition(g))].priceFactor *
           (tallied ? g.tallied.priceFactor : 1);
}

std::string identityText(Engine& e, const Grading& g, const DropIdentity& identity, bool kept) {
    char wearText[16];
    // The text is rounded but the condition is not taken from it, so 0.3996 shows as 0.400 while
    // still in a band that ends at 0.4.
    std::snprintf(wearText, sizeof wearText, "%.3f", static_cast<double>(identity.wear));
    std::string out =
        LanguageManager::getLanguageText(e, g.conditions[static_cast<size_t>(identity.condition(g))].name) + " · " +
        wearText;
    if (!identity.tallied) return out;
    out += " · " + LanguageManager::getLanguageText(e, g.tallied.name);
    return kept ? out + " " + std::to_string(openingsSince(e.settings(), identity)) : out;
}

// Takes two side draws, wear first; swapping them would change what a given stream yields.
// talliedAt stays 0 here.
DropIdentity drawIdentity(Random& r, const Grading& g, float low, float high) {
    DropIdentity out;
    const double wear = low + (high - low) * r.side();
    // A float may round the top of the range up to it; the range is open there.
    out.wear = std::min(static_cast<float>(wear), std::nextafter(high, low));
    out.tallied = r.side() < g.tallied.share;
    return out;
}

DropIdentity storedIdentity(const SettingsStore& s, int32_t entry) {
    DropIdentity out;
    const std::string wearKey = numberedKey(wearPrefix, entry);
    if (s.hasKey(wearKey)) out.wear = s.getFloat(wearKey);
    const std::string tallyKey = numberedKey(tallyPrefix, entry);
    // The key's presence marks the drop as tallied, so a stored count of 0 still counts.
    out.tallied = s.hasKey(tallyKey);
    if (out.tallied) out.talliedAt = s.getInt(tallyKey);
    return out;
}

std::vector<DropIdentity> storedIdentities(const SettingsStore& s, int32_t count) {
    std::vector<DropIdentity> out(static_cast<size_t>(std::max(count, 0)));
    // As storedIdentity reads them: a value of another kind reads as 0.
    s.numbered(wearPrefix).forEach(count, [&](int32_t n, const StoreValue& value) {
        const auto* wear = std::get_if<float>(&value);
        out[static_cast<size_t>(n)].wear = wear ? *wear : 0.f;
    });
    s.numbered(tallyPrefix).forEach(count, [&](int32_t n, const StoreValue& value) {
        DropIdentity& d = out[static_cast<size_t>(n)];
        d.tallied = true;
        const auto* at = std::get_if<int32_t>(&value);
        d.talliedAt = at ? *at : 0;
    });
    return out;
}

// An untallied identity leaves an older tally key in place, so a reused entry number needs
// forgetIdentity first.
void storeIdentity(SettingsStore& s, int32_t entry, const DropIdentity& identity) {
    s.setFloat(numberedKey(wearPrefix, entry), identity.wear);
    if (identity.tallied) s.setInt(numberedKey(tallyPrefix, entry), identity.talliedAt);
}

void forgetIdentity(SettingsStore& s, int32_t entry) {
    for (const char* prefix : {wearPrefix, tallyPrefix})
        if (const std::string key = numberedKey(prefix, entry); s.hasKey(key)) s.deleteKey(key);
}

int32_t openingsSince(const SettingsStore& s, const DropIdentity& identity) {
    // Kept at 100 openings and read at 120 gives 20; a counter below the stored one gives 0.
    return std::max(0, s.getInt("achievement0") - identity.talliedAt);
}

} // namespace cr
