/*
 * Tests the script driver itself: commands go in as text lines, and an empty string comes back
 * when a line succeeds, an error message when it does not. The fixture loads the shipped scene
 * with a recording host, so expectations can be checked against real objects, settings, logs and
 * host calls. Single lines go through run; whole scripts go through runScript, which reports the
 * failing file and line on stderr. Other tests cover input refused for its form or range, real
 * transfers, armed kills, the calendar date, and path and pattern matching on very long input.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>
#include <vector>

#include "app/Scenario.h"
#include "game/CasesSort.h"
#include "platform/host/RecordingHost.h"
#include "platform/net/CurlHttp.h"
#include "platform/net/Http.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphics.h"
#include "support/FetchOwner.h"
#include "support/LoopbackServer.h"
#include "support/TestWorld.h"

namespace cr {
namespace {

// The driver behind every scenario script: an expectation that does not hold must fail,
// or every script would pass whatever the game did.
struct ScenarioTest : ::testing::Test {
    // The order of these members matters. hostIn needs the engine and the host to exist first, and
    // since members are destroyed in reverse, script and hostIn go before the host and engine they
    // refer to.
    test::TestWorld world;
    RecordingHost host;
    Engine::Installed hostIn = world.engine.install(host);
    Scenario script{world.engine};
    ScenarioTest() {
        // The script reaches the host through these callbacks. Tying them to the recorder lets
        // expect-host count the calls the game made while loading, such as getGGtype.
        script.hostSend = [this](const std::string& m, const std::string& t) { host.send(m, t); };
        script.hostCount = [this](const std::string& m) { return host.count(m); };
        world.useShippedScenes();
        SceneManager::of(world.engine).loadSceneNow(0);
        // The tests start from this state and rely on its fresh values: key0 and key1 at 3,
        // Balance at 1.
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
        {"expect-sprite @CasesSort.caseContent/**/0/Face sprites/ui/btn_open.svg", ""},
        {"expect-sprite @CasesSort.caseContent/**/0/Face sprites/ui/title.svg", "shows sprites/ui/btn_open.svg"},
        {"expect-sprite @CasesSort.caseContent/**/0/NoKeys/Label sprites/ui/btn_open.svg", "has no image"},
        {"expect-missing Canvas/Nowhere", ""},
        {"expect-missing Canvas", "Canvas exists"},
        {"expect-log ==ggtype==", ""},
        {"expect-log never logged", "no log line contains \"never logged\""},
        {"expect-host getGGtype 1", ""},
        {"expect-host showVideo", "showVideo was never called"},
        {"expect-no-host getGGtype", "getGGtype was called 1 times"},
        {"press CasesSort.Nonexistent", "no visible, interactable button calls CasesSort.Nonexistent"},
        {"dance", "unknown command dance"},
        {"kill now", "kill expects before-commit or after-commit, got \"now\""},
        {"kill before-commit", "kill: this build cannot end the game and start it again"},
        {"# a comment", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.line);
        std::string err = script.run(r.line);
        // A line that should hold must return exactly nothing. For the others a part of the
        // message is enough, so wording around it may change.
        if (*r.error == '\0') EXPECT_EQ(err, "");
        else
            EXPECT_NE(err.find(r.error), std::string::npos) << err;
    }
}

TEST_F(ScenarioTest, RememberedValuesAndSettingsFillPlaceholders) {
    EXPECT_EQ(script.run("remember FIRST text @CasesSort.caseContent/**/0/../Name"), "");
    EXPECT_EQ(script.run("expect-text @CasesSort.caseContent/**/0/../Name ${FIRST}"), "");
    EXPECT_EQ(script.run("setting key0 int 9"), "");
    // key0 is now 9 and key1 still 3, so the line must fail. An answer that opens with "key1 is 3"
    // shows that the placeholder was replaced by a number before the comparison; left as it was,
    // it would be refused as no whole number.
    EXPECT_EQ(script.run("expect-setting key1 ${key0}").find("key1 is 3"), 0u);
}

