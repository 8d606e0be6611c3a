#pragma once
// A settings store that keeps nothing beyond the process: for tests.
#include "platform/storage/SettingsStore.h"

namespace cr {

class MemorySettingsStore final : public SettingsStore {
protected:
    void persistSet(const std::string&, const Value&) override {}
    void persistDelete(const std::string&) override {}
    void persistDeleteAll() override {}
};

} // namespace cr
