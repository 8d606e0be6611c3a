#pragma once
// All player state lives in one key-value store of ints, floats and strings. Reads never
// touch a backend (but for the first to reach keys a backend reads later, which waits for
// them): every store keeps an in-memory mirror, and the writes made since the last
// commit wait in it until commit() hands them to the backend as one unit. The engine commits
// at the end of every frame, so the writes of one action reach the file together or not at
// all.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace cr {

class Log;

enum class SettingKind { Int, Float, String };

// Alternatives in SettingKind order.
using StoreValue = std::variant<int32_t, float, std::string>;

// Statements on the database that holds the settings, for a table of the game kept beside
// them. A store without a database (the in-memory one) has none.
class StoreTables {
public:
    using Row = std::vector<StoreValue>;
    virtual ~StoreTables() = default;
    // Runs `sql` with `params` bound to ?1, ?2 ... (without params, it may hold several
    // statements); the backend's reason when it refuses.
    virtual std::optional<std::string> run(const std::string& sql, const Row& params = {}) = 0;
    // Hands each result row to `take`: an integer column as an int, a real one as a float,
    // any other as text. The backend's reason when it refuses.
    virtual std::optional<std::string> query(const std::string& sql, const std::function<void(const Row&)>& take) = 0;
    // False for a store opened only to read: it must be left as it is.
    virtual bool writable() const = 0;
};

// A table of the game's own, written by the store inside each commit's transaction after the
// settings, so that the writes of one frame go in together or not at all.
class StoreWriter {
public:
    virtual ~StoreWriter() = default;
    virtual bool hasChanges() const = 0;
    // Writes the changes since the last commit that took them. Refused, they are undone alone
    // and the settings still go in (except in replaceAll()).
    virtual std::optional<std::string> write(StoreTables& tables) = 0;
    // After a commit that took the settings: none when the changes went in too, else why not
    // (they stay for the next commit).
    virtual void settled(const std::optional<std::string>& refusal) = 0;
    // deleteAll(): every row goes with the settings.
    virtual void clear() = 0;
};

// n for a key prefix + n as the game writes it (and for a number alone, with no prefix):
// decimal digits without a sign or a leading zero, within int32.
std::optional<int32_t> keyNumber(std::string_view key, std::string_view prefix);

// The keys prefix + n of one prefix (n as keyNumber reads it) with their values, in order of
// n, kept by the store through every change: a walk over them in order reads one array instead
// of a node of the key map per key. Numbers far past the others are held apart, so a stray
// huge number makes no huge array.
class NumberedKeys {
public:
    // visit(n, value) for every held n below `end`, ascending.
    template <class Visit>
    void forEach(int64_t end, Visit&& visit) const;
    size_t size() const { return held; }
    // The highest held n below `end`.
    std::optional<int32_t> highest(int64_t end = int64_t{1} << 32) const;

private:
    friend class SettingsStore;
    void put(int32_t n, const StoreValue& value);
    // Holds just these keys, each number once.
    void fill(const std::vector<std::pair<int32_t, const StoreValue*>>& keys);
    void erase(int32_t n);
    void clear();
    // How many of the array's numbers lie below `end`, counted in 64 bits: a size_t of 32 bits
    // (the web build) cannot hold the default end.
    size_t denseBelow(int64_t end) const {
        return static_cast<size_t>(std::clamp<int64_t>(end, 0, static_cast<int64_t>(dense.size())));
    }

    std::vector<std::optional<StoreValue>> dense; // every n below its size
    std::map<int32_t, StoreValue> beyond;         // numbers from dense.size() on
    size_t held = 0;
};

template <class Visit>
void NumberedKeys::forEach(int64_t end, Visit&& visit) const {
    const size_t stop = denseBelow(end);
    for (size_t n = 0; n < stop; ++n)
        if (dense[n]) visit(static_cast<int32_t>(n), *dense[n]);
    for (auto it = beyond.begin(); it != beyond.end() && it->first < end; ++it) visit(it->first, it->second);
}

