#pragma once
// What makes one drop its own beyond its weapon: a wear value, the condition that follows from
// it, and whether it is a tallied one. Drawn from the random source's side stream when the roll
// has decided the weapon, so the roll's own draws stay as they are.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace cr {

class Engine;
class Random;
class SettingsStore;

struct Condition {
    const char* name;
    float below;       // the band's wear values run from the band before's `below` up to this
    float priceFactor; // on the weapon's catalogue price
};
// From the best, near wear 0, to the most worn.
inline constexpr std::array<Condition, 5> conditions{{{"Mint", 0.10f, 1.8f},
                                                      {"Clean", 0.25f, 1.25f},
                                                      {"Scuffed", 0.45f, 1.0f},
                                                      {"Weathered", 0.70f, 0.8f},
                                                      {"Battered", 1.0f, 0.6f}}};
// The band of `wear`; a value beyond [0, 1) reads as the nearest band.
int32_t conditionOf(float wear);
// The chance that a wear drawn uniformly from [low, high) falls in `band`.
double conditionShare(int32_t band, float low, float high);

struct DropIdentity {
    // What an entry kept before drops had their own identity reads as: a wear in the band
    // whose factor is 1, so it still sells for the catalogue price it was shown with.
    static constexpr float unknownWear = 0.35f;
    // About one drop in this many is tallied; a tallied drop is worth talliedFactor times as much.
    static constexpr double talliedShare = 0.1;
    static constexpr float talliedFactor = 2;
    static constexpr const char* talliedName = "Tallied";

    float wear = unknownWear;
    bool tallied = false;
    int32_t talliedAt = 0; // "achievement0" (the openings) when it was kept

    int32_t condition() const { return conditionOf(wear); }
    float price(float cataloguePrice) const;
};

// Wear uniform in [low, high), then the variant.
DropIdentity drawIdentity(Random& r, float low, float high);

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
std::string identityText(Engine& e, const DropIdentity& identity, bool kept);

} // namespace cr
