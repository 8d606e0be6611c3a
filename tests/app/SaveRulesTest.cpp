/*
 * Checks how SaveRules::fromContent derives the limits a save is judged by: weapon counts per case
 * and level, weapon names by id, and the number of achievements. Two tests write a small content
 * folder, one sound and one with a misnamed field, and look at the rules or the error that come
 * out. The last compares the rules of the shipped assets with the components of the loaded scene,
 * so that the two ways of reading the content cannot drift apart.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "app/SaveFile.h"
#include "game/CasesSort.h"
#include "menus/Achievement.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/scene/SceneManager.h"
#include "support/ContentFolder.h"
#include "support/TestWorld.h"

namespace cr {
namespace {

using nlohmann::json;

// A content folder with the catalogue and the achievement list and no scene at all: the
// save checks read what they need from those two files.
TEST(SaveRules, TheCatalogueAndAchievementsAloneMakeTheRules) {
    test::ContentFolder folder;
    json cases = {test::ContentFolder::catalogueCase("Alpha"), test::ContentFolder::catalogueCase("Beta")};
    // Gives Beta a second pink weapon. Its id becomes 1-2-1: case 1, level 2, weapon 1, all
    // counted from 0.
    cases[1]["caseWeaponPink"].push_back(
        {{"itemName", "Beta 2b"}, {"itemPrice", 9}, {"itemSprite", test::ContentFolder::picture}});
    folder.write("scenes/catalogue.json", test::ContentFolder::catalogue(cases).dump());
    const json achievement = {{"achievName", "A"},
                              {"achievDescription", "a"},
                              {"achievImage", test::ContentFolder::picture},
                              {"forCompleteCount", 1}};
    folder.write(SaveRules::achievementsFile, json::array({achievement, achievement, achievement}).dump());

    const SaveRules rules = SaveRules::fromContent(folder.dir.path);
    // The extra weapon raises Beta's third count to 2, and the names come to 5 + 6 = 11.
    const std::vector<std::array<int32_t, 5>> sizes = {{1, 1, 1, 1, 1}, {1, 1, 2, 1, 1}};
    EXPECT_EQ(rules.weaponsPerLevel, sizes);
    EXPECT_EQ(rules.achievements, 3);
    EXPECT_EQ(rules.weaponNames.size(), 11u);
    EXPECT_EQ(rules.weaponNames.at("1-2-1"), "Beta 2b");
    EXPECT_EQ(rules.weaponNames.at("0-4-0"), "Alpha 4");
}

TEST(SaveRules, AFaultInTheContentNamesItsFileAndPath) {
    test::ContentFolder folder;
    json cases = {test::ContentFolder::catalogueCase("Alpha")};
    // The value is well formed and just sits under a key the case type does not have, so the error
    // must be about the name.
    cases[0]["caseWeaponGold"] = cases[0]["caseWeaponYellow"];
    folder.write("scenes/catalogue.json", test::ContentFolder::catalogue(cases).dump());
    folder.write(SaveRules::achievementsFile, "[]");
    try {
        SaveRules::fromContent(folder.dir.path);
        ADD_FAILURE() << "made rules";
    } catch (const SceneError& e) {
        EXPECT_STREQ(e.what(), "scenes/catalogue.json: /cases/0/caseWeaponGold: unknown field of CasesSort.Case");
    }
}

// The files the rules read are those the shipped scene shows.
TEST(SaveRules, TheShippedRulesAreThoseOfTheShippedScene) {
    const SaveRules rules = SaveRules::fromContent(CASEROLL_SOURCE_ASSETS);
    test::TestWorld world;
    world.useShippedScenes();
    SceneManager::of(world.engine).loadSceneNow(0);
    const CasesSort& cs = *world.engine.findComponent<CasesSort>();
    // An assert, because the loop indexes the rules by the scene's case count and would read past
    // their end if they held fewer cases.
    ASSERT_EQ(rules.weaponsPerLevel.size(), cs.casesList.size());
    for (size_t c = 0; c < cs.casesList.size(); ++c)
        for (int32_t level = 0; level < 5; ++level)
            EXPECT_EQ(rules.weaponsPerLevel[c][static_cast<size_t>(level)],
                      static_cast<int32_t>(cs.casesList[c].level(level)->size()));
    EXPECT_EQ(rules.achievements, static_cast<int32_t>(world.engine.findComponent<Achievement>()->achievement.size()));
}

} // namespace
} // namespace cr
