/*
 * Feeds catalogue JSON to the loader and checks what comes out: the parsed cases and grading, or
 * the exact text of the SceneError. The first tests write a small two-case catalogue into a
 * scratch content folder, and the fault table spoils a fresh copy of it for each row. The later
 * tests turn to the shipped assets, comparing a direct load with the component that a scene load
 * fills. The last two add scenes inline and expect the error to surface while the scene is being
 * added.
 */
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

// The text goes through a real file under the fixed name c.json, which is why the expected
// messages in these tests begin with that name. The Resources object is a temporary that is gone
// when the caller looks at the result, so the returned Catalogue has to stand on its own.
Catalogue loadFrom(const test::ContentFolder& folder, const json& catalogue) {
    folder.write("c.json", catalogue.dump());
    return Catalogue::load(Resources(folder.dir.path), "c.json");
}

TEST(Catalogue, ReadsEveryCaseAndWeaponInOrder) {
    test::ContentFolder folder;
    // Two JSON objects in braces make a JSON array, because neither element is itself a list
    // starting with a string; that array is what becomes the cases member.
    json cases = {test::ContentFolder::catalogueCase("Alpha"), test::ContentFolder::catalogueCase("Beta")};
    // Differs from the helper's 1.5, so the check below can tell a price read per case from one
    // shared by both. Like the other fractions here, 2.25 is exact in binary, which lets EXPECT_EQ
    // compare floats without a tolerance.
    cases[1]["keyPrice"] = 2.25;
    // Appended after the helper's own red weapon, so it must come back at index 1. It alone states
    // a wear range; its neighbour at index 0 shows the defaults of 0 and 1. Each inner pair starts
    // with a string, so the braces build an object and not a list.
    cases[1]["caseWeaponRed"].push_back({{"itemName", "Beta 3b"},
                                         {"itemPrice", 40.5},
                                         {"itemSprite", test::ContentFolder::picture},
                                         {"wearLow", 0.25},
                                         {"wearHigh", 0.5}});
    const Catalogue c = loadFrom(folder, test::ContentFolder::catalogue(cases));
    // ASSERT rather than EXPECT, since the lines below index into the list and would read past its
    // end if it were short. The same holds for the other size checks in this test.
    ASSERT_EQ(c.grading.conditions.size(), 2u);
    EXPECT_EQ(c.grading.conditions[0].name, "Fine");
    EXPECT_EQ(c.grading.conditions[0].below, 0.5f);
    EXPECT_EQ(c.grading.conditions[0].priceFactor, 1.f);
    EXPECT_EQ(c.grading.conditions[1].name, "Worn");
    EXPECT_EQ(c.grading.conditions[1].below, 1.f);
    EXPECT_EQ(c.grading.conditions[1].priceFactor, 0.5f);
    EXPECT_EQ(c.grading.tallied.name, "Counted");
    EXPECT_EQ(c.grading.tallied.share, 0.25f);
    EXPECT_EQ(c.grading.tallied.priceFactor, 3.f);
    ASSERT_EQ(c.cases.size(), 2u);
    EXPECT_EQ(c.cases[0].caseName, "Alpha");
    EXPECT_EQ(c.cases[1].caseName, "Beta");
    EXPECT_EQ(c.cases[0].keyPrice, 1.5f);
    EXPECT_EQ(c.cases[1].keyPrice, 2.25f);
    EXPECT_EQ(c.cases[1].caseImage.path(), test::ContentFolder::picture);
    // The helper names each weapon after its level and prices it one higher, so level 3 of Alpha
    // must hold "Alpha 3" at 4. Two rarity lists swapped in the lookup by level would fail here on
    // both name and price.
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
    // One way to break a good catalogue, with the complete message it must produce. The message is
    // compared as a whole, so rewording an error in the loader means updating its rows here.
    struct Row {
        const char* what;
        std::function<void(json&)> spoil; // of a good catalogue of two cases
        std::string message;
    };
    const std::string picture = test::ContentFolder::picture;
    // Indices in the paths count from 0, and the path is not always the value that was changed.
    // Raising the first bound to 1 is reported at /conditions/1, because the second bound, also 1,
    // no longer lies above it. A last bound of 0.9 still rises from 0.5, so the complaint is about
    // the list as a whole. Factor 1.2 on the first band fails because wear 0.35 falls below that
    // band's bound of 0.5. The price 1e39 exceeds the largest float, about 3.4e38, and is refused
    // although it is above 0.
    const Row rows[] = {
        {"not an object", [](json& j) { j = json::array(); },
         "c.json: /: expected an object with conditions, tallied and cases, got []"},
        {"no cases", [](json& j) { j.erase("cases"); }, "c.json: /cases: missing"},
        {"no conditions", [](json& j) { j.erase("conditions"); }, "c.json: /conditions: missing"},
        {"no variant", [](json& j) { j.erase("tallied"); }, "c.json: /tallied: missing"},
        {"unknown member", [](json& j) { j["prices"] = 1; }, "c.json: /prices: unknown member"},
        {"cases not a list", [](json& j) { j["cases"] = json::object(); }, "c.json: /cases: expected a list, got {}"},
        {"no case", [](json& j) { j["cases"] = json::array(); }, "c.json: /cases: expected at least one case"},
        {"empty conditions", [](json& j) { j["conditions"] = json::array(); },
         "c.json: /conditions: expected at least one condition"},
        {"condition without a name", [](json& j) { j["conditions"][1].erase("name"); },
         "c.json: /conditions/1/name: missing"},
        {"condition of an unknown field", [](json& j) { j["conditions"][0]["colour"] = "red"; },
         "c.json: /conditions/0/colour: unknown field of Condition"},
        {"bounds that do not rise", [](json& j) { j["conditions"][0]["below"] = 1; },
         "c.json: /conditions/1/below: expected a bound above the band before's and up to 1, got 1"},
        {"a bound of 0", [](json& j) { j["conditions"][0]["below"] = 0; },
         "c.json: /conditions/0/below: expected a bound above the band before's and up to 1, got 0"},
        {"a bound beyond 1", [](json& j) { j["conditions"][1]["below"] = 1.5; },
         "c.json: /conditions/1/below: expected a bound above the band before's and up to 1, got 1.5"},
        {"bands short of 1", [](json& j) { j["conditions"][1]["below"] = 0.9; },
         "c.json: /conditions: expected the last condition to reach 1"},
        {"price factor of 0", [](json& j) { j["conditions"][1]["priceFactor"] = 0; },
         "c.json: /conditions/1/priceFactor: expected a price above 0, got 0"},
        {"a save's old entries repriced", [](json& j) { j["conditions"][0]["priceFactor"] = 1.2; },
         "c.json: /conditions: expected the condition of wear 0.35, that of an entry kept without a wear, to have the "
         "price factor 1"},
        {"variant without a share", [](json& j) { j["tallied"].erase("share"); }, "c.json: /tallied/share: missing"},
        {"variant share beyond 1", [](json& j) { j["tallied"]["share"] = 1.5; },
         "c.json: /tallied/share: expected a share from 0 to 1, got 1.5"},
        {"variant share below 0", [](json& j) { j["tallied"]["share"] = -0.1; },
         "c.json: /tallied/share: expected a share from 0 to 1, got -0.1"},
        {"variant factor of 0", [](json& j) { j["tallied"]["priceFactor"] = 0; },
         "c.json: /tallied/priceFactor: expected a price above 0, got 0"},
        {"variant not an object", [](json& j) { j["tallied"] = 2; },
         "c.json: /tallied: expected an object of type Tallied, got 2"},
        {"a case not an object", [](json& j) { j["cases"][1] = "Beta"; },
         "c.json: /cases/1: expected an object of type CasesSort.Case, got \"Beta\""},
        {"missing name", [](json& j) { j["cases"][1].erase("caseName"); }, "c.json: /cases/1/caseName: missing"},
        {"missing key price", [](json& j) { j["cases"][0].erase("keyPrice"); }, "c.json: /cases/0/keyPrice: missing"},
        {"missing rarity list", [](json& j) { j["cases"][0].erase("caseWeaponPink"); },
         "c.json: /cases/0/caseWeaponPink: missing"},
        {"name of the wrong type", [](json& j) { j["cases"][1]["caseName"] = 5; },
         "c.json: /cases/1/caseName: expected a string, got 5"},
        {"unknown field", [](json& j) { j["cases"][0]["colour"] = "red"; },
         "c.json: /cases/0/colour: unknown field of CasesSort.Case"},
        {"empty rarity list", [](json& j) { j["cases"][1]["caseWeaponRed"] = json::array(); },
         "c.json: /cases/1/caseWeaponRed: expected at least one weapon"},
        {"rarity list not a list", [](json& j) { j["cases"][1]["caseWeaponRed"] = 3; },
         "c.json: /cases/1/caseWeaponRed: expected a list, got 3"},
        {"weapon without a name", [](json& j) { j["cases"][0]["caseWeaponYellow"][0].erase("itemName"); },
         "c.json: /cases/0/caseWeaponYellow/0/itemName: missing"},
        {"weapon without a picture", [](json& j) { j["cases"][0]["caseWeaponBlue"][0]["itemSprite"] = nullptr; },
         "c.json: /cases/0/caseWeaponBlue/0/itemSprite: missing"},
        {"picture not in the content", [](json& j) { j["cases"][1]["caseImage"] = "gone.svg"; },
         "c.json: /cases/1/caseImage: no such file below assets/: gone.svg"},
        {"negative price", [](json& j) { j["cases"][1]["caseWeaponPurple"][0]["itemPrice"] = -1; },
         "c.json: /cases/1/caseWeaponPurple/0/itemPrice: expected a price above 0, got -1"},
        {"price of 0", [](json& j) { j["cases"][0]["caseWeaponBlue"][0]["itemPrice"] = 0; },
         "c.json: /cases/0/caseWeaponBlue/0/itemPrice: expected a price above 0, got 0"},
        {"price beyond a float", [](json& j) { j["cases"][0]["caseWeaponBlue"][0]["itemPrice"] = 1e39; },
         "c.json: /cases/0/caseWeaponBlue/0/itemPrice: expected a price above 0, got 1e+39"},
        {"price as text", [](json& j) { j["cases"][0]["caseWeaponBlue"][0]["itemPrice"] = "0.5"; },
         "c.json: /cases/0/caseWeaponBlue/0/itemPrice: expected a number, got \"0.5\""},
        {"key price of 0", [](json& j) { j["cases"][1]["keyPrice"] = 0; },
         "c.json: /cases/1/keyPrice: expected a price above 0, got 0"},
        {"wear range upside down",
         [](json& j) {
             // Both bounds are set together, and the fault is reported at the weapon and not at
             // one member, since the rule concerns the pair. The rows further down set a single
             // bound and leave the other at its default of 0 or 1.
             j["cases"][0]["caseWeaponRed"][0].update({{"wearLow", 0.5}, {"wearHigh", 0.2}});
         },
         "c.json: /cases/0/caseWeaponRed/0: expected a wear range with 0 <= wearLow < wearHigh <= 1"},
        {"wear range empty",
         [](json& j) {
             // Equal bounds break the strict wearLow < wearHigh: the range must have some width.
             j["cases"][0]["caseWeaponRed"][0].update({{"wearLow", 0.3}, {"wearHigh", 0.3}});
         },
         "c.json: /cases/0/caseWeaponRed/0: expected a wear range with 0 <= wearLow < wearHigh <= 1"},
        {"wear beyond 1", [](json& j) { j["cases"][1]["caseWeaponBlue"][0]["wearHigh"] = 1.5; },
         "c.json: /cases/1/caseWeaponBlue/0: expected a wear range with 0 <= wearLow < wearHigh <= 1"},
        {"wear below 0", [](json& j) { j["cases"][1]["caseWeaponBlue"][0]["wearLow"] = -0.1; },
         "c.json: /cases/1/caseWeaponBlue/0: expected a wear range with 0 <= wearLow < wearHigh <= 1"},
    };
    test::ContentFolder folder;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Built anew for each row because spoil changes it in place. With a shared catalogue the
        // faults would pile up, and a later row could meet the message of an earlier one.
        json catalogue = test::ContentFolder::catalogue(
            {test::ContentFolder::catalogueCase("Alpha"), test::ContentFolder::catalogueCase("Beta")});
        r.spoil(catalogue);
        try {
            loadFrom(folder, catalogue);
            // ADD_FAILURE records the failure and lets the loop go on, where FAIL would leave the
            // test and hide the remaining rows.
            ADD_FAILURE() << "loaded";
        } catch (const SceneError& e) {
            // With a std::string on one side this compares the characters, not the pointers.
            EXPECT_EQ(e.what(), r.message);
        }
    }
}

