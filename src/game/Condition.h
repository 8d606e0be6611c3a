#pragma once
// What makes one drop its own beyond its weapon: a wear value, the condition that follows from
// it, and whether it is a tallied one. Drawn from the random source's side stream when the roll
// has decided the weapon, so the roll's own draws stay as they are.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/reflect/TypeInfo.h"

namespace cr {

class Engine;
class Random;
class SettingsStore;

// One band of wear values, as the catalogue states it.
struct Condition {
    static constexpr const char* typeName = "Condition";
    static void describe(Describe<Condition>& d);
    std::string name;
    float below = 1;       // the band's wear values run from the band before's `below` up to this
    float priceFactor = 1; // on the weapon's catalogue price
};

// The counted variant, as the catalogue states it.
struct Tallied {
    static constexpr const char* typeName = "Tallied";
    static void describe(Describe<Tallied>& d);
    std::string name;
    float share = 0;       // of all drops
    float priceFactor = 1; // on the price its condition gives
};

// The conditions, from the best, near wear 0, to the most worn, and the variant: content of the
// catalogue, whose loading checks that the bands cover [0, 1) in order.
struct Grading {
    static constexpr const char* typeName = "Grading";
    static void describe(Describe<Grading>& d);
    std::vector<Condition> conditions;
    Tallied tallied;
};

// The band of `wear`; a value beyond [0, 1) reads as the nearest band.
int32_t conditionOf(const Grading& g, float wear);
// The chance that a wear drawn uniformly from [low, high) falls in `band`.
double conditionShare(const Grading& g, int32_t band, float low, float high);

struct DropIdentity {
    // What an entry kept before drops had their own identity reads as: a wear in a band whose
    // factor is 1 (the catalogue's loading holds it there), so it still sells for the catalogue
    // price it was shown with.
    static constexpr float unknownWear = 0.35f;

    float wear = unknownWear;
    bool tallied = false;
    int32_t talliedAt = 0; // "achievement0" (the openings) when it was kept

    int32_t condition(const Grading& g) const { return conditionOf(g, wear); }
    float price(const Grading& g, float cataloguePrice) const;
};

// Wear uniform in [low, high), then the variant.
DropIdentity drawIdentity(Random& r, const Grading& g, float low, float high);

// The stored keys beside "InvId" + n: the wear (float) and, for a tallied drop only, the
// openings when it was kept (int).
inline constexpr const char* wearPrefix = "InvWear";
inline constexpr const char* tallyPrefix = "InvTally";
DropIdentity storedIdentity(const SettingsStore& s, int32_t entry);
// The identities of entries 0 to count - 1 in one pass over the stored keys: a reload looked
// two absent keys up an entry, most of its time with a large inventory.
std::vector<DropIdentity> storedIdentities(const SettingsStore& s, int32_t count);
void storeIdentity(SettingsStore& s, int32_t entry, const DropIdentity& identity);
void forgetIdentity(SettingsStore& s, int32_t entry);
// The openings since a tallied drop was kept.
int32_t openingsSince(const SettingsStore& s, const DropIdentity& identity);

// "Scuffed · 0.352" in the shown language, then " · Tallied" for a tallied drop, with the
// openings since it was kept when it is stored (`kept`).
std::string identityText(Engine& e, const Grading& g, const DropIdentity& identity, bool kept);

} // namespace cr
