#pragma once
// All player state lives in one key-value store of ints, floats and strings. Reads never
// touch a backend: every store keeps an in-memory mirror, and the writes made since the last
// commit wait in it until commit() hands them to the backend as one unit. The engine commits
// at the end of every frame, so the writes of one action reach the file together or not at
// all.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "platform/storage/Journal.h"

namespace cr {

class Log;

enum class SettingKind { Int, Float, String };

class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    bool hasKey(const std::string& key) const;
    std::optional<SettingKind> kindOf(const std::string& key) const;
    // Every key, in no particular order.
    std::vector<std::string> keys() const;
    size_t size() const { return values.size(); }

    // An absent key, or one stored with another kind, reads as 0, 0.0f or "".
    int32_t getInt(const std::string& key) const;
    float getFloat(const std::string& key) const;
    std::string getString(const std::string& key) const;

    // Setting a key with another kind replaces its kind.
    void setInt(const std::string& key, int32_t value);
    void setFloat(const std::string& key, float value);
    void setString(const std::string& key, const std::string& value);

    void deleteKey(const std::string& key);
    // Every key, and the journal with them.
    void deleteAll();

    // The journal's rows, oldest first.
    const Journal& journal() const { return rows; }
    // Appends a row; returns its index.
    size_t addJournalRow(JournalRow row);
    // Replaces the row at `index` (one addJournalRow returned).
    void setJournalRow(size_t index, JournalRow row);

    // Hands the pending writes to the backend in one transaction. When the backend refuses,
    // they stay pending (the mirror keeps serving them) and go with the next commit; the
    // failure is logged once, when it begins, and saveFailure() says why until a commit
    // succeeds again.
    void commit();
    // The backend's reason while saving fails; empty while it works.
    const std::string& saveFailure() const { return failure; }
    // The same for the journal alone: its rows stay pending while the settings go in.
    const std::string& journalFailure() const { return journalRefusal; }

    // Alternatives in SettingKind order.
    using Value = std::variant<int32_t, float, std::string>;
    using Values = std::unordered_map<std::string, Value>;

    // Every key and its value.
    const Values& all() const { return values; }
    // Replaces every stored key with `state` and the journal with `journal` now, in one
    // transaction of its own; the writes still pending go with the old state. Returns the
    // backend's reason when it refused any of it; then nothing has changed, neither in the
    // backend nor in the mirror.
    std::optional<std::string> replaceAll(Values state, Journal journal);

protected:

    // The writes since the last successful commit, reduced to their outcome.
    struct Changes {
        bool deleteAll = false;                           // every stored key goes first
        std::map<std::string, std::optional<Value>> keys; // then these: a value, or none to delete
        bool clearJournal = false;                        // every journal row goes first
        std::map<size_t, JournalRow> journalRows;         // then these, by index: added or replaced
        bool journalWhole = false; // a refused journal refuses the settings too
        bool settingsEmpty() const { return !deleteAll && keys.empty(); }
        bool journalEmpty() const { return !clearJournal && journalRows.empty(); }
        bool empty() const { return settingsEmpty() && journalEmpty(); }
    };

    // What a backend did with the changes: all refused, or the settings taken and only the
    // journal refused (never so when the changes keep the journal whole).
    struct Persisted {
        std::optional<std::string> refused;
        std::optional<std::string> journalRefused;
    };

    // `where` names the backend in log lines (a file); `log` takes the commit failures, and
    // may be null for a backend that never refuses.
    explicit SettingsStore(std::string where, Log* log = nullptr, Values initial = {}, Journal journal = {})
        : where(std::move(where)), log(log), values(std::move(initial)), rows(std::move(journal)) {}

    // Writes all of `changes`, or the settings without the journal's changes, or nothing.
    virtual Persisted persist(const Changes& changes) = 0;
    // A journal the backend cannot take from the start: the reason, as if a commit had failed.
    void journalUnavailable(const std::string& reason) { journalRefusal = reason; }
    // From now on commits report to no log: for a backend's last commit, which may come after
    // its log is gone.
    void stopLogging() { log = nullptr; }

private:
    template <class T>
    T get(const std::string& key) const;
    void set(const std::string& key, Value value);

    std::string where;
    Log* log;
    Values values;
    Journal rows;
    Changes pending;
    std::string failure;
    std::string journalRefusal;
};

} // namespace cr
