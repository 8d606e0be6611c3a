/*
 * Checks how Navigation switches panels, handles the back key and refreshes the balance. A button
 * method stores the wanted number in panelNumber and clears slide; the next frame applies the
 * request, sets slide and, for a real panel, records it in curNumber. The quit dialog leaves
 * curNumber alone, which is how a return finds the panel behind it. Tests therefore run a frame
 * between a request and the check of what is visible. The last test repeats the opening check on
 * the shipped scenes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "menus/IAP_Rewarded.h"
#include "menus/Navigation.h"
#include "platform/audio/RecordingAudio.h"
#include "platform/input/Input.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/InputField.h"
#include "support/TestWorld.h"

namespace cr {
namespace {

// Six panels, a balance label and a sound player, as the main scene wires them.
constexpr const char* panelsScene = R"({"objects": [
  {"name": "Audio", "components": [{"type": "AudiosManager", "musicClips": [
    {"soundName": "ButtonSound", "audioClip": "sounds/ButtonSound.wav"},
    {"soundName": "Info", "audioClip": "sounds/Info.wav"}]}]},
  {"name": "Case"}, {"name": "Profile"}, {"name": "Store"}, {"name": "Inventory"}, {"name": "Quit"},
  {"name": "Clear"},
  {"name": "Balance", "components": [{"type": "Text"}]},
  {"name": "Nav", "components": [{"type": "Navigation", "caseViewPanel": "@Case", "profilViewPanel": "@Profile",
    "storeViewPanel": "@Store", "inventoryViewPanel": "@Inventory", "exitDialogPanel": "@Quit",
    "clearSavesPanel": "@Clear", "balanceText": "@Balance#Text"}]}]})";

struct PanelSwitching : ::testing::Test {
    test::TestWorld world;
    RecordingAudio sounds;
    Engine::Installed soundsIn = world.engine.install(sounds);
    Navigation* nav = nullptr;

    PanelSwitching() {
        world.add(panelsScene);
        world.frames(1);
        nav = world.engine.findComponent<Navigation>();
        // This scene opens on the inventory, so the fixture moves to the store. The tests start
        // from panel 2, not from the panel that the first frame picks.
        nav->StorePanel();
        world.frames(1);
    }

    // findByName skips hidden objects; the panels are roots.
    Object& root(const std::string& name) {
        for (auto& r : world.engine.roots())
            if (r->name == name) return *r;
        throw std::logic_error("no root " + name);
    }
    // Names of the visible panels, in scene order.
    std::string visible() {
        std::string out;
        for (const char* n : {"Case", "Profile", "Store", "Inventory", "Quit", "Clear"})
            if (root(n).activeSelf()) out += (out.empty() ? "" : " ") + std::string(n);
        return out;
    }
    // The key is set before the frame that reads it, so on return the press has been handled.
    void back() {
        world.engine.input().backDown = true;
        world.frames(1);
    }
    std::vector<std::string> played() const {
        std::vector<std::string> out;
        for (auto& p : sounds.plays) out.push_back(p.clip);
        return out;
    }
    // Counts the log lines that contain the text, not lines equal to it.
    long linesWith(const std::string& text) {
        return std::count_if(world.log().lines().begin(), world.log().lines().end(),
                             [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
};

TEST(NavigationStart, OutsideSceneZeroTheFirstFrameSwitchesToTheInventory) {
    test::TestWorld fresh;
    // Added by hand rather than loaded by build index, so the world is not in scene 0 and the
    // inventory, number 3, is the opening panel.
    fresh.add(panelsScene);
    Navigation& n = *fresh.engine.findComponent<Navigation>();
    fresh.frames(1);
    EXPECT_EQ(n.curNumber, 3);
    EXPECT_TRUE(fresh.engine.findByName("Inventory"));
    EXPECT_FALSE(fresh.engine.findByName("Case"));
    // The store was empty, so this 1 was written by the first frame.
    EXPECT_EQ(fresh.store.getFloat("Balance"), 1.0f);
    EXPECT_EQ(fresh.engine.findByName("Balance")->getComponent<Text>()->text, "1.00 $");
}

TEST_F(PanelSwitching, EachRequestNumberLeavesItsPanel) {
    struct Case {
        int32_t request;
        const char* visible; // the clear-saves dialog was up before the request
        int32_t curNumber;
        bool applied;
    };
    // From the store, 0 returns to curNumber and so shows the store again. 2 is the current panel:
    // nothing is applied, slide stays false and the dialog stays up. 4 shows the quit dialog but
    // leaves curNumber at 2. The unknown numbers 6 and -1 change no panel, yet count as applied
    // because slide becomes true.
    for (Case c : {Case{0, "Store", 2, true}, Case{1, "Case", 1, true}, Case{2, "Store Clear", 2, false},
                   Case{3, "Inventory", 3, true}, Case{4, "Quit", 2, true}, Case{5, "Profile", 5, true},
                   Case{6, "Store Clear", 2, true}, Case{-1, "Store Clear", 2, true}}) {
        SCOPED_TRACE(c.request);
        // Each case starts again from the store, with curNumber set by hand, since the case before
        // may have left another panel.
        nav->ResetPanel(2);
        nav->curNumber = 2;
        // Serves as a marker: a request that really switches hides it, and one that does not
        // leaves it visible.
        root("Clear").setActive(true);
        nav->panelNumber = c.request;
        // False marks the request as waiting; a frame that applies it sets slide back to true.
        nav->slide = false;
        world.frames(1);
        EXPECT_EQ(visible(), c.visible);
        EXPECT_EQ(nav->curNumber, c.curNumber);
        EXPECT_EQ(nav->slide, c.applied);
        EXPECT_EQ(nav->panelNumber, c.request == 0 ? 2 : c.request) << "a return names the panel it returned to";
    }
}

TEST_F(PanelSwitching, PanelButtonsRequestTheirPanelAndAnInterstitial) {
    struct Case {
        const char* op;
        int32_t request;
    };
    const Case cases[] = {{"MainPanel", 1}, {"StorePanel", 2}, {"InventoryPanel", 3}, {"ProfilePanel", 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        world.log().clear();
        // Starts from true so that the false below can only come from the button method.
        nav->slide = true;
        // Called by its name through the type's table of operations, so this also checks that the
        // name is registered there.
        callOp(*nav, *nav->type().findOp(c.op), OpArg{});
        EXPECT_EQ(nav->panelNumber, c.request);
        EXPECT_FALSE(nav->slide);
        EXPECT_EQ(linesWith("====这里会有插屏===="), 1) << "no ad manager: the request is only logged";
    }
}

TEST_F(PanelSwitching, BackKeyOpensTheDialogOnceUntilQuitNo) {
    back();
    EXPECT_EQ(visible(), "Quit") << "shown in the frame of the key press";
    EXPECT_TRUE(nav->isExit);
    // Opening the dialog plays the button sound first, then the info sound.
    std::vector<std::string> once{"sounds/ButtonSound.wav", "sounds/Info.wav"};
    EXPECT_EQ(played(), once);

    back();
    EXPECT_EQ(visible(), "Quit");
    EXPECT_EQ(played(), once) << "a second press while the dialog is up replays nothing";

    nav->Quit_No();
    EXPECT_EQ(visible(), "Quit") << "the return is applied by the next frame";
    world.frames(1);
    EXPECT_EQ(visible(), "Store");
    EXPECT_FALSE(nav->isExit);

    back();
    EXPECT_EQ(visible(), "Quit");
    // Two sounds for each of the two openings; the press made while the dialog was up added none.
    EXPECT_EQ(played().size(), 4u);
}

TEST_F(PanelSwitching, ABackKeyForAFocusedFieldLeavesItAndOpensNoDialog) {
    world.add(R"({"objects": [{"name": "Field", "components": [{"type": "Image"}, {"type": "InputField"}]}]})");
    auto* field = world.engine.findComponent<InputField>();
    // The field was just added, so the layout has to be computed before its rectangle gives a
    // point to press.
    world.engine.ensureLayout();
    Input& in = world.engine.input();
    in.pointer = field->object().worldRect().center();
    in.pointerDown = in.pointerHeld = true;
    world.frames(1);
    ASSERT_TRUE(field->hasFocus());
    // The focused field uses up this press: it loses focus, and neither the dialog nor its sounds
    // appear. The next press reaches Navigation.
    back();
    EXPECT_FALSE(field->hasFocus());
    EXPECT_EQ(visible(), "Store");
    EXPECT_TRUE(played().empty());
    back();
    EXPECT_EQ(visible(), "Quit") << "once the field is left, the back key is the game's";
}

// The tab bar stays pressable above the dialog's backdrop: a tab closes the dialog, and the
// back key opens it again from the new panel.
TEST_F(PanelSwitching, APanelButtonUnderTheDialogSwitchesAndClosesIt) {
    back();
    nav->InventoryPanel();
    world.frames(1);
    EXPECT_EQ(visible(), "Inventory");
    // If isExit stayed set after the tab closed the dialog, the next back press would be taken for
    // a repeat and ignored.
    EXPECT_FALSE(nav->isExit);
    back();
    EXPECT_EQ(visible(), "Quit") << "the back key works again";
    EXPECT_EQ(played().size(), 4u);

    // The tab moved curNumber to 3, so the return goes to the inventory and not to the store,
    // where the dialog was first opened.
    nav->Quit_No();
    world.frames(1);
    EXPECT_EQ(visible(), "Inventory") << "STAY returns to the panel the tab chose";
}

TEST_F(PanelSwitching, QuitYesEndsTheProgram) {
    back();
    nav->Quit_Yes();
    // No frame runs in between: the quit request is made within the call itself.
    EXPECT_TRUE(world.engine.quitRequested());
    EXPECT_FALSE(nav->isExit);
}

TEST_F(PanelSwitching, ARewardRefreshesTheBalanceOnce) {
    world.store.setFloat("Balance", 11.5f);
    IAP_Rewarded::shared(world.engine).checkBalance = true;
    // The first frame refreshes and clears the flag; the second shows that nothing is refreshed
    // again. The logged count would be 2 if the flag stayed set.
    world.frames(2);
    EXPECT_EQ(world.engine.findByName("Balance")->getComponent<Text>()->text, "11.50 $");
    EXPECT_FALSE(IAP_Rewarded::shared(world.engine).checkBalance);
    EXPECT_EQ(linesWith("CHECK BALANCE"), 1);
}

TEST(NavigationStart, EachSceneOpensOnItsPanel) {
    struct Case {
        int buildIndex;
        const char* shown;
        int32_t curNumber;
    };
    for (Case c : {Case{0, "CasePanel", 1}, Case{1, "InventoryPanel", 3}}) {
        SCOPED_TRACE(c.buildIndex);
        test::TestWorld world;
        world.useShippedScenes();
        SceneManager::of(world.engine).loadSceneNow(c.buildIndex);
        world.frames(1);
        Navigation& nav = *world.engine.findComponent<Navigation>();
        EXPECT_EQ(nav.curNumber, c.curNumber);
        // Taken from the component's own fields, so a panel left unwired in a shipped scene fails
        // here on null. Exactly the expected panel may be active, dialogs included.
        for (Object* p : {nav.caseViewPanel.get(), nav.profilViewPanel.get(), nav.storeViewPanel.get(),
                          nav.inventoryViewPanel.get(), nav.exitDialogPanel.get(), nav.clearSavesPanel.get()}) {
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->activeSelf(), p->name == c.shown) << p->name;
        }
        EXPECT_EQ(nav.balanceText->text, "1.00 $");
    }
}

} // namespace
} // namespace cr
