#include "platform/storage/SettingsStore.h"

namespace cr {

template <class T>
T SettingsStore::get(const std::string& key) const {
    const auto it = values.find(key);
    if (it == values.end()) return T{};
    const T* value = std::get_if<T>(&it->second);
    return value ? *value : T{};
}

bool SettingsStore::hasKey(const std::string& key) const { return values.contains(key); }

std::optional<SettingKind> SettingsStore::kindOf(const std::string& key) const {
    const auto it = values.find(key);
    if (it == values.end()) return std::nullopt;
    return static_cast<SettingKind>(it->second.index());
}

int32_t SettingsStore::getInt(const std::string& key) const { return get<int32_t>(key); }
float SettingsStore::getFloat(const std::string& key) const { return get<float>(key); }
std::string SettingsStore::getString(const std::string& key) const { return get<std::string>(key); }

void SettingsStore::setInt(const std::string& key, int32_t value) { set(key, value); }
void SettingsStore::setFloat(const std::string& key, float value) { set(key, value); }
void SettingsStore::setString(const std::string& key, const std::string& value) { set(key, value); }

void SettingsStore::set(const std::string& key, Value value) {
    Value& slot = values[key];
    slot = std::move(value);
    persistSet(key, slot);
}

// Both deletes reach the backend even when the mirror has nothing to remove, so that rows
// left behind by an earlier failed write get another chance to go.
void SettingsStore::deleteKey(const std::string& key) {
    values.erase(key);
    persistDelete(key);
}

void SettingsStore::deleteAll() {
    values.clear();
    persistDeleteAll();
}

} // namespace cr