TEST_F(ScenarioTest, AScriptStopsAtItsFirstFailureAndLinesAfterTheEndFail) {
    // The last line would hold again, so a result taken from the last line alone would wrongly be
    // true.
    std::istringstream failing("expect-setting key0 3\nexpect-setting key0 5\nexpect-setting key0 3\n");
    EXPECT_FALSE(script.runScript(failing, "failing.txt"));
    std::istringstream passing("frames 1\n# fine\nexpect-setting key0 3\n");
    EXPECT_TRUE(script.runScript(passing, "passing.txt"));
    world.engine.quit();
    // This expectation held a moment ago. Once the engine has quit it must count as a failure, or
    // a script whose game ended early would pass.
    std::istringstream afterEnd("frames 1\nexpect-setting key0 3\n");
    EXPECT_FALSE(script.runScript(afterEnd, "after-end.txt"));
}

// hover and hold show a button's states; release over it is a click, as a player's would be.
TEST_F(ScenarioTest, HoverHoldAndReleaseDriveAButtonsStates) {
    const char* open = "@CasesSort.caseContent/**/0";
    // Reaches the same button as the path above, but without the script's resolver, so the states
    // are read independently of the code under test.
    Object* button = world.engine.findComponent<CasesSort>()->caseContent->child(0)->find("0");
    ASSERT_NE(button, nullptr);
    auto* b = button->getComponent<Button>();
    EXPECT_EQ(script.run(std::string("hover ") + open), "");
    EXPECT_TRUE(b->hovered());
    EXPECT_FALSE(b->pressed());
    EXPECT_EQ(script.run(std::string("hold ") + open), "");
    EXPECT_TRUE(b->pressed());
    EXPECT_EQ(world.store.getInt("key0"), 3) << "held, not yet clicked";
    EXPECT_EQ(script.run("release"), "");
    // The click comes with the release and spends one key: 3 becomes 2.
    EXPECT_EQ(world.store.getInt("key0"), 2);
    EXPECT_NE(script.run("hover Canvas/Nowhere").find("no object at Canvas/Nowhere"), std::string::npos);
}

// The script waits in real time for transfers, and names the ones still running when it
// gives up, their secrets masked.
TEST_F(ScenarioTest, WaitFetchesWaitsForTransfersAndNamesTheOnesStillRunning) {
    // Declared before the client, so it is destroyed after it and still there while the client
    // shuts down.
    test::LoopbackServer server;
    server.http.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
        // Long enough that the transfer is still running when wait-fetches starts, and far below
        // the 5 seconds it is given.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        res.set_content("done", "text/plain");
    });
    server.http.Get("/stall", [&server](const httplib::Request&, httplib::Response&) { server.stall(); });
    server.start();
    auto* owner = world.engine.createObject("Fetcher")->addComponent<test::FetchOwner>();
    CurlHttp curl;
    auto curlIn = world.engine.install(curl);
    Http& http = world.engine.http();
    FetchLimits limits;
    limits.connectTimeout = std::chrono::milliseconds(1000);

    EXPECT_EQ(script.run("wait-fetches 1"), ""); // nothing in flight
    // The callback writes to this local by reference, so it must stay in scope until the transfer
    // has ended.
    std::string body;
    http.fetch(*owner, server.url("/slow"), limits, [&body](const FetchResult& r) { body = r.body; });
    EXPECT_EQ(script.run("wait-fetches 5"), "");
    // wait-fetches may return only after the callback has run, not merely once the bytes have
    // arrived.
    EXPECT_EQ(body, "done");

    http.fetch(*owner, server.url("/stall?token=hunter2"), limits, [](const FetchResult&) {});
    // Compared whole: the token's value must be masked, while the rest of the address stays
    // readable enough to tell which transfer hung.
    EXPECT_EQ(script.run("wait-fetches 0.2"), "fetches still running after 0.2 s: " + server.url("/stall?token=***"));
    EXPECT_EQ(script.run("wait-fetches soon"), "wait-fetches expects SECONDS from 0 to 600, got \"soon\"");
    world.engine.destroy(owner->object()); // abandons the stalled one before the server goes
    world.frames(1);
    EXPECT_TRUE(http.inFlight().empty());
}

