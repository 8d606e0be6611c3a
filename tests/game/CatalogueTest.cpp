#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/Catalogue.h"
#include "platform/scene/SceneManager.h"
#include "support/ContentFolder.h"
#include "support/TestWorld.h"

namespace cr {
namespace {

using nlohmann::json;

Catalogue loadFrom(const test::ContentFolder& folder, const json& cases) {
    folder.write("c.json", cases.dump());
    return Catalogue::load(Resources(folder.dir.path), "c.json");
}

TEST(Catalogue, ReadsEveryCaseAndWeaponInOrder) {
    test::ContentFolder folder;
    json cases = {test::ContentFolder::catalogueCase("Alpha"), test::ContentFolder::catalogueCase("Beta")};
    cases[1]["keyPrice"] = 2.25;
    cases[1]["caseWeaponRed"].push_back({{"itemName", "Beta 3b"},
                                         {"itemPrice", 40.5},
                                         {"itemSprite", test::ContentFolder::picture},
                                         {"wearLow", 0.25},
                                         {"wearHigh", 0.5}});
    const Catalogue c = loadFrom(folder, cases);
    ASSERT_EQ(c.cases.size(), 2u);
    EXPECT_EQ(c.cases[0].caseName, "Alpha");
    EXPECT_EQ(c.cases[1].caseName, "Beta");
    EXPECT_EQ(c.cases[0].keyPrice, 1.5f);
    EXPECT_EQ(c.cases[1].keyPrice, 2.25f);
    EXPECT_EQ(c.cases[1].caseImage.path(), test::ContentFolder::picture);
    for (int32_t level = 0; level < 5; ++level) {
        SCOPED_TRACE(level);
        const auto& list = *c.cases[0].level(level);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].itemName, "Alpha " + std::to_string(level));
        EXPECT_EQ(list[0].itemPrice, static_cast<float>(level + 1));
        EXPECT_EQ(list[0].itemSprite.path(), test::ContentFolder::picture);
    }
    ASSERT_EQ(c.cases[1].caseWeaponRed.size(), 2u);
    EXPECT_EQ(c.cases[1].caseWeaponRed[1].itemName, "Beta 3b");
    EXPECT_EQ(c.cases[1].caseWeaponRed[1].itemPrice, 40.5f);
    EXPECT_EQ(c.cases[1].caseWeaponRed[1].wearLow, 0.25f);
    EXPECT_EQ(c.cases[1].caseWeaponRed[1].wearHigh, 0.5f);
    EXPECT_EQ(c.cases[1].caseWeaponRed[0].wearLow, 0.f) << "a weapon without a range comes in every condition";
    EXPECT_EQ(c.cases[1].caseWeaponRed[0].wearHigh, 1.f);
}

// Each fault is reported with the file, the JSON path of the value and what was expected.
TEST(Catalogue, AFaultNamesTheFileAndThePathOfTheValue) {
    struct Row {
        const char* what;
        std::function<void(json&)> spoil; // of a catalogue of two good cases
        std::string message;
    };
    const std::string picture = test::ContentFolder::picture;
    const Row rows[] = {
        {"not a list", [](json& j) { j = json::object(); }, "c.json: /: expected a list, got {}"},
        {"no case", [](json& j) { j = json::array(); }, "c.json: /: expected at least one case"},
        {"a case not an object", [](json& j) { j[1] = "Beta"; },
         "c.json: /1: expected an object of type CasesSort.Case, got \"Beta\""},
        {"missing name", [](json& j) { j[1].erase("caseName"); }, "c.json: /1/caseName: missing"},
        {"missing key price", [](json& j) { j[0].erase("keyPrice"); }, "c.json: /0/keyPrice: missing"},
        {"missing rarity list", [](json& j) { j[0].erase("caseWeaponPink"); }, "c.json: /0/caseWeaponPink: missing"},
        {"name of the wrong type", [](json& j) { j[1]["caseName"] = 5; },
         "c.json: /1/caseName: expected a string, got 5"},
        {"unknown field", [](json& j) { j[0]["colour"] = "red"; },
         "c.json: /0/colour: unknown field of CasesSort.Case"},
        {"empty rarity list", [](json& j) { j[1]["caseWeaponRed"] = json::array(); },
         "c.json: /1/caseWeaponRed: expected at least one weapon"},
        {"rarity list not a list", [](json& j) { j[1]["caseWeaponRed"] = 3; },
         "c.json: /1/caseWeaponRed: expected a list, got 3"},
        {"weapon without a name", [](json& j) { j[0]["caseWeaponYellow"][0].erase("itemName"); },
         "c.json: /0/caseWeaponYellow/0/itemName: missing"},
        {"weapon without a picture", [](json& j) { j[0]["caseWeaponBlue"][0]["itemSprite"] = nullptr; },
         "c.json: /0/caseWeaponBlue/0/itemSprite: missing"},
        {"picture not in the content", [](json& j) { j[1]["caseImage"] = "gone.svg"; },
         "c.json: /1/caseImage: no such file below assets/: gone.svg"},
        {"negative price", [](json& j) { j[1]["caseWeaponPurple"][0]["itemPrice"] = -1; },
         "c.json: /1/caseWeaponPurple/0/itemPrice: expected a price above 0, got -1"},
        {"price of 0", [](json& j) { j[0]["caseWeaponBlue"][0]["itemPrice"] = 0; },
         "c.json: /0/caseWeaponBlue/0/itemPrice: expected a price above 0, got 0"},
        {"price beyond a float", [](json& j) { j[0]["caseWeaponBlue"][0]["itemPrice"] = 1e39; },
         "c.json: /0/caseWeaponBlue/0/itemPrice: expected a price above 0, got 1e+39"},
        {"price as text", [](json& j) { j[0]["caseWeaponBlue"][0]["itemPrice"] = "0.5"; },
         "c.json: /0/caseWeaponBlue/0/itemPrice: expected a number, got \"0.5\""},
        {"key price of 0", [](json& j) { j[1]["keyPrice"] = 0; },
         "c.json: /1/keyPrice: expected a price above 0, got 0"},
        {"wear range upside down",
         [](json& j) {
             j[0]["caseWeaponRed"][0].update({{"wearLow", 0.5}, {"wearHigh", 0.2}});
         },
         "c.json: /0/caseWeaponRed/0: expected a wear range with 0 <= wearLow < wearHigh <= 1"},
        {"wear range empty",
         [](json& j) {
             j[0]["caseWeaponRed"][0].update({{"wearLow", 0.3}, {"wearHigh", 0.3}});
         },
         "c.json: /0/caseWeaponRed/0: expected a wear range with 0 <= wearLow < wearHigh <= 1"},
        {"wear beyond 1", [](json& j) { j[1]["caseWeaponBlue"][0]["wearHigh"] = 1.5; },
         "c.json: /1/caseWeaponBlue/0: expected a wear range with 0 <= wearLow < wearHigh <= 1"},
        {"wear below 0", [](json& j) { j[1]["caseWeaponBlue"][0]["wearLow"] = -0.1; },
         "c.json: /1/caseWeaponBlue/0: expected a wear range with 0 <= wearLow < wearHigh <= 1"},
    };
    test::ContentFolder folder;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        json cases = {test::ContentFolder::catalogueCase("Alpha"), test::ContentFolder::catalogueCase("Beta")};
        r.spoil(cases);
        try {
            loadFrom(folder, cases);
            ADD_FAILURE() << "loaded";
        } catch (const SceneError& e) {
            EXPECT_EQ(e.what(), r.message);
        }
    }
}

