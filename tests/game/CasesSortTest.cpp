#include <gtest/gtest.h>

#include "game/CasesSort.h"
#include "platform/host/RecordingHost.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Graphics.h"
#include "support/TestWorld.h"

namespace cr {
namespace {

struct CaseScreen : ::testing::Test {
    test::TestWorld world;
    CaseScreen() { world.useShippedScenes(); }
    // Do not keep the reference across a reload: it would point to the screen of the scene that is
    // gone. A test that stays within one load may hold it.
    CasesSort& screen() { return *world.engine.findComponent<CasesSort>(); }
    Object& list() { return *screen().caseContent; }
    // What the list's scroll view moves: the list with the advert card below it.
    Object& scrolledList() { return *list().parent(); }
    std::string label(Object& entry, const char* path) { return entry.find(path)->getComponent<Text>()->text; }
};

TEST_F(CaseScreen, FirstStartWritesTheFirstValuesAndListsEveryCase) {
    SceneManager::of(world.engine).loadSceneNow(0);
    world.frames(1);
    CasesSort& cs = screen();
    size_t n = cs.casesList.size();
    ASSERT_GE(n, 8u);
    ASSERT_EQ(list().childCount(), n);
    for (size_t i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        Object& entry = *list().child(i);
        EXPECT_EQ(world.store.getInt("key" + std::to_string(i)), 3);
        EXPECT_EQ(label(entry, "Name"), cs.casesList[i].caseName + " 宝箱");
        EXPECT_EQ(label(entry, "Keys/Count"), "3");
        EXPECT_NE(entry.find(std::to_string(i)), nullptr) << "the open button carries its case index";
        EXPECT_EQ(entry.find("Picture")->getComponent<Image>()->sprite, cs.casesList[i].caseImage);
        EXPECT_EQ(entry.find("Keys/Icon")->getComponent<Image>()->sprite, cs.casesList[i].caseKeyImage);
    }
    EXPECT_EQ(world.store.getInt("inv_count"), 0);
    EXPECT_TRUE(world.store.hasKey("inv_count"));
    EXPECT_EQ(world.store.getInt("CasesAll"), 0);
    EXPECT_TRUE(world.store.hasKey("CasesAll"));
    EXPECT_TRUE(cs.caseViewPanel->activeInHierarchy());
    for (Object* p :
         {cs.caseRandomPanel.get(), cs.KeyMessagePanel.get(), cs.dropedWeaponPanel.get(), cs.sellPanel.get()})
        EXPECT_FALSE(p->activeSelf()) << p->name;
    EXPECT_FALSE(cs.caseOpen);
    EXPECT_EQ(CasesSort::shared(world.engine).rollSpeed, -590);
    EXPECT_EQ(cs.rollPower, 15);
}

TEST_F(CaseScreen, StoredKeyCountsAreKeptAcrossReloads) {
    world.store.setInt("key2", 0);
    world.store.setInt("key5", 7);
    SceneManager::of(world.engine).loadSceneNow(0);
    world.frames(1);
    EXPECT_EQ(world.store.getInt("key2"), 0) << "a spent key count is not reset";
    EXPECT_EQ(label(*list().child(2), "Keys/Count"), "0");
    EXPECT_EQ(label(*list().child(5), "Keys/Count"), "7");
    EXPECT_EQ(label(*list().child(0), "Keys/Count"), "3");
}

TEST_F(CaseScreen, ConfiguredStartKeyCountAndLevelPictures) {
    world.add(R"({"objects": [
      {"name": "Holder", "active": false, "children": [
        {"name": "T0", "components": [{"type": "Image", "sprite": "sprites/weapons/c0_l0_w1.svg"}]},
        {"name": "Entry", "children": [{"name": "Open"}]}]},
      {"name": "Canvas", "components": [{"type": "CasesSort", "startKeyCount": 5,
         "casesList": [{"caseName": "Alpha"}, {"caseName": "Beta"}],
         "grading": {"conditions": [{"name": "Any", "below": 1, "priceFactor": 1}]},
         "WeaponLevelTemplates": ["@Holder/T0"], "weaponImages": ["@Level0#Image"],
         "caseTemplate": "@Holder/Entry", "caseContent": "@List", "OpenButton": "@Holder/Entry/Open",
         "rollPanel": "@Roll", "lineChecker": "@Roll/Marker", "dropedWeaponPanel": "@Roll/Drop"}]},
      {"name": "Roll", "children": [{"name": "Marker"}, {"name": "Drop"}]},
      {"name": "Level0", "components": [{"type": "Image"}]},
      {"name": "List"}]})");
    world.frames(1);
    EXPECT_EQ(world.store.getInt("key0"), 5);
    EXPECT_EQ(world.store.getInt("key1"), 5);
    EXPECT_FALSE(world.store.hasKey("key2"));
    Object* list = world.engine.findByName("List");
    ASSERT_EQ(list->childCount(), 2u);
    EXPECT_NE(list->child(1)->find("1"), nullptr);
    EXPECT_EQ(world.engine.findByName("Level0")->getComponent<Image>()->sprite.path(), "sprites/weapons/c0_l0_w1.svg");
}

