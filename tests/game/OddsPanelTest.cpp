/*
 * Shows the odds panel for a small made-up catalogue and compares what appears with what a
 * measurement file of counted drops implies. The fixture writes that file to a temporary
 * directory, then builds a scene whose panel reads it. Tests call ShowOdds with a case index and
 * read the result back from the object tree as plain text lines. Rows that are replaced stay in
 * the tree until a frame runs, so tests that show the panel repeatedly run a frame before reading
 * it again. The percent formatting is tested without a scene.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/Journal.h"
#include "game/OddsPanel.h"
#include "game/SavedState.h"
#include "platform/input/Input.h"
#include "platform/storage/TempDir.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Panel.h"
#include "support/TestWorld.h"

namespace cr {
namespace {

// Three cases of one weapon a level (two blue ones in the first); the measurement knows the
// first, names other weapons for the second and leaves out the third. The screen grades
// drops Fine or Worn; the measurement counts a5's drops by three conditions.
const char* const oddsFixture = R"({"format": 2, "seed": 9, "cases": [
  {"case": 0, "name": "Alpha", "openings": 2000, "levels": [
    {"drops": 1200, "weapons": [{"name": "a0", "drops": 900, "conditionDrops": [450, 450], "talliedDrops": 90},
                                {"name": "a1", "drops": 300, "conditionDrops": [300, 0], "talliedDrops": 0}]},
    {"drops": 400, "weapons": [{"name": "a2", "drops": 400, "conditionDrops": [100, 300], "talliedDrops": 40}]},
    {"drops": 300, "weapons": [{"name": "a3", "drops": 300, "conditionDrops": [150, 150], "talliedDrops": 30}]},
    {"drops": 99, "weapons": [{"name": "a4", "drops": 99, "conditionDrops": [33, 66], "talliedDrops": 9}]},
    {"drops": 1, "weapons": [{"name": "a5", "drops": 1, "conditionDrops": [1, 0, 0], "talliedDrops": 1}]}]},
  {"case": 1, "name": "Beta", "openings": 5, "levels": [
    {"drops": 1, "weapons": [{"name": "old", "drops": 1, "conditionDrops": [1, 0], "talliedDrops": 0}]},
    {"drops": 1, "weapons": [{"name": "b2", "drops": 1, "conditionDrops": [1, 0], "talliedDrops": 0}]},
    {"drops": 1, "weapons": [{"name": "b3", "drops": 1, "conditionDrops": [1, 0], "talliedDrops": 0}]},
    {"drops": 1, "weapons": [{"name": "b4", "drops": 1, "conditionDrops": [1, 0], "talliedDrops": 0}]},
    {"drops": 1, "weapons": [{"name": "b5", "drops": 1, "conditionDrops": [1, 0], "talliedDrops": 0}]}]}]})";

// Builds one catalogue case as JSON, its weapons named by the prefix p and a digit. With "a", blue
// holds a0 and a1, purple a2, pink a3, red a4 and yellow a5; these names must match the
// measurement's for a case to count as measured.
std::string caseOf(const char* name, const char* p) {
    // Leaves the array open after its first weapon, so the caller must add the closing bracket.
    // That lets blue append a second weapon before closing while the other levels close at once.
    auto w = [p](int i, const char* price) {
        return std::string(R"([{"itemName": ")") + p + std::to_string(i) + R"(", "itemPrice": )" + price + "}";
    };
    return std::string(R"({"caseName": ")") + name +
           R"(", "caseImage": "sprites/cases/case0.svg", "caseWeaponBlue": )" + w(0, "0.5") + R"(, {"itemName": ")" +
           p + R"(1", "itemPrice": 0.25}], "caseWeaponPurple": )" + w(2, "1") + R"(], "caseWeaponPink": )" + w(3, "3") +
           R"(], "caseWeaponRed": )" + w(4, "12") + R"(], "caseWeaponYellow": )" + w(5, "99.5") + "]}";
}

struct OddsPanelTest : ::testing::Test {
    // Declared before the world so that it is destroyed after it: the directory outlives the scene
    // that was given a path inside it.
    test::TempDir dir;
    test::TestWorld world;

    OddsPanelTest() {
        // The temporary stream closes at the end of this statement, so the file is complete on
        // disk before the scene that names it is loaded.
        std::ofstream((dir.path / "odds.json").string()) << oddsFixture;
        // Two conditions plus the tallied one give each weapon row three cells. The row templates
        // sit under an inactive object of their own, outside the list, so rows() never meets them.
        // Odds starts inactive too, which lets a test see ShowOdds turn it on.
        world.add(R"({"objects": [
          {"name": "Canvas", "components": [{"type": "CasesSort", "casesList": [)" +
                  caseOf("Alpha", "a") + "," + caseOf("Beta", "b") + "," + caseOf("Gamma", "g") + R"(],
             "grading": {"conditions": [{"name": "Fine", "below": 0.5, "priceFactor": 1},
                                        {"name": "Worn", "below": 1, "priceFactor": 0.5}],
                         "tallied": {"name": "Counted", "share": 0.1, "priceFactor": 2}},
             "rollPanel": "@Roll", "lineChecker": "@Roll", "dropedWeaponPanel": "@Roll"}]},
          {"name": "Roll"},
          {"name": "Odds", "active": false, "components": [{"type": "Panel", "closesOnBack": true},
             {"type": "OddsPanel", "casesSort": "@Canvas#CasesSort", "oddsFile": ")" +
                  (dir.path / "odds.json").string() + R"(",
              "title": "@Odds/Title#Text", "note": "@Odds/Note#Text", "content": "@Odds/List",
              "levelTemplate": "@Rows/Level", "levelName": "@Rows/Level#Text", "levelChance": "@Rows/Level/Chance#Text",
              "weaponTemplate": "@Rows/Weapon", "weaponPicture": "@Rows/Weapon#Image", "weaponName": "@Rows/Weapon/Name#Text",
              "weaponPrice": "@Rows/Weapon/Price#Text", "weaponChance": "@Rows/Weapon/Chance#Text",
              "conditionTemplate": "@Rows/Condition", "conditionName": "@Rows/Condition/Name#Text",
              "conditionChance": "@Rows/Condition/Chance#Text"}],
           "children": [{"name": "Title", "components": [{"type": "Text"}]}, {"name": "Note", "components": [{"type": "Text"}]},
                        {"name": "List"}]},
          {"name": "Rows", "active": false, "children": [
            {"name": "Level", "components": [{"type": "Text"}], "children": [{"name": "Chance", "components": [{"type": "Text"}]}]},
            {"name": "Weapon", "components": [{"type": "Image"}], "children": [
              {"name": "Name", "components": [{"type": "Text"}]}, {"name": "Price", "components": [{"type": "Text"}]},
              {"name": "Chance", "components": [{"type": "Text"}]}, {"name": "Conditions"}]},
            {"name": "Condition", "children": [
              {"name": "Name", "components": [{"type": "Text"}]}, {"name": "Chance", "components": [{"type": "Text"}]}]}]}]})");
        world.frames(1);
    }

    // The panel's object, shown or not.
    Object& odds() {
        for (auto& r : world.engine.roots())
            if (r->name == "Odds") return *r;
        // Throwing lets the function return a reference, and a misnamed object fails the test with
        // a clear reason.
        throw std::logic_error("no Odds object");
    }
    OddsPanel* panel() { return odds().getComponent<OddsPanel>(); }
    // An empty child name means the object itself, as for a level row, whose name is its own text.
    // A missing child gives "(none)", which shows up in the comparison; a child that is found must
    // have a Text.
    std::string text(Object& o, const char* child) {
        Object* at = *child ? o.find(child) : &o;
        return at ? at->getComponent<Text>()->text : "(none)";
    }
    // Each row of the list as one line: a level's name and chance, or a weapon's item id,
    // name, price and chance, then its condition cells' names and chances after a "|".
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        for (const auto& r : odds().find("List")->children()) {
            // Rows from an earlier showing remain children until a frame removes them; counting
            // them would list the old and new rows together.
            if (r->destroyRequested()) continue;
            // Level rows keep their template's name, while weapon rows are named by item id, so
            // the name tells the two kinds apart.
            if (r->name == "Level") {
                out.push_back(text(*r, "") + " " + text(*r, "Chance"));
                continue;
            }
            std::string line =
                r->name + " " + text(*r, "Name") + " " + text(*r, "Price") + " " + text(*r, "Chance") + " |";
            for (const auto& cell : r->find("Conditions")->children())
                line += " " + text(*cell, "Name") + " " + text(*cell, "Chance");
            out.push_back(line);
        }
        return out;
    }
};

TEST_F(OddsPanelTest, AMeasuredCaseListsItsWeaponsRarestFirstWithTheirChances) {
    OddsPanel* p = panel();
    ASSERT_NE(p, nullptr);
    p->ShowOdds(0);
    EXPECT_TRUE(odds().activeSelf());
    EXPECT_EQ(text(odds(), "Title"), "Alpha");
    EXPECT_EQ(text(odds(), "Note"), "Measured from the game's own roll over 2,000 openings.");
    // Levels run from gold down to blue, but weapons within a level keep catalogue order. Weapon
    // chances are shares of the openings, and cells are shares of that weapon's drops: a4 has 99
    // of 2000, 4.95 %, then 33, 66 and 9 of 99, giving 33.3, 66.7 and 9.1 %. For a5 three counts
    // cannot be matched to two conditions, so its cells show dashes, yet its own 1 of 2000 still
    // shows.
    const std::vector<std::string> want = {
        "Gold 0.05 %",
        "0-4-0 a5 99.50 $ 0.05 % | Fine – Worn – Counted –", // counted by other conditions
        "Red 4.95 %",
        "0-3-0 a4 12.00 $ 4.95 % | Fine 33.3 % Worn 66.7 % Counted 9.1 %",
        "Pink 15.00 %",
        "0-2-0 a3 3.00 $ 15.00 % | Fine 50.0 % Worn 50.0 % Counted 10.0 %",
        "Purple 20.00 %",
        "0-1-0 a2 1.00 $ 20.00 % | Fine 25.0 % Worn 75.0 % Counted 10.0 %",
        "Blue 60.00 %",
        "0-0-0 a0 0.50 $ 45.00 % | Fine 50.0 % Worn 50.0 % Counted 10.0 %",
        "0-0-1 a1 0.25 $ 15.00 % | Fine 100.0 % Worn 0.0 % Counted 0.0 %",
    };
    EXPECT_EQ(rows(), want);
    EXPECT_EQ(odds().find("List/0-4-0")->getComponent<Image>()->sprite,
              p->casesSort->casesList[0].caseWeaponYellow[0].itemSprite);

    // Shown again, the rows are replaced, not added to.
    p->ShowOdds(0);
    world.frames(1);
    EXPECT_EQ(rows(), want);
}

TEST_F(OddsPanelTest, ACaseTheMeasurementDoesNotDescribeShowsItsWeaponsWithoutChances) {
    OddsPanel* p = panel();
    // Two routes lead to the same dashes. Case 1 is in the file, but its blue level lists "old"
    // instead of b0 and b1, and that mismatch drops the whole case even though b2 to b5 agree.
    // Case 2 has no entry at all.
    for (int32_t c : {1, 2}) {
        SCOPED_TRACE(c);
        p->ShowOdds(c);
        // Lets the rows of the case shown before go away before this one is read.
        world.frames(1);
        EXPECT_EQ(text(odds(), "Note"), OddsPanel::unmeasuredNote);
        const std::string id = std::to_string(c) + "-0-0 ";
        const std::string w = c == 1 ? "b" : "g";
        const std::string none = " – | Fine – Worn – Counted –";
        const std::vector<std::string> want = {"Gold –",
                                               std::to_string(c) + "-4-0 " + w + "5 99.50 $" + none,
                                               "Red –",
                                               std::to_string(c) + "-3-0 " + w + "4 12.00 $" + none,
                                               "Pink –",
                                               std::to_string(c) + "-2-0 " + w + "3 3.00 $" + none,
                                               "Purple –",
                                               std::to_string(c) + "-1-0 " + w + "2 1.00 $" + none,
                                               "Blue –",
                                               id + w + "0 0.50 $" + none,
                                               std::to_string(c) + "-0-1 " + w + "1 0.25 $" + none};
        EXPECT_EQ(rows(), want);
    }
    EXPECT_TRUE(world.log().contains("the measured odds of case 1 are of other weapons"));

    // The loop left the panel open, so it is hidden first; otherwise the check below could not
    // tell a refused call from a successful one. Index 3 is one past the last of the three cases.
    odds().setActive(false);
    p->ShowOdds(3);
    EXPECT_FALSE(odds().activeSelf()) << "a case the catalogue does not have shows nothing";
}

// The back key closes the open panel that asks for it, and then no one else sees it; with
// no such panel open it reaches the game.
TEST_F(OddsPanelTest, TheBackKeyClosesThePanel) {
    panel()->ShowOdds(0);
    world.engine.input().backDown = true;
    world.engine.frame(1.f / 60);
    EXPECT_FALSE(odds().activeSelf());
    // Closing the panel also clears the flag, so code that looks at the key later in the frame
    // does not act on the same press.
    EXPECT_FALSE(world.engine.input().backDown);
    world.engine.input().beginFrame();
    // A second press with the panel now closed. The flag must survive the frame, which also proves
    // that the clearing above came from the panel and not from the frame itself.
    world.engine.input().backDown = true;
    world.engine.frame(1.f / 60);
    EXPECT_TRUE(world.engine.input().backDown);
}

// The panel's two decimals and the journal's one, through the same function.
TEST(OddsPanel, PercentText) {
    struct Row {
        double share;
        int decimals;
        const char* text;
    };
    // Shares are fractions of one. A share above zero that would round to zero is shown as below
    // the smallest step, so a rare drop never looks impossible: 0.00004 is 0.004 % and becomes "<
    // 0.01 %", while 0.00005 is 0.005 % and rounds up to "0.01 %". With one decimal the same
    // border lies between 0.0004 and 0.0005. An exact zero stays plain.
    const Row rows[] = {
        {0, 2, "0.00 %"},        {0.00004, 2, "< 0.01 %"}, {0.00005, 2, "0.01 %"}, {0.0058, 2, "0.58 %"},
        {0.64231, 2, "64.23 %"}, {1, 2, "100.00 %"},       {0, 1, "0.0 %"},        {0.1234, 1, "12.3 %"},
        {0.0004, 1, "< 0.1 %"},  {0.0005, 1, "0.1 %"},     {1, 1, "100.0 %"},
    };
    // The share and decimals are added to the message because one expectation serves the whole
    // table.
    for (const Row& r : rows) EXPECT_EQ(percentText(r.share, r.decimals), r.text) << r.share << " to " << r.decimals;
}

} // namespace
} // namespace cr
