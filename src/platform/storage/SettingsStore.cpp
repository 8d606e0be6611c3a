/*
 * Keeps settings in an in-memory map and gathers writes into one pending change set for a backend.
 * A write goes to the numbered lists whose prefix it matches, to the pending changes and to the
 * map, so reads see it at once; commit() then passes the pending set to persist(), which a backend
 * implements. Keys that a backend reads later join the map through need(), which the accessors
 * call before they touch it. NumberedKeys splits its numbers between an array and a map and counts
 * both in one field.
 */
#include "platform/storage/SettingsStore.h"

#include "platform/core/Log.h"

#include <charconv>

namespace cr {

// The digits must be exactly how the number prints, so two different keys never give one number
// for a prefix: with prefix "a", "a0" gives 0, while "a07", "a-1", "a7x" and "a" give none. A plus
// sign or a space fails in from_chars, which also refuses 2147483648 as out of range.
std::optional<int32_t> keyNumber(std::string_view key, std::string_view prefix) {
    if (!key.starts_with(prefix)) return std::nullopt;
    const std::string_view digits = key.substr(prefix.size());
    if (digits.empty() || digits[0] == '-' || (digits.size() > 1 && digits[0] == '0')) return std::nullopt;
    int32_t n = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return n;
}

// Numbers in the map all lie past the array, so a hit there beats any in the array. The end is
// clamped to 0 or more, and one above INT32_MAX skips lower_bound because it would not fit the
// map's key type.
std::optional<int32_t> NumberedKeys::highest(int64_t end) const {
    const auto past =
        end > INT32_MAX ? beyond.end() : beyond.lower_bound(static_cast<int32_t>(std::max<int64_t>(end, 0)));
    if (past != beyond.begin()) return std::prev(past)->first;
    for (size_t n = denseBelow(end); n-- > 0;)
        if (dense[n]) return static_cast<int32_t>(n);
    return std::nullopt;
}

// A number within twice the count held, plus a margin, extends the array; one further away
// waits apart until the array reaches it.
void NumberedKeys::put(int32_t n, const StoreValue& value) {
    const auto at = static_cast<size_t>(n);
    // With nothing held, 64 still extends the array, to 65 slots, and 65 goes to the map; with 10
    // held the limit is 84.
    if (at >= dense.size() && at <= 2 * held + 64) {
        dense.resize(at + 1);
        // Numbers the longer array now covers must leave the map, or they would be found in the
        // wrong place. The map ascends, so the walk stops at the first one still outside; the
        // count stays the same.
        for (auto it = beyond.begin(); it != beyond.end() && static_cast<size_t>(it->first) < dense.size();) {
            dense[static_cast<size_t>(it->first)] = std::move(it->second);
            it = beyond.erase(it);
        }
    }
    if (at < dense.size()) {
        // Counted before the slot is assigned: overwriting a held number must not raise the count.
        held += !dense[at];
        dense[at] = value;
        return;
    }
    held += beyond.insert_or_assign(n, value).second;
}

// The array keeps its length and the slot becomes empty. Erasing a number not held changes
// nothing.
void NumberedKeys::erase(int32_t n) {
    const auto at = static_cast<size_t>(n);
    if (at < dense.size()) {
        held -= dense[at].has_value();
        dense[at].reset();
    } else {
        held -= beyond.erase(n);
    }
}

void NumberedKeys::fill(const std::vector<std::pair<int32_t, const StoreValue*>>& keys) {
    clear();
    // For the numbers 1, 5 and 500 the reach is 70, so the array gets 6 slots and 500 goes to the
    // map.
    const size_t reach = 2 * keys.size() + 64;
    size_t size = 0;
    for (const auto& [n, value] : keys)
        if (static_cast<size_t>(n) <= reach) size = std::max(size, static_cast<size_t>(n) + 1);
    dense.resize(size);
    for (const auto& [n, value] : keys) {
        if (static_cast<size_t>(n) < size) dense[static_cast<size_t>(n)] = *value;
        else
            beyond.emplace(n, *value);
    }
    held = keys.size();
}

void NumberedKeys::clear() {
    dense.clear();
    beyond.clear();
    held = 0;
}

void SettingsStore::readLater(std::vector<std::string> prefixes, std::function<Values()> arrive) {
    laterPrefixes = std::move(prefixes);
    arriving = std::move(arrive);
}

void SettingsStore::need(std::string_view key) const {
    if (arriving && std::any_of(laterPrefixes.begin(), laterPrefixes.end(),
                                [&](const std::string& prefix) { return key.starts_with(prefix); }))
        need();
}

// None of the keys read later has been written or listed before they arrive, so they join the
// others as they are; the others, fewer, are the ones moved.
void SettingsStore::need() const {
    if (!arriving) return;
    // The callback is emptied before it runs, so it runs once and a need() reached from inside it
    // returns at once.
    Values arrived = std::exchange(arriving, {})();
    arrived.merge(values);
    values.swap(arrived);
}

size_t SettingsStore::size() const {
    need();
    return values.size();
}

const SettingsStore::Values& SettingsStore::all() const {
    need();
    return values;
}

const NumberedKeys& SettingsStore::numbered(const std::string& prefix) const {
    need();
    for (const auto& [kept, list] : lists)
        if (kept == prefix) return *list;
    listNumbered({prefix});
    // The new list was added last. Lists sit behind unique_ptr, so a returned reference survives
    // growth of the vector.
    return *lists.back().second;
}

void SettingsStore::listNumbered(std::initializer_list<std::string_view> prefixes) const {
    need();
    const size_t first = lists.size();
    for (std::string_view prefix : prefixes)
        if (std::none_of(lists.begin(), lists.end(), [&](const auto& kept) { return kept.first == prefix; }))
            lists.emplace_back(std::string(prefix), std::make_unique<NumberedKeys>());
    if (lists.size() > first) fill(first);
}

// One pass over the keys for the lists from `first` on. Each list's array is sized once,
// from the count it holds, so that no number waits apart only to be moved in later.
void SettingsStore::fill(size_t first) const {
    // Points into the key map, which must not change until the lists have copied the values.
    std::vector<std::vector<std::pair<int32_t, const Value*>>> found(lists.size() - first);
    for (const auto& [key, value] : values)
        for (size_t i = first; i < lists.size(); ++i)
            if (auto n = keyNumber(key, lists[i].first)) found[i - first].emplace_back(*n, &value);
    for (size_t i = first; i < lists.size(); ++i) lists[i].second->fill(found[i - first]);
}

template <class T>
T SettingsStore::get(const std::string& key) const {
    need(key);
    const auto it = values.find(key);
    if (it == values.end()) return T{};
    const T* value = std::get_if<T>(&it->second);
    return value ? *value : T{};
}

bool SettingsStore::hasKey(const std::string& key) const {
    need(key);
    return values.contains(key);
}

std::optional<SettingKind> SettingsStore::kindOf(const std::string& key) const {
    need(key);
    const auto it = values.find(key);
    if (it == values.end()) return std::nullopt;
    return static_cast<SettingKind>(it->second.index());
}

std::vector<std::string> SettingsStore::keys() const {
    need();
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

// The lists and the pending changes take copies first, since the last line moves the value away.
void SettingsStore::set(const std::string& key, Value value) {
    need(key);
    for (auto& [prefix, list] : lists)
        if (auto n = keyNumber(key, prefix)) list->put(*n, value);
    pending.keys[key] = value;
    values[key] = std::move(value);
}

// A delete is passed on even when the mirror has no such key: the file may still hold it.
void SettingsStore::deleteKey(const std::string& key) {
    need(key);
    for (auto& [prefix, list] : lists)
        if (auto n = keyNumber(key, prefix)) list->erase(*n);
    values.erase(key);
    pending.keys[key] = std::nullopt;
}

void SettingsStore::deleteAll() {
    // The late keys must come in before the clearing, or they would join the map afterwards as if
    // never deleted.
    need();
    for (auto& [prefix, list] : lists) list->clear();
    values.clear();
    // Earlier writes are dropped because the backend deletes everything first; writes made from
    // here on are applied after that.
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
    need();
    // A separate change set leaves the pending one untouched if the backend refuses.
    Changes everything;
    everything.deleteAll = true;
    for (const auto& [key, value] : state) everything.keys.emplace(key, value);
    everything.tables = tablesWithChanges();
    everything.whole = true;
    if (std::optional<std::string> refused = persist(everything).refused) return refused;
    values = std::move(state);
    // Rebuilds every list from the new map, so it must follow the move.
    fill(0);
    pending = Changes{};
    failure.clear();
    for (StoreWriter* table : everything.tables) table->settled(std::nullopt);
    return std::nullopt;
}

void SettingsStore::commit() {
    // Collected anew at each commit, so a table that changed since a refused attempt is included.
    pending.tables = tablesWithChanges();
    if (pending.empty()) return;
    const Persisted done = persist(pending);
    if (done.refused) {
        // An empty failure text means the last attempt worked, so a run of refusals logs one line.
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
    // Results match the tables by position; a table without a result counts as taken.
    for (size_t i = 0; i < pending.tables.size(); ++i)
        pending.tables[i]->settled(i < done.tables.size() ? done.tables[i] : std::nullopt);
    pending.tables.clear();
}

} // namespace cr