class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    bool hasKey(const std::string& key) const;
    std::optional<SettingKind> kindOf(const std::string& key) const;
    // Every key, in no particular order.
    std::vector<std::string> keys() const;
    size_t size() const;

    // An absent key, or one stored with another kind, reads as 0, 0.0f or "".
    int32_t getInt(const std::string& key) const;
    float getFloat(const std::string& key) const;
    std::string getString(const std::string& key) const;

    // Setting a key with another kind replaces its kind.
    void setInt(const std::string& key, int32_t value);
    void setFloat(const std::string& key, float value);
    void setString(const std::string& key, const std::string& value);

    void deleteKey(const std::string& key);
    // Every key, and every row of the tables with them.
    void deleteAll();

    // The table T of this store, made on first use as T(*this) and kept as long as the store:
    // a StoreWriter that the store commits with the settings. Whoever opens a store asks for
    // its tables before the first frame, so that every deleteAll() and commit reaches them; a
    // table made while a deleteAll() waits for its commit starts cleared.
    template <class T>
    T& table();
    // The database the tables live in; none for a store that keeps no file.
    virtual StoreTables* tables() { return nullptr; }
    // The name of the backend (a file) and the log of this store, for a table's log lines.
    const std::string& name() const { return where; }
    void report(const std::string& line) const;

    // Hands the pending writes to the backend in one transaction. When the backend refuses,
    // they stay pending (the mirror keeps serving them) and go with the next commit; the
    // failure is logged once, when it begins, and saveFailure() says why until a commit
    // succeeds again.
    void commit();
    // The backend's reason while saving fails; empty while it works.
    const std::string& saveFailure() const { return failure; }

    using Value = StoreValue;
    using Values = std::unordered_map<std::string, Value>;

    // Every key and its value.
    const Values& all() const;
    // The keys `prefix` + n in order of n; listed from the keys on first ask, then kept as long
    // as the store.
    const NumberedKeys& numbered(const std::string& prefix) const;
    // Lists every one of `prefixes` not listed yet, in one pass over the keys.
    void listNumbered(std::initializer_list<std::string_view> prefixes) const;
    // Replaces every stored key with `state` now, in one transaction of its own with what the
    // tables have pending, which must all go in; the settings writes still pending go with
    // the old state. Returns the backend's or a table's reason when any of it was refused;
    // then nothing has changed in the backend or the mirror (a table puts back its own).
    std::optional<std::string> replaceAll(Values state);

protected:
    // The writes since the last successful commit, reduced to their outcome.
    struct Changes {
        bool deleteAll = false;                           // every stored key goes first
        std::map<std::string, std::optional<Value>> keys; // then these: a value, or none to delete
        std::vector<StoreWriter*> tables;                 // then the tables with changes, in turn
        bool whole = false;                               // a refused table refuses the settings too
        bool settingsEmpty() const { return !deleteAll && keys.empty(); }
        bool empty() const { return settingsEmpty() && tables.empty(); }
    };

    // What a backend did with the changes: all refused, or the settings taken and, for each
    // of the tables in turn, none or the reason it refused (never so for whole changes).
    struct Persisted {
        std::optional<std::string> refused;
        std::vector<std::optional<std::string>> tables;
    };

    // `where` names the backend in log lines (a file); `log` takes the commit failures, and
    // may be null for a backend that never refuses.
    explicit SettingsStore(std::string where, Log* log = nullptr, Values initial = {})
        : where(std::move(where)), log(log), values(std::move(initial)) {}

    // Writes all of `changes`, or the settings without some tables' changes, or nothing.
    virtual Persisted persist(const Changes& changes) = 0;
    // From now on commits report to no log: for a backend's last commit, which may come after
    // its log is gone.
    void stopLogging() { log = nullptr; }
    // The keys that start with one of `prefixes` are not among the values the store was made
    // with: `arrive` hands them over, once, when a read or write first reaches one of them or
    // the keys as a whole. Until then the store serves the others without them.
    void readLater(std::vector<std::string> prefixes, std::function<Values()> arrive);

private:
    template <class T>
    T get(const std::string& key) const;
    void set(const std::string& key, Value value);
    std::vector<StoreWriter*> tablesWithChanges() const;
    // The kept lists of numbered keys from `first` on, made again from `values`.
    void fill(size_t first) const;
    // Takes the keys read later in when `key` is one of them; need() takes them in any case.
    void need(std::string_view key) const;
    void need() const;

    std::string where;
    Log* log;
    // Mutable: the keys read later join it on the first read that reaches them.
    mutable Values values;
    mutable std::function<Values()> arriving; // none once the keys read later are in
    std::vector<std::string> laterPrefixes;
    Changes pending;
    std::string failure;
    std::vector<std::pair<std::type_index, std::unique_ptr<StoreWriter>>> writers;
    // Made on first ask by a reader, kept through every change.
    mutable std::vector<std::pair<std::string, std::unique_ptr<NumberedKeys>>> lists;
};

template <class T>
T& SettingsStore::table() {
    for (auto& [type, writer] : writers)
        if (type == typeid(T)) return static_cast<T&>(*writer);
    auto made = std::make_unique<T>(*this);
    if (pending.deleteAll) made->clear();
    T& kept = *made;
    writers.emplace_back(typeid(T), std::move(made));
    return kept;
}

} // namespace cr
