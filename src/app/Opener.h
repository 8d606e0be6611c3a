#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "game/Condition.h"
#include "game/SavedState.h"
#include "platform/core/Engine.h"
#include "platform/storage/MemorySettingsStore.h"

namespace cr {

// One real opening, headless, at the fixed step: what it dropped.
struct Opened {
    std::string itemName;     // the dropped tile's name, an item id
    std::optional<ItemId> id; // none when the name is not a catalogue weapon's
    DropIdentity identity;
    float price = 0; // the drop's own price: its condition's and variant's
    long frames = 0; // of the roll
};

// One engine with its own store and a pristine case screen, kept asleep; every opening runs
// on a fresh copy of it, as every opening in the game runs on a freshly loaded screen. An
// engine lives on one thread: each thread makes its own.
class Opener {
public:
    explicit Opener(const std::filesystem::path& assets);

    // Opens case `caseIndex` with the draws of a stream seeded with `seed`. Throws
    // std::runtime_error when the roll does not stop.
    Opened open(int32_t caseIndex, uint64_t seed);

private:
    MemorySettingsStore store;
    Engine engine;
    Engine::Installed storeIn;
    Object* pristine = nullptr;
};

} // namespace cr
