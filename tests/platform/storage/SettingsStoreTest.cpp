/*
 * Checks what any settings store promises, whichever backend holds the values. One parameterised
 * test crosses a table of write sequences with the memory store, the SQLite store and the SQLite
 * store closed and opened again, and compares the five ways of reading one key. A second test
 * follows which store the engine hands out as installs nest and end. The last drives a store
 * through seeded random changes and compares its numbered lists with a plain scan of the key map,
 * which serves as the reference answer.
 */
#include "platform/storage/SettingsStore.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/storage/MemorySettingsStore.h"
#include "platform/storage/SqliteSettingsStore.h"
#include "platform/storage/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <stdexcept>
#include <tuple>

namespace cr {
namespace {

struct KindCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table capture nothing and reach the store
    // through their argument alone.
    void (*write)(SettingsStore&);
    // nullopt stands for an absent key; the expected answer of hasKey is derived from it, so a
    // stored 0 or "" still counts as present.
    std::optional<SettingKind> kind;
    // What each typed getter must return whatever the kind is: a getter of another kind gives 0,
    // 0.0f or "". The string "7", for example, reads as 0 through getInt.
    int32_t asInt;
    float asFloat;
    std::string asString;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in a failure instead
// of the raw bytes of the struct.
void PrintTo(const KindCase& c, std::ostream* out) { *out << c.name; }

// Every case leaves key "k" in the state the last four columns describe.
const KindCase kindCases[] = {
    {"Absent", [](SettingsStore&) {}, std::nullopt, 0, 0.0f, ""},
    {"Int", [](SettingsStore& s) { s.setInt("k", -7); }, SettingKind::Int, -7, 0.0f, ""},
    {"Float", [](SettingsStore& s) { s.setFloat("k", 2.5f); }, SettingKind::Float, 0, 2.5f, ""},
    {"StringIsNotParsed", [](SettingsStore& s) { s.setString("k", "7"); }, SettingKind::String, 0, 0.0f, "7"},
    {"ZeroIsPresent", [](SettingsStore& s) { s.setInt("k", 0); }, SettingKind::Int, 0, 0.0f, ""},
    {"EmptyStringIsPresent", [](SettingsStore& s) { s.setString("k", ""); }, SettingKind::String, 0, 0.0f, ""},
    {"IntReplacedByString",
     [](SettingsStore& s) {
         s.setInt("k", 5);
         s.setString("k", "five");
     },
     SettingKind::String, 0, 0.0f, "five"},
    {"StringReplacedByFloat",
     [](SettingsStore& s) {
         s.setString("k", "x");
         s.setFloat("k", 1.5f);
     },
     SettingKind::Float, 0, 1.5f, ""},
    {"FloatReplacedByInt",
     [](SettingsStore& s) {
         s.setFloat("k", 1.5f);
         s.setInt("k", 3);
     },
     SettingKind::Int, 3, 0.0f, ""},
    {"Deleted",
     [](SettingsStore& s) {
         s.setInt("k", 3);
         s.deleteKey("k");
     },
     std::nullopt, 0, 0.0f, ""},
    {"OtherKeyDeleted",
     [](SettingsStore& s) {
         s.setInt("k", 3);
         s.setInt("other", 4);
         s.deleteKey("other");
     },
     SettingKind::Int, 3, 0.0f, ""},
    {"AllDeleted",
     [](SettingsStore& s) {
         s.setInt("k", 3);
         s.setString("other", "x");
         s.deleteAll();
     },
     std::nullopt, 0, 0.0f, ""},
    {"WrittenAfterDeleteAll",
     [](SettingsStore& s) {
         s.setInt("k", 1);
         s.deleteAll();
         s.setFloat("k", 0.5f);
     },
     SettingKind::Float, 0, 0.5f, ""},
};

// caseName uses these values as indexes into its own list of names, so both must keep the same
// order.
enum class Backend { Memory, Sqlite, SqliteReopened };

class SettingsKindRules : public testing::TestWithParam<std::tuple<Backend, KindCase>> {
protected:
    // The log and the folder belong to the fixture and so outlive the store, which is a local of
    // the test body.
    Log log;
    test::TempDir dir;
};

TEST_P(SettingsKindRules, ReadsMatchTheLastWrite) {
    const auto& [backend, c] = GetParam();
    const auto file = dir.path / "settings.sqlite3";
    std::unique_ptr<SettingsStore> store;
    if (backend == Backend::Memory) store = std::make_unique<MemorySettingsStore>();
    else
        store = SqliteSettingsStore::open(file, log, StoreMode::Play);
    c.write(*store);
    if (backend == Backend::SqliteReopened) {
        // The first store has to be gone before the file is opened again: in a bare assignment the
        // new store would be opened while the old one still lived. No case commits, so this also
        // shows that closing a store saves its pending writes.
        store.reset();
        store = SqliteSettingsStore::open(file, log, StoreMode::Play);
    }

    EXPECT_EQ(store->hasKey("k"), c.kind.has_value());
    EXPECT_EQ(store->kindOf("k"), c.kind);
    EXPECT_EQ(store->getInt("k"), c.asInt);
    EXPECT_EQ(store->getFloat("k"), c.asFloat);
    EXPECT_EQ(store->getString("k"), c.asString);
}

// Test names may hold only letters, digits and underscores and must be unique; backend 1 with the
// case "Int" becomes "Sqlite_Int".
std::string caseName(const testing::TestParamInfo<SettingsKindRules::ParamType>& info) {
    const char* const backends[] = {"Memory", "Sqlite", "SqliteReopened"};
    return std::string(backends[static_cast<int>(std::get<0>(info.param))]) + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Backends, SettingsKindRules,
                         testing::Combine(testing::Values(Backend::Memory, Backend::Sqlite, Backend::SqliteReopened),
                                          testing::ValuesIn(kindCases)),
                         caseName);

TEST(SettingsAccessor, FailsUntilAStoreIsInstalledAndAfterItIsTakenOut) {
    Engine engine;
    EXPECT_THROW(engine.settings(), std::logic_error);

    // Declared ahead of the install guards, so both stores outlive them and can be read once the
    // engine has let go of them.
    MemorySettingsStore outer, inner;
    {
        auto outerIn = engine.install(outer);
        engine.settings().setInt("k", 1);
        {
            // The inner install hides the outer store only while its guard lives. The write of "j"
            // after this block must land in the outer store again, and "k" must differ between the
            // two.
            auto innerIn = engine.install(inner);
            engine.settings().setInt("k", 2);
        }
        engine.settings().setInt("j", 3);
    }
    EXPECT_THROW(engine.settings(), std::logic_error);
    EXPECT_EQ(outer.getInt("k"), 1);
    EXPECT_EQ(outer.getInt("j"), 3);
    EXPECT_EQ(inner.getInt("k"), 2);
}

} // namespace
} // namespace cr