TEST(Catalogue, TextThatIsNotJsonNamesTheLineAndColumn) {
    test::ContentFolder folder;
    folder.write("c.json", "{\"cases\": [\n  {\"caseName\": }\n]}");
    try {
        Catalogue::load(Resources(folder.dir.path), "c.json");
        ADD_FAILURE() << "loaded";
    } catch (const SceneError& e) {
        // rfind with start 0 matches only at the beginning, so this is a prefix test. The rest of
        // the message stays open, and the whole text is printed on a mismatch.
        EXPECT_EQ(std::string(e.what()).rfind("c.json:2:16: not valid JSON", 0), 0u) << e.what();
    }
}

// A size mismatch returns from this helper only, before any indexing; the caller then carries on
// with the next level. ASSERT_EQ needs the function to return void.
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
    // A lower bound, so that adding a case to the shipped catalogue does not break the test.
    EXPECT_GE(shipped.cases.size(), 8u);
    test::TestWorld world;
    world.useShippedScenes();
    // No frame is run after the load, so the cases and grading have to be in place as soon as the
    // scene is loaded.
    SceneManager::of(world.engine).loadSceneNow(0);
    const CasesSort& cs = *world.engine.findComponent<CasesSort>();
    ASSERT_EQ(cs.grading.conditions.size(), shipped.grading.conditions.size());
    for (size_t k = 0; k < shipped.grading.conditions.size(); ++k) {
        EXPECT_EQ(cs.grading.conditions[k].name, shipped.grading.conditions[k].name);
        EXPECT_EQ(cs.grading.conditions[k].below, shipped.grading.conditions[k].below);
        EXPECT_EQ(cs.grading.conditions[k].priceFactor, shipped.grading.conditions[k].priceFactor);
    }
    EXPECT_EQ(cs.grading.tallied.share, shipped.grading.tallied.share);
    EXPECT_EQ(cs.grading.tallied.priceFactor, shipped.grading.tallied.priceFactor);
    // Guards the indexing below: cs.casesList is read with the indices of the shipped list.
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
        // The named file exists and is valid JSON but has a list at its root, so the load gets as
        // far as the shape check. The three roll fields are required as well; they all point at
        // one plain object, which keeps a missing field from being the error reported instead.
        world.add(
            R"({"objects": [{"name": "Canvas", "components": [{"type": "CasesSort", "catalogue": "scenes/achievements.json",
          "rollPanel": "@Roll", "lineChecker": "@Roll", "dropedWeaponPanel": "@Roll"}]}, {"name": "Roll"}]})");
        ADD_FAILURE() << "started";
    } catch (const SceneError& e) {
        // Only the start is compared, up to the opening bracket of the list, because the message
        // goes on with the content of that file.
        EXPECT_EQ(
            std::string(e.what()).rfind("scenes/achievements.json: /: expected an object with conditions, tallied "
                                        "and cases, got [",
                                        0),
            0u)
            << e.what();
    }
}

// Cases stated in the scene come with their grading there: without one, their drops would
// have no condition to be priced by.
TEST(Catalogue, ACaseScreenWithItsOwnCasesAndNoConditionsDoesNotStart) {
    test::TestWorld world;
    try {
        // Neither a catalogue nor a grading is named, while the roll fields are filled in so that
        // the missing conditions are the fault that gets reported.
        world.add(R"({"objects": [{"name": "Canvas", "components": [{"type": "CasesSort",
          "casesList": [{"caseName": "Alpha"}],
          "rollPanel": "@Roll", "lineChecker": "@Roll", "dropedWeaponPanel": "@Roll"}]}, {"name": "Roll"}]})");
        ADD_FAILURE() << "started";
    } catch (const SceneError& e) {
        // Unlike the loader's messages, this one carries no file or JSON path, and it is compared
        // in full.
        EXPECT_EQ(std::string(e.what()), "CasesSort: cases without conditions; name a catalogue or state the grading");
    }
}

} // namespace
} // namespace cr
