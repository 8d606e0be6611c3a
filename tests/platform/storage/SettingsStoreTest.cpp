#include "platform/storage/SettingsStore.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/storage/MemorySettingsStore.h"
#include "platform/storage/SqliteSettingsStore.h"
#include "platform/storage/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <tuple>

namespace cr {
namespace {

struct KindCase {
    const char* name;
    void (*write)(SettingsStore&);
    std::optional<SettingKind> kind;
    int32_t asInt;
    float asFloat;
    std::string asString;
};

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

enum class Backend { Memory, Sqlite, SqliteReopened };

class SettingsKindRules : public testing::TestWithParam<std::tuple<Backend, KindCase>> {
protected:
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
        store.reset();
        store = SqliteSettingsStore::open(file, log, StoreMode::Play);
    }

    EXPECT_EQ(store->hasKey("k"), c.kind.has_value());
    EXPECT_EQ(store->kindOf("k"), c.kind);
    EXPECT_EQ(store->getInt("k"), c.asInt);
    EXPECT_EQ(store->getFloat("k"), c.asFloat);
    EXPECT_EQ(store->getString("k"), c.asString);
}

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

    MemorySettingsStore outer, inner;
    {
        auto outerIn = engine.install(outer);
        engine.settings().setInt("k", 1);
        {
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
