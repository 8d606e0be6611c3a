#include "platform/storage/SettingsStore.h"

#include "platform/core/Log.h"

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

std::vector<std::string> SettingsStore::keys() const {
    std::vector<std::string> out;
    out.reserve(values.size());
    for (const auto& entry : values) out.push_back(entry.first);
    return out;
}

int32_t SettingsStore::getInt(const std::string& key) const { return get<int32_t>(key); }
float SettingsStore::getFloat(const std::string& key) const { return get<float>(key); }
std::string SettingsStore::getString(const std::string& key) const { return get<std::string>(key); }

void SettingsStore::setInt(const std::string& key, int32_t value) { set(key, value); }
void SettingsStore::setFloat(const std::string& key, float value) { set(key, value); }
void SettingsStore::setString(const std::string& key, const std::string& value) { set(key, value); }

void SettingsStore::set(const std::string& key, Value value) {
    pending.keys[key] = value;
    values[key] = std::move(value);
}

// A delete is passed on even when the mirror has no such key: the file may still hold it.
void SettingsStore::deleteKey(const std::string& key) {
    values.erase(key);
    pending.keys[key] = std::nullopt;
}

void SettingsStore::deleteAll() {
    values.clear();
    pending.keys.clear();
    pending.deleteAll = true;
    for (auto& [type, writer] : writers) writer->clear();
}

void SettingsStore::report(const std::string& line) const {
    if (log) log->warn(line);
}

std::vector<StoreWriter*> SettingsStore::tablesWithChanges() const {
    std::vector<StoreWriter*> changed;
    for (const auto& [type, writer] : writers)
        if (writer->hasChanges()) changed.push_back(writer.get());
    return changed;
}

std::optional<std::string> SettingsStore::replaceAll(Values state) {
    Changes everything;
    everything.deleteAll = true;
    for (const auto& [key, value] : state) everything.keys.emplace(key, value);
    everything.tables = tablesWithChanges();
    everything.whole = true;
    if (std::optional<std::string> refused = persist(everything).refused) return refused;
    values = std::move(state);
    pending = Changes{};
    failure.clear();
    for (StoreWriter* table : everything.tables) table->settled(std::nullopt);
    return std::nullopt;
}

void SettingsStore::commit() {
    pending.tables = tablesWithChanges();
    if (pending.empty()) return;
    const Persisted done = persist(pending);
    if (done.refused) {
        if (failure.empty() && log)
            log->warn("settings: could not save to " + where + ": " + *done.refused +
                      "; the changes are kept and saved as soon as writing works again");
        failure = *done.refused;
        return;
    }
    pending.deleteAll = false;
    pending.keys.clear();
    if (!failure.empty() && log) log->warn("settings: saving to " + where + " works again");
    failure.clear();
    for (size_t i = 0; i < pending.tables.size(); ++i)
        pending.tables[i]->settled(i < done.tables.size() ? done.tables[i] : std::nullopt);
    pending.tables.clear();
}

} // namespace cr