// Every number on a line is the whole word, finite and in range, or the line fails and says
// what it expected; nothing runs for hours or casts a NaN.
TEST_F(ScenarioTest, NumbersThatDoNotParseOrAreOutOfRangeAreRefusedWithWhatWasExpected) {
    struct Row {
        const char* line;
        const char* error;
    };
    // The rows probe different ways to go wrong: trailing letters (3x), a fraction for an int,
    // values just past a limit (2147483648 is one above the largest int32) and values a double
    // holds but a float cannot (1e300). nan needs its own check, since every ordered comparison
    // with it is false and a test for "below the minimum or above the maximum" would let it
    // through.
    const Row rows[] = {
        {"frames x", "frames expects a whole number of frames from 0 to 36000, got \"x\""},
        {"frames 2000000000", "frames expects a whole number of frames from 0 to 36000"},
        {"frames -1", "frames expects"},
        {"frames 3x", "frames expects"},
        {"wait 1e7", "wait expects seconds from 0 to 600, got \"1e7\""},
        {"wait nan", "wait expects seconds"},
        {"wait inf", "wait expects seconds"},
        {"wait-visible @CasesSort.sellPanel nan", "wait-visible expects PATH SECONDS"},
        {"tap nan 100", "tap expects X Y"},
        {"tap 1e300 100", "tap expects X Y"},
        {"setting key0 int 1e300",
         "setting key0 int expects a whole number from -2147483648 to 2147483647, got \"1e300\""},
        {"setting key0 int 2147483648", "setting key0 int expects a whole number"},
        {"setting key0 int 1.5", "setting key0 int expects a whole number"},
        {"setting Balance float nan", "setting Balance float expects a finite number"},
        {"setting Balance float 1e300", "setting Balance float expects a finite number"},
        {"expect-setting key0 nan", "expect-setting key0 holds an int: expected a whole number, got \"nan\""},
        {"expect-setting Balance inf", "expect-setting Balance holds a float: expected a finite number"},
        {"reload x", "reload expects a scene's build index, got \"x\""},
        {"expect-host getGGtype many", "expect-host expects METHOD [N]"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.line);
        std::string err = script.run(r.line);
        EXPECT_NE(err.find(r.error), std::string::npos) << err;
    }
    EXPECT_EQ(world.store.getInt("key0"), 3) << "a refused setting line writes nothing";
    // The lowest int32 is itself valid. Its positive counterpart does not fit the type, so reading
    // the digits first and negating afterwards in 32 bits would overflow.
    EXPECT_EQ(script.run("setting key0 int -2147483648"), "");
    EXPECT_EQ(script.run("expect-setting key0 -2147483648"), "");
}

TEST_F(ScenarioTest, AScriptErrorNamesTheFileAndLine) {
    std::istringstream bad("frames 1\nframes lots\n");
    // Capture has to start before the script runs, and GetCapturedStderr both ends it and returns
    // the text.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(script.runScript(bad, "bad.txt"));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("bad.txt:2: frames lots\n  frames expects a whole number"), std::string::npos) << said;
}

// A kill is armed once, with the stage asked for, and a script whose armed kill no commit met
// fails at its end naming the kill's line; the lines before `firstLine` do not run.
TEST_F(ScenarioTest, AKillIsArmedOnceAndAnUnmetOneFailsTheScript) {
    std::vector<Scenario::KillAt> armed;
    // Stands in for ending the game: it records the stage and returns an empty string, meaning the
    // kill was armed. With no armKill set, the kill command is refused, as the table of
    // expectations above shows.
    script.armKill = [&](Scenario::KillAt at) {
        armed.push_back(at);
        return std::string();
    };
    std::istringstream lines("dance\nframes 1\nkill after-commit\nframes 1\n");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(script.runScript(lines, "unmet.txt", 2));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("unmet.txt:3: kill\n  no commit came before the script ended"), std::string::npos) << said;
    EXPECT_EQ(said.find("dance"), std::string::npos) << said;
    EXPECT_EQ(armed, std::vector<Scenario::KillAt>{Scenario::KillAt::AfterCommit});
    // The unmet kill stays armed after the script has ended, so a second one is refused before it
    // reaches armKill and the list keeps its single entry.
    EXPECT_NE(script.run("kill before-commit").find("the kill of line 3 still waits for its commit"),
              std::string::npos);
    EXPECT_EQ(armed.size(), 1u);
}

