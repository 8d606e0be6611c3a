#include <gtest/gtest.h>

#include <sstream>

#include "app/Scenario.h"
#include "game/CasesSort.h"
#include "platform/host/RecordingHost.h"
#include "platform/ui/Button.h"
#include "support/TestWorld.h"

namespace cr {
namespace {

// The driver behind every scenario script: an expectation that does not hold must fail,
// or every script would pass whatever the game did.
struct ScenarioTest : ::testing::Test {
    test::TestWorld world;
    RecordingHost host;
    Engine::Installed hostIn = world.engine.install(host);
    Scenario script{world.engine};
    ScenarioTest() {
        script.hostSend = [this](const std::string& m, const std::string& t) { host.send(m, t); };
        script.hostCount = [this](const std::string& m) { return host.count(m); };
        world.useShippedScenes();
        world.engine.loadSceneNow(0);
        world.frames(2);
    }
};

TEST_F(ScenarioTest, ExpectationsHoldOrSayWhatTheySaw) {
    struct Row {
        const char* line;
        const char* error; // "" when the line holds
    };
    const Row rows[] = {
        {"expect-setting key0 3", ""},
        {"expect-setting key0 4", "key0 is 3"},
        {"expect-setting Balance 1.0004", ""},
        {"expect-setting Balance 1.01", "Balance is 1.000000"},
        {"expect-setting nothing 0", "nothing is absent"},
        {"expect-absent nothing", ""},
        {"expect-absent key0", "key0 is present"},
        {"expect-visible @CasesSort.caseViewPanel", ""},
        {"expect-hidden @CasesSort.caseViewPanel", "@CasesSort.caseViewPanel is visible"},
        {"expect-visible Canvas/Nowhere", "no object at Canvas/Nowhere"},
        {"expect-text @CasesSort.caseContent/**/0/../Name Cinderfall 宝箱", ""},
        {"expect-text @CasesSort.caseContent/**/0/../Name Cinderfall", "shows \"Cinderfall 宝箱\""},
        {"expect-text-pattern @Navigation.balanceText #.## $", ""},
        {"expect-text-pattern @Navigation.balanceText ##.## $", "shows \"1.00 $\""},
        {"expect-missing Canvas/Nowhere", ""},
        {"expect-missing Canvas", "Canvas exists"},
        {"expect-log ==ggtype==", ""},
        {"expect-log never logged", "no log line contains \"never logged\""},
        {"expect-host getGGtype 1", ""},
        {"expect-host showVideo", "showVideo was never called"},
        {"expect-no-host getGGtype", "getGGtype was called 1 times"},
        {"press CasesSort.Nonexistent", "no visible, interactable button calls CasesSort.Nonexistent"},
        {"dance", "unknown command dance"},
        {"# a comment", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.line);
        std::string err = script.run(r.line);
        if (*r.error == '\0') EXPECT_EQ(err, "");
        else EXPECT_NE(err.find(r.error), std::string::npos) << err;
    }
}

TEST_F(ScenarioTest, RememberedValuesAndSettingsFillPlaceholders) {
    EXPECT_EQ(script.run("remember FIRST text @CasesSort.caseContent/**/0/../Name"), "");
    EXPECT_EQ(script.run("expect-text @CasesSort.caseContent/**/0/../Name ${FIRST}"), "");
    EXPECT_EQ(script.run("setting key0 int 9"), "");
    EXPECT_EQ(script.run("expect-setting key1 ${key0}").find("key1 is 3"), 0u);
}

TEST_F(ScenarioTest, AScriptStopsAtItsFirstFailureAndLinesAfterTheEndFail) {
    std::istringstream failing("expect-setting key0 3\nexpect-setting key0 5\nexpect-setting key0 3\n");
    EXPECT_FALSE(script.runScript(failing, "failing.txt"));
    std::istringstream passing("frames 1\n# fine\nexpect-setting key0 3\n");
    EXPECT_TRUE(script.runScript(passing, "passing.txt"));
    world.engine.quit();
    std::istringstream afterEnd("frames 1\nexpect-setting key0 3\n");
    EXPECT_FALSE(script.runScript(afterEnd, "after-end.txt"));
}

// hover and hold show a button's states; release over it is a click, as a player's would be.
TEST_F(ScenarioTest, HoverHoldAndReleaseDriveAButtonsStates) {
    const char* open = "@CasesSort.caseContent/**/0";
    Object* button = world.engine.findComponent<CasesSort>()->caseContent->child(0)->find("0");
    ASSERT_NE(button, nullptr);
    auto* b = button->getComponent<Button>();
    EXPECT_EQ(script.run(std::string("hover ") + open), "");
    EXPECT_TRUE(b->hovered);
    EXPECT_FALSE(b->pressed);
    EXPECT_EQ(script.run(std::string("hold ") + open), "");
    EXPECT_TRUE(b->pressed);
    EXPECT_EQ(world.store.getInt("key0"), 3) << "held, not yet clicked";
    EXPECT_EQ(script.run("release"), "");
    EXPECT_EQ(world.store.getInt("key0"), 2);
    EXPECT_NE(script.run("hover Canvas/Nowhere").find("no object at Canvas/Nowhere"), std::string::npos);
}

} // namespace
} // namespace cr