// Without the strip, its marker and the drop panel a roll would never end in a drop, so a
// scene leaving one out does not load at all.
TEST_F(CaseScreen, ASceneWithoutTheRollPartsDoesNotLoad) {
    const std::vector<std::pair<std::string, std::string>> parts = {
        {"rollPanel", "@Roll"}, {"lineChecker", "@Roll/Marker"}, {"dropedWeaponPanel", "@Drop"}};
    for (const auto& left : parts) {
        SCOPED_TRACE(left.first);
        std::string fields = R"("type": "CasesSort")";
        for (const auto& [name, target] : parts)
            if (name != left.first) fields += ", \"" + name + "\": \"" + target + "\"";
        try {
            world.add(R"({"objects": [{"name": "Canvas", "components": [{)" + fields +
                      R"(}]}, {"name": "Roll", "children": [{"name": "Marker"}]}, {"name": "Drop"}]})");
            FAIL() << "loaded a case screen without " << left.first;
        } catch (const SceneError& e) {
            EXPECT_EQ(std::string(e.what()), "inline.json: /objects/0/components/0/" + left.first +
                                                 ": Canvas: CasesSort." + left.first + " is required and not set");
        }
    }
}

// The reload that ends an opening (keep or leave) finds the list where the player left it;
// any other reload starts it at the top.
TEST_F(CaseScreen, TheListKeepsItsScrollAcrossTheReloadAfterAnOpening) {
    SceneManager::of(world.engine).loadSceneNow(0);
    world.frames(2);
    float top = scrolledList().rect.position.y;
    scrolledList().rect.position.y += 500;
    world.frames(2);
    float scrolled = scrolledList().rect.position.y;
    ASSERT_GT(scrolled, top + 400) << "the list is longer than its view";

    for (const char* end : {"CanselButton", "ApplyButton"}) {
        SCOPED_TRACE(end);
        scrolledList().rect.position.y = scrolled;
        screen().caseOpenButton(6);
        world.frames(30);
        if (std::string(end) == "CanselButton") {
            screen().CanselButton();
        } else {
            while (!screen().dropedWeaponPanel->activeSelf()) world.frames(1);
            screen().ApplyButton();
        }
        world.frames(3);
        EXPECT_TRUE(screen().caseViewPanel->activeInHierarchy());
        EXPECT_FLOAT_EQ(scrolledList().rect.position.y, scrolled);
    }
    SceneManager::of(world.engine).loadScene(0); // as buying a key does
    world.frames(3);
    EXPECT_FLOAT_EQ(scrolledList().rect.position.y, top);
}

// Left at the very bottom, over the advert card: the card comes back a moment after the
// reload, and the list stays where it was meanwhile instead of being pulled up to the end
// of the shorter list.
TEST_F(CaseScreen, TheListWaitsForTheAdvertBelowItAfterAnOpening) {
    SceneManager::of(world.engine).loadSceneNow(0);
    // The advert and its card as a description shows them (this world's host has none).
    auto showAdvert = [this] {
        scrolledList().find("NativeAd")->setActive(true);
        scrolledList().find("NativeAd/bg")->setActive(true);
    };
    showAdvert();
    world.frames(2);
    scrolledList().rect.position.y += 100000; // clamped to the bottom
    world.frames(2);
    const float bottom = scrolledList().rect.position.y;
    screen().caseOpenButton(7);
    world.frames(30);
    screen().CanselButton();
    world.frames(1);
    EXPECT_FALSE(scrolledList().find("NativeAd/bg")->activeInHierarchy()) << "no advert described yet";
    world.frames(30);
    EXPECT_FLOAT_EQ(scrolledList().rect.position.y, bottom) << "held while the card is on its way";
    showAdvert();
    world.frames(2);
    EXPECT_FLOAT_EQ(scrolledList().rect.position.y, bottom);
}

// From OPEN to KEEP or LEAVE the game holds the host's cover, so that no advert lands on the
// roll or the card; an open without a key holds nothing.
TEST_F(CaseScreen, AnOpeningHoldsTheHostsCoverUntilKeepOrLeave) {
    RecordingHost host;
    auto hostIn = world.engine.install(host);
    SceneManager::of(world.engine).loadSceneNow(0);
    world.frames(1);
    world.store.setInt("key1", 0);
    screen().caseOpenButton(1);
    EXPECT_FALSE(host.coverHeld);
    for (const char* end : {"CanselButton", "ApplyButton"}) {
        SCOPED_TRACE(end);
        screen().caseOpenButton(0);
        EXPECT_TRUE(host.coverHeld);
        while (!screen().dropedWeaponPanel->activeSelf()) world.frames(1);
        EXPECT_TRUE(host.coverHeld);
        if (std::string(end) == "CanselButton") screen().CanselButton();
        else
            screen().ApplyButton();
        EXPECT_FALSE(host.coverHeld);
        world.frames(2);
    }
}

// A case without keys shows NO KEY over its open button, which still opens the key message.
TEST_F(CaseScreen, ACaseWithoutKeysLooksDifferentAndStillAnswers) {
    world.store.setInt("key2", 0);
    SceneManager::of(world.engine).loadSceneNow(0);
    world.frames(2);
    for (size_t i = 0; i < list().childCount(); ++i) {
        SCOPED_TRACE(i);
        Object* none = list().child(i)->find(std::to_string(i) + "/NoKeys");
        ASSERT_NE(none, nullptr);
        EXPECT_EQ(none->activeInHierarchy(), i == 2);
    }
    screen().caseOpenButton(2);
    EXPECT_TRUE(screen().KeyMessagePanel->activeSelf());
}

} // namespace
} // namespace cr