namespace cr {
namespace {

// A store whose backend refuses while told to, so that a replacement can fail.
class RefusingStore final : public SettingsStore {
public:
    RefusingStore() : SettingsStore("refusing") {}
    bool refuse = false;

protected:
    // A text in the first member refuses the changes, nullopt accepts them; replaceAll hands that
    // refusal to its caller.
    Persisted persist(const Changes&) override {
        return {refuse ? std::optional<std::string>("full") : std::nullopt, {}};
    }
};

// The keys prefix + n and their values in order of n, as the key map holds them.
std::vector<std::pair<int32_t, StoreValue>> fromTheMap(const SettingsStore& s, const std::string& prefix) {
    std::vector<std::pair<int32_t, StoreValue>> out;
    for (const auto& [key, value] : s.all())
        if (auto n = keyNumber(key, prefix)) out.emplace_back(*n, value);
    // In text order "InvId10" comes before "InvId2". Sorting by number gives the order of the list
    // and puts the highest number at the back, where the test picks it up.
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

std::vector<std::pair<int32_t, StoreValue>> fromTheList(const SettingsStore& s, const std::string& prefix,
                                                        int64_t end = int64_t{1} << 32) {
    std::vector<std::pair<int32_t, StoreValue>> out;
    // The end is exclusive. The default of 2^32 lies above every int32 number, so it cuts nothing;
    // it needs 64 bits because even 2147483647 + 1 does not fit in an int32.
    s.numbered(prefix).forEach(end, [&](int32_t n, const StoreValue& value) { out.emplace_back(n, value); });
    return out;
}

// The numbered lists answer as the key map after any mix of writes of every kind, deletes,
// clears and replacements, accepted or refused; whether the list was asked for before the
// changes or after them. Numbers near the others, far beyond them (held apart until the
// array reaches them) and at the int32 limit; keys that are not in the game's form are left out.
TEST(NumberedKeys, AnswerAsTheKeyMapAfterAnyMixOfChanges) {
    const std::string prefixes[] = {"InvId", "InvWear"};
    // Each misses the form in its own way: a leading zero, a sign, no digits, a letter, one above
    // the int32 limit, and a text shorter than the prefix. The draw below picks with below(6), so
    // a new entry needs that number raised too.
    const std::vector<std::string> strays = {"InvId07", "InvId-1", "InvId", "InvIdx", "InvId2147483648", "Inv"};
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        // Gives 0 to n - 1.
        const auto below = [&](uint32_t n) { return static_cast<int32_t>(random() % n); };
        RefusingStore s;
        if (seed % 2) s.numbered("InvId"); // asked for before the changes: kept up to date from then on
        for (int step = 0; step < 400; ++step) {
            const std::string& prefix = prefixes[below(2)];
            const int32_t near = below(300);
            // Nine draws in ten fall in 0 to 299, so keys are often overwritten and deleted again.
            // The tenth is the int32 limit or a number from 5000 to 104999.
            const int32_t n = below(10) == 0 ? (below(2) ? 2147483647 : 5000 + below(100000)) : near;
            const std::string key = below(20) == 0 ? strays[static_cast<size_t>(below(6))] : prefix + std::to_string(n);
            // Of twenty outcomes one clears, one replaces everything, four delete, one sets an
            // int, one a float and the other twelve a string, so the lists grow between clears.
            switch (below(20)) {
            case 0: s.deleteAll(); break;
            case 1: {
                SettingsStore::Values state;
                // Up to 39 entries, or none at all. When a number is drawn twice, emplace keeps
                // the first value.
                for (int i = below(40); i-- > 0;) state.emplace(prefix + std::to_string(below(120)), below(9));
                // The flag stays as it is until the next replacement, so commits in between can be
                // refused as well.
                s.refuse = below(2);
                const auto refused = s.replaceAll(state);
                EXPECT_EQ(refused.has_value(), s.refuse);
                break;
            }
            case 2:
            case 3:
            case 4:
            case 5: s.deleteKey(key); break;
            case 6: s.setInt(key, n); break;
            case 7: s.setFloat(key, 0.5f); break;
            default: s.setString(key, "0-1-" + std::to_string(step)); break;
            }
            if (step % 50 == 0) s.commit();
        }
        for (const std::string& prefix : prefixes) {
            SCOPED_TRACE(prefix);
            const auto expected = fromTheMap(s, prefix);
            EXPECT_EQ(fromTheList(s, prefix), expected);
            EXPECT_EQ(s.numbered(prefix).size(), expected.size());
            const std::optional<int32_t> highest =
                expected.empty() ? std::nullopt : std::optional(expected.back().first);
            EXPECT_EQ(s.numbered(prefix).highest(), highest);
            // Cut at a number: what lies below it, and the highest of that.
            for (int64_t end : {int64_t{0}, int64_t{1}, int64_t{150}, int64_t{6000}, int64_t{2147483647}}) {
                // The expected part is cut from the reference: an end of 0 must give nothing, and
                // 2147483647 drops only the key at the int32 limit itself.
                std::vector<std::pair<int32_t, StoreValue>> below;
                for (const auto& item : expected)
                    if (item.first < end) below.push_back(item);
                EXPECT_EQ(fromTheList(s, prefix, end), below) << end;
                EXPECT_EQ(s.numbered(prefix).highest(end),
                          below.empty() ? std::nullopt : std::optional(below.back().first))
                    << end;
            }
        }
    }
}

} // namespace
} // namespace cr