// `date` takes a day its month has, written YYYY-MM-DD, and the game reads it from then on;
// anything else fails the line, says what it wanted and leaves the date as it was.
TEST_F(ScenarioTest, DateSetsTheCalendarOrSaysWhatItWanted) {
    EXPECT_EQ(script.run("date 2024-02-29"), "");
    EXPECT_EQ(world.engine.clock().today().text(), "2024-02-29");
    // Besides days that do not exist (29 February in 2023, which is no leap year) these are faults
    // of form: missing zeros, other separators, trailing text and signs. "+026-02-05" has the
    // right length and would pass a parser that lets a number carry a sign.
    const char* refused[] = {
        "2026-02-30", "2023-02-29",       "2026-04-31", "2026-13-01",  "2026-00-10",
        "2026-01-00", "2026-2-05",        "26-02-05",   "2026-02-05x", "+026-02-05",
        "2026/02/05", "2026-02-05 12:00", "0000-01-01", "-2026-01-05", "",
    };
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        EXPECT_EQ(script.run(std::string("date ") + text),
                  std::string("date expects a calendar date YYYY-MM-DD (a day its month has), got \"") + text + "\"");
    }
    EXPECT_EQ(world.engine.clock().today().text(), "2024-02-29");
    EXPECT_EQ(script.run("reload 0"), "");
    EXPECT_EQ(world.engine.clock().today().text(), "2024-02-29") << "a scene load keeps the set date";

    std::istringstream bad("date 2026-03-05\ndate 2026-02-30\n");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(script.runScript(bad, "dates.txt"));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("dates.txt:2: date 2026-02-30\n  date expects a calendar date"), std::string::npos) << said;
    // The first line's date stands: a failing line stops the script but does not undo what earlier
    // lines did.
    EXPECT_EQ(world.engine.clock().today().text(), "2026-03-05");
}

// A path of very many "**" (or of ".." back and forth) neither overflows the stack nor takes
// exponential time, and still finds the first match depth first.
TEST_F(ScenarioTest, LongPathsResolveWithoutDeepRecursion) {
    std::string stars, zigzag = "Canvas";
    for (int i = 0; i < 200000; ++i) stars += "**/";
    // Each round goes down to TopBar and back up, so the path is very long yet still stands at
    // Canvas.
    for (int i = 0; i < 50000; ++i) zigzag += "/TopBar/..";
    EXPECT_EQ(script.resolve(stars + "TopBar"), world.engine.findByName("Canvas")->find("TopBar"));
    EXPECT_EQ(script.resolve(zigzag + "/TopBar/Title"), world.engine.findByName("Canvas")->find("TopBar/Title"));
    // Searching from the top must stop at the same object as going through the first case, which
    // pins down the order of the search.
    EXPECT_EQ(script.resolve("**/Keys/Count"), script.resolve("@CasesSort.caseContent/**/0/../Keys/Count"));
    // The costly case: with no match to stop at, the search has to rule out the whole tree for all
    // 200000 wildcards.
    EXPECT_EQ(script.resolve(stars + "Nowhere"), nullptr);

    // Backtracking over thirty stars would take ages on forty letters and a missing end.
    const std::string path = "@CasesSort.caseContent/**/0/../Name";
    // The text is forty letters a and then one digit, so a pattern ending in b cannot fit, while
    // one ending in # can.
    script.resolve(path)->getComponent<Text>()->text = std::string(40, 'a') + "7";
    std::string stars30;
    for (int i = 0; i < 30; ++i) stars30 += "*a";
    EXPECT_NE(script.run("expect-text-pattern " + path + " " + stars30 + "b"), "");
    EXPECT_EQ(script.run("expect-text-pattern " + path + " " + stars30 + "#"), "");
    // The star takes 38 of the letters, leaving one for the second a and the 7 for #. The next
    // line's ## fails because just one digit ends the text.
    EXPECT_EQ(script.run("expect-text-pattern " + path + " a*a#"), "");
    EXPECT_NE(script.run("expect-text-pattern " + path + " a*a##"), "");
}

} // namespace
} // namespace cr
