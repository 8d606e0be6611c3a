#pragma once
// All player state lives in one key-value store of ints, floats and strings. Reads never
// touch a backend: every store keeps an in-memory mirror and backends only persist writes.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>

namespace cr {

enum class SettingKind { Int, Float, String };

class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    bool hasKey(const std::string& key) const;
    std::optional<SettingKind> kindOf(const std::string& key) const;

    // An absent key, or one stored with another kind, reads as 0, 0.0f or "".
    int32_t getInt(const std::string& key) const;
    float getFloat(const std::string& key) const;
    std::string getString(const std::string& key) const;

    // Setting a key with another kind replaces its kind.
    void setInt(const std::string& key, int32_t value);
    void setFloat(const std::string& key, float value);
    void setString(const std::string& key, const std::string& value);

    void deleteKey(const std::string& key);
    void deleteAll();

protected:
    // Alternatives in SettingKind order.
    using Value = std::variant<int32_t, float, std::string>;
    using Values = std::unordered_map<std::string, Value>;

    explicit SettingsStore(Values initial = {}) : values(std::move(initial)) {}

    // Called after the mirror has taken the change.
    virtual void persistSet(const std::string& key, const Value& value) = 0;
    virtual void persistDelete(const std::string& key) = 0;
    virtual void persistDeleteAll() = 0;

private:
    template <class T>
    T get(const std::string& key) const;
    void set(const std::string& key, Value value);

    Values values;
};

} // namespace cr
