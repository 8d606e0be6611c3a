#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "app/Scenario.h"
#include "platform/host/RecordingHost.h"
#include "support/FetchOwner.h"
#include "support/LoopbackServer.h"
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

// The script waits in real time for transfers, and names the ones still running when it
// gives up, their secrets masked.
TEST_F(ScenarioTest, WaitFetchesWaitsForTransfersAndNamesTheOnesStillRunning) {
    test::LoopbackServer server;
    server.http.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        res.set_content("done", "text/plain");
    });
    server.http.Get("/stall", [&server](const httplib::Request&, httplib::Response&) { server.stall(); });
    server.start();
    auto* owner = world.engine.createObject("Fetcher")->addComponent<test::FetchOwner>();
    HttpClient& http = world.engine.http();
    FetchLimits limits;
    limits.connectTimeout = std::chrono::milliseconds(1000);

    EXPECT_EQ(script.run("wait-fetches 1"), ""); // nothing in flight
    std::string body;
    http.fetch(*owner, server.url("/slow"), limits, [&body](const FetchResult& r) { body = r.body; });
    EXPECT_EQ(script.run("wait-fetches 5"), "");
    EXPECT_EQ(body, "done");

    http.fetch(*owner, server.url("/stall?token=hunter2"), limits, [](const FetchResult&) {});
    EXPECT_EQ(script.run("wait-fetches 0.2"),
              "fetches still running after 0.2 s: " + server.url("/stall?token=***"));
    EXPECT_EQ(script.run("wait-fetches soon"), "wait-fetches expects SECONDS");
    world.engine.destroy(owner->object()); // abandons the stalled one before the server goes
    world.frames(1);
    EXPECT_TRUE(http.inFlight().empty());
}

} // namespace
} // namespace cr
