#include "platform/storage/SettingsStore.h"

#include "platform/core/Log.h"

namespace cr {

std::optional<JournalFate> journalFateNamed(std::string_view name) {
    for (size_t i = 0; i < journalFateNames.size(); ++i)
        if (journalFateNames[i] == name) return static_cast<JournalFate>(i);
    return std::nullopt;
}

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
    rows.clear();
    pending.journalRows.clear();
    pending.clearJournal = true;
}

size_t SettingsStore::addJournalRow(JournalRow row) {
    rows.push_back(row);
    pending.journalRows[rows.size() - 1] = std::move(row);
    return rows.size() - 1;
}

void SettingsStore::setJournalRow(size_t index, JournalRow row) {
    rows.at(index) = row;
    pending.journalRows[index] = std::move(row);
}

std::optional<std::string> SettingsStore::replaceAll(Values state, Journal journal) {
    Changes everything;
    everything.deleteAll = true;
    for (const auto& [key, value] : state) everything.keys.emplace(key, value);
    everything.clearJournal = true;
    for (size_t i = 0; i < journal.size(); ++i) everything.journalRows.emplace(i, journal[i]);
    everything.journalWhole = true;
    if (std::optional<std::string> refused = persist(everything).refused) return refused;
    values = std::move(state);
    rows = std::move(journal);
    pending = Changes{};
    failure.clear();
    journalRefusal.clear();
    return std::nullopt;
}

void SettingsStore::commit() {
    if (pending.empty()) return;
    const Persisted done = persist(pending);
    if (done.refused) {
        if (failure.empty() && log)
            log->line("settings: could not save to " + where + ": " + *done.refused +
                    "; the changes are kept and saved as soon as writing works again");
        failure = *done.refused;
        return;
    }
    pending.deleteAll = false;
    pending.keys.clear();
    if (!failure.empty() && log) log->line("settings: saving to " + where + " works again");
    failure.clear();
    if (done.journalRefused) {
        if (journalRefusal.empty() && log)
            log->line("journal: could not save to " + where + ": " + *done.journalRefused +
                    "; the openings are kept and saved as soon as writing works again");
        journalRefusal = *done.journalRefused;
        return;
    }
    const bool wrote = !pending.journalEmpty();
    pending.clearJournal = false;
    pending.journalRows.clear();
    if (wrote && !journalRefusal.empty() && log) log->line("journal: saving to " + where + " works again");
    if (wrote) journalRefusal.clear();
}

} // namespace cr
