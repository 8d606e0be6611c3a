#pragma once
// A settings store that keeps nothing beyond the process: for tests.
#include "platform/storage/SettingsStore.h"

namespace cr {

class MemorySettingsStore final : public SettingsStore {
public:
    MemorySettingsStore() : SettingsStore("memory") {}

protected:
    Persisted persist(const Changes&) override { return {}; }
};

} // namespace cr