TEST(Catalogue, TextThatIsNotJsonNamesTheLineAndColumn) {
    test::ContentFolder folder;
    folder.write("c.json", "[\n  {\"caseName\": }\n]");
    try {
        Catalogue::load(Resources(folder.dir.path), "c.json");
        ADD_FAILURE() << "loaded";
    } catch (const SceneError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("c.json:2:16: not valid JSON", 0), 0u) << e.what();
    }
}

void expectSame(const std::vector<CasesSort::Item>& a, const std::vector<CasesSort::Item>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t w = 0; w < a.size(); ++w) {
        EXPECT_EQ(a[w].itemName, b[w].itemName);
        EXPECT_EQ(a[w].itemPrice, b[w].itemPrice);
        EXPECT_EQ(a[w].itemSprite, b[w].itemSprite);
    }
}

// The case screen's list is the catalogue file, read without a scene, case for case.
TEST(Catalogue, TheShippedCaseScreenShowsTheShippedCatalogue) {
    const Catalogue shipped = Catalogue::load(Resources(CASEROLL_SOURCE_ASSETS), Catalogue::shippedFile);
    EXPECT_GE(shipped.cases.size(), 8u);
    test::TestWorld world;
    world.useShippedScenes();
    SceneManager::of(world.engine).loadSceneNow(0);
    const CasesSort& cs = *world.engine.findComponent<CasesSort>();
    ASSERT_EQ(cs.casesList.size(), shipped.cases.size());
    for (size_t c = 0; c < shipped.cases.size(); ++c) {
        SCOPED_TRACE(shipped.cases[c].caseName);
        EXPECT_EQ(cs.casesList[c].caseName, shipped.cases[c].caseName);
        EXPECT_EQ(cs.casesList[c].caseImage, shipped.cases[c].caseImage);
        EXPECT_EQ(cs.casesList[c].caseKeyImage, shipped.cases[c].caseKeyImage);
        EXPECT_EQ(cs.casesList[c].keyPrice, shipped.cases[c].keyPrice);
        for (int32_t level = 0; level < 5; ++level)
            expectSame(*cs.casesList[c].level(level), *shipped.cases[c].level(level));
    }
}

// A case screen that names a catalogue with a fault is not created quietly without cases.
TEST(Catalogue, ACaseScreenNamingAFaultyCatalogueDoesNotStart) {
    test::TestWorld world;
    try {
        world.add(
            R"({"objects": [{"name": "Canvas", "components": [{"type": "CasesSort", "catalogue": "scenes/achievements.json",
          "rollPanel": "@Roll", "lineChecker": "@Roll", "dropedWeaponPanel": "@Roll"}]}, {"name": "Roll"}]})");
        ADD_FAILURE() << "started";
    } catch (const SceneError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "scenes/achievements.json: /0/achievDescription: unknown field of CasesSort.Case");
    }
}

} // namespace
} // namespace cr
