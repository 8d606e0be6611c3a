// Creation, first run and the per-frame pacing of the ad manager.
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "ChannelTest.h"
#include "channel/DelayedInterstitial.h"
#include "platform/resources/Resources.h"
#include "platform/scene/SceneManager.h"

namespace cr::test {
namespace {

// Runs an ad manager through simulated time and counts what reaches the host and the log. The
// tests advance the engine in frames of a sixtieth of a second, or in one long frame where a stall
// matters, so no real waiting is involved. They cover the repeating banner and interstitial
// timers, the interval that refuses interstitials too close together, delayed actions, the splash
// at the first run and a scene reload. The host's ad mode and the market override must be set
// before a manager is created, because creation settles the mode from them.
struct PacingCase {
    const char* name;
    int32_t hostAdMode;
    const char* market;
    bool automaticInterstitials;
    int32_t ggtype;
    int32_t insertTimeLimit;
    int banners;       // in the first 125 s, the first run's included
    int interstitials; // that reach the host in the same time
};

void PrintTo(const PacingCase& c, std::ostream* out) { *out << c.name; }

// Automatic turns come at 30, 60, 90 and 120 s. With the 60 s limit of mode 1 the turn at 30 s
// passes, 60 s is refused, 90 s passes and 120 s is refused, which makes 2; with 30 s or less all
// 4 pass. The 5 banners are the one of the first run plus those four turns.
const PacingCase pacingCases[] = {
    {"Mode0RefusesEverything", 0, "CN", true, 0, 0, 0, 0},
    {"Mode1RefusesEverySecondAutomatic", 1, "CN", true, 1, 60, 5, 2},
    {"Mode2PassesEveryAutomatic", 2, "CN", true, 2, 30, 5, 4},
    {"Mode3", 3, "CN", true, 3, 1, 5, 4},
    {"OtherModeHasNoInterval", 7, "CN", true, 7, 0, 5, 4},
    {"NonDomesticAlwaysMode3", 0, "EN", true, 3, 1, 5, 4},
    {"NoAutomaticInterstitialsStillBanners", 2, "CN", false, 2, 30, 5, 0},
};

class AdPacing : public ChannelTest, public ::testing::WithParamInterface<PacingCase> {};

TEST_P(AdPacing, OverTwoMinutes) {
    const PacingCase& c = GetParam();
    ADManager& ad =
        manager(c.hostAdMode, std::string(R"("Locale_area": ")") + c.market + R"(", "hasInsert_Seconds": )" +
                                  (c.automaticInterstitials ? "true" : "false"));
    // What the manager settles on can differ from what the host said: the EN case has a host
    // answering 0 and still ends in mode 3 with a limit of 1 s.
    EXPECT_EQ(ad.ggtype, c.ggtype);
    EXPECT_EQ(ad.insertTimeLimit, c.insertTimeLimit);
    EXPECT_EQ(logCount("==ggtype==" + std::to_string(c.ggtype)), 1);

    // That is 7500 frames, ending 5 s after the fourth turn, so rounding in the frame times cannot
    // move a turn out of the window.
    run(125);
    // The one further call in the total below is the ad mode query made at creation.
    EXPECT_EQ(host.count("showBanner"), c.banners);
    EXPECT_EQ(host.count("showInsert"), c.interstitials);
    // Nothing else reaches the host, not even in ad mode 0, where the timers run all the same.
    EXPECT_EQ(host.calls().size(), 1u + c.banners + c.interstitials);
    // The line is logged for each automatic attempt, before it is known to pass, so even mode 0
    // gives 4.
    EXPECT_EQ(logCount("====自动差评===="), c.automaticInterstitials ? 4 : 0);
}

INSTANTIATE_TEST_SUITE_P(AdModes, AdPacing, ::testing::ValuesIn(pacingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Two requests made back to back, with the host methods that must result, in order.
struct PairCase {
    const char* name;
    int32_t adMode;
    bool firstSized, secondSized; // showInsertCloseSize(3) instead of showInsert()
    std::vector<std::string> reached;
};

void PrintTo(const PairCase& c, std::ostream* out) { *out << c.name; }

// Plain and sized requests draw on one interval, so in mode 2 whichever comes first goes out and
// the other is refused. Mode 5 has no interval and lets both through; mode 0 refuses even the
// first.
const PairCase pairCases[] = {
    {"Mode1SecondRefused", 1, false, false, {"showInsert"}},
    {"Mode2SecondRefused", 2, false, false, {"showInsert"}},
    {"Mode3SecondRefused", 3, false, false, {"showInsert"}},
    {"OtherModeBothPass", 5, false, false, {"showInsert", "showInsert"}},
    {"SizedStartsTheSharedInterval", 2, true, false, {"showInsertSzie"}},
    {"SizedIsRefusedByTheSharedInterval", 2, false, true, {"showInsert"}},
    {"OtherModeBothSizedPass", 5, true, true, {"showInsertSzie", "showInsertSzie"}},
    {"Mode0NeitherPasses", 0, true, false, {}},
};

class TwoInterstitialsInOneFrame : public ChannelTest, public ::testing::WithParamInterface<PairCase> {};

TEST_P(TwoInterstitialsInOneFrame, ShareOneInterval) {
    const PairCase& c = GetParam();
    ADManager& ad = manager(c.adMode);
    host.clear();
    // No frame runs between the two, so no time passes. The first one passes in modes 1 to 3
    // straight after creation, which shows that the interval counts from an interstitial that went
    // out and not from the start.
    for (bool sized : {c.firstSized, c.secondSized}) sized ? ad.showInsertCloseSize(3) : ad.showInsert();
    EXPECT_EQ(methods(), c.reached);
    for (auto& call : host.calls())
        if (call.method == "showInsertSzie") {
            EXPECT_EQ(call.args, std::vector<HostArg>{3});
        }
    for (auto& call : host.calls()) EXPECT_EQ(call.className, "com.game.common.MorvaMainActivity");
}

INSTANTIATE_TEST_SUITE_P(AdModes, TwoInterstitialsInOneFrame, ::testing::ValuesIn(pairCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The requests come at 0, 0.5 and 1.05 s. The third passes only because the refusal at 0.5 s did
// not restart the interval: counted from there, just 0.55 s would have gone by.
TEST_F(ChannelTest, Mode3IntervalIsOneSecond) {
    ADManager& ad = manager(3);
    host.clear();
    ad.showInsert();
    run(0.5f);
    ad.showInsert();
    EXPECT_TRUE(engine.log().contains("==插屏间隔未到=="));
    run(0.55f);
    ad.showInsert();
    EXPECT_EQ(host.count("showInsert"), 2);
}

// A stall reaches the engine as one long frame of real time: the banner and delayed-call
// timers count all of it, so the next banner comes at 30 s, not 30 s after the stall.
TEST_F(ChannelTest, TimersCountTheWholeOfAStall) {
    ADManager& ad = manager(2);
    bool delayedRan = false;
    ad.setTimeOut(Action([&] { delayedRan = true; }), 15.f);
    run(10);
    EXPECT_EQ(host.count("showBanner"), 1);
    // This single frame takes the time from 10 to 30 s, past both the 15 s delay and the second
    // banner.
    engine.frame(20);
    EXPECT_EQ(host.count("showBanner"), 2);
    EXPECT_TRUE(delayedRan);
    // The checks at 59.9 and 60.1 s enclose the third banner; a timer that dropped part of the
    // stall would bring it later.
    run(29.9f);
    EXPECT_EQ(host.count("showBanner"), 2);
    run(0.2f);
    EXPECT_EQ(host.count("showBanner"), 3);
}

// Both fall due in the frame that goes from 0.45 to 0.55 s. They must run in the order they were
// added, and taking the first out of the list must not make the loop skip the second.
TEST_F(ChannelTest, DelayedActionsDueInOneFrameBothRun) {
    ADManager& ad = manager(2);
    std::vector<std::string> ran;
    ad.setTimeOut(Action([&] { ran.push_back("a"); }), 0.5f);
    ad.setTimeOut(Action([&] { ran.push_back("b"); }), 0.5f);
    run(0.45f);
    EXPECT_TRUE(ran.empty());
    engine.frame(0.1f);
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(ad.times.empty());
}

TEST_F(ChannelTest, APendingActionIsRefusedAndKeepsItsTime) {
    ADManager& ad = manager(2);
    int runs = 0;
    Action tick([&] { ++runs; });
    ad.setTimeOut(tick, 1.f);
    run(0.5f);
    // A copy counts as the same action, so the match is on identity that copies share and not on
    // the variable passed.
    Action sameAction = tick;
    EXPECT_THROW(ad.setTimeOut(sameAction, 5.f), ActionAlreadyPending);
    // At 1.05 s the action has run on its first delay of 1 s; the refused 5 s left no trace.
    run(0.55f);
    EXPECT_EQ(runs, 1);
    ad.setTimeOut(tick, 0.1f); // no longer pending once it has run
    run(0.15f);
    EXPECT_EQ(runs, 2);
}

// The delay ends at 0.1 s and the frames go on to 0.5 s, so an entry left in the list after the
// throw would run again in the following frames. The exception does not leave the frame; its
// message ends up in the log.
TEST_F(ChannelTest, AFailingDelayedActionIsDroppedNotRepeated) {
    ADManager& ad = manager(2);
    int runs = 0;
    ad.setTimeOut(Action([&] {
                      ++runs;
                      throw HostCallFailed("refused");
                  }),
                  0.1f);
    run(0.5f);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(ad.times.empty());
    EXPECT_TRUE(engine.log().contains("refused"));
}

// The log field is compared as a whole line, so the number in it must be printed as 0.8 or 0.5,
// with no further digits.
struct DelayCase {
    const char* name;
    bool withManager;
    float seconds;
    const char* log;
};

void PrintTo(const DelayCase& c, std::ostream* out) { *out << c.name; }

const DelayCase delayCases[] = {
    {"AfterADrop", true, 0.8f, "===========延时: 0.8 秒==========="},
    {"AfterAPanelChange", true, 0.5f, "===========延时: 0.5 秒==========="},
    {"WithoutAManager", false, 0.5f, "====这里会有插屏===="},
};

class DelayedInterstitialRequest : public ChannelTest, public ::testing::WithParamInterface<DelayCase> {};

// The request must still be held back 0.05 s before the delay ends and be out 0.05 s after it.
// Without a manager the call only writes its log line, and nothing reaches the host.
TEST_P(DelayedInterstitialRequest, ReachesTheHostAfterTheDelay) {
    const DelayCase& c = GetParam();
    ADManager* ad = c.withManager ? &manager(2) : nullptr;
    host.clear();
    delayedInterstitial(engine, c.seconds);
    EXPECT_EQ(logCount(c.log), 1);
    if (ad) {
        EXPECT_EQ(ad->adDelay, c.seconds);
    }
    run(c.seconds - 0.05f);
    EXPECT_EQ(host.count("showInsert"), 0);
    run(0.1f);
    EXPECT_EQ(host.count("showInsert"), c.withManager ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Callers, DelayedInterstitialRequest, ::testing::ValuesIn(delayCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The interstitial has just started the 30 s interval of mode 2, and the exit call must go out all
// the same.
TEST_F(ChannelTest, ExitGameDuringTheIntervalStillExits) {
    ADManager& ad = manager(2);
    host.clear();
    ad.showInsert();
    ad.exitGame();
    EXPECT_EQ(methods(), (std::vector<std::string>{"showInsert", "exitGame"}));
}

TEST_F(ChannelTest, HostExitRequestRunsTheRegisteredExitActionOnly) {
    ADManager& ad = manager(2);
    host.clear();
    host.send("morvaExitGame");
    engine.frame(0);
    // With no exit action registered, the request is logged and nothing more happens.
    EXPECT_EQ(logCount("morvaExitGame"), 1);
    int exits = 0;
    ad.reigstExitCb(Action([&] { ++exits; }));
    ad.reigstExitCb(Action([&] { exits += 10; })); // replaces the first
    host.send("morvaExitGame");
    engine.frame(0);
    // A result of 11 would mean that both actions ran, and 1 that the first registration was kept.
    EXPECT_EQ(exits, 10);
    EXPECT_TRUE(host.calls().empty());
}

// A market other than CN normally forces mode 3, but a failed query takes precedence and leaves
// mode 0, with no banner at the first run. The flag has to be set before manager(), since the
// query is made during creation.
TEST_F(ChannelTest, FailedAdModeQueryLeavesAdvertsOffEvenWhenNotDomestic) {
    host.hasActivity = false;
    ADManager& ad = manager(2, R"("Locale_area": "EN")");
    EXPECT_EQ(ad.ggtype, 0);
    EXPECT_EQ(ad.insertTimeLimit, 0);
    EXPECT_TRUE(engine.log().contains("the ad mode query failed"));
    EXPECT_FALSE(engine.log().contains("==ggtype==3"));
    EXPECT_EQ(host.count("showBanner"), 0);
    EXPECT_EQ(logCount("==ggtype=0="), 1);
}

// The override beats the market written in the scene, and the mode follows it: 3 for EN, not the 2
// that the host reports.
TEST_F(ChannelTest, MarketOverrideDecidesTheBuild) {
    ADManager::shared(engine).marketOverride = ADManager::gnhw::EN;
    ADManager& ad = manager(2, R"("Locale_area": "CN")");
    EXPECT_EQ(ad.Locale_area, ADManager::gnhw::EN);
    EXPECT_FALSE(ad.isGuoNei);
    EXPECT_EQ(ad.ggtype, 3);
}

// One build setup, the state of the logo at the first run and again at 3 s, and the arguments of
// the native advert, if one is expected.
struct SplashCase {
    const char* name;
    const char* market;
    bool isApplication;
    bool hasMore;
    bool landscape;
    bool logoInScene;
    bool logoAtFirstRun;
    bool logoAfterSplash;
    std::vector<HostArg> native; // the one native auto-show in the first 3 s, if any
};

void PrintTo(const SplashCase& c, std::ostream* out) { *out << c.name; }

// Domestic builds turn the logo on and hide it again after the splash, and with hasMore they then
// show one native advert, whose last argument is 15 in landscape and 30 in portrait. EN builds
// hide a logo that the scene had on. Application builds leave it as the scene has it and show no
// native advert, even with hasMore set.
const SplashCase splashCases[] = {
    {"DomesticShowsLogoFor2_5s", "CN", false, false, true, false, true, false, {}},
    {"DomesticWithMoreShowsNativeAfterSplash", "CN", false, true, true, false, true, false, {0, 40, 15}},
    {"PortraitNativeIsLarger", "CN", false, true, false, false, true, false, {0, 40, 30}},
    {"NonDomesticHidesLogo", "EN", false, true, true, true, false, false, {}},
    {"ApplicationLeavesShownLogo", "CN", true, true, true, true, true, true, {}},
    {"ApplicationLeavesHiddenLogo", "CN", true, false, true, false, false, false, {}},
};

class AdFirstRun : public ChannelTest, public ::testing::WithParamInterface<SplashCase> {};

TEST_P(AdFirstRun, SplashBannerAndNative) {
    const SplashCase& c = GetParam();
    ADManager::shared(engine).islandscape = c.landscape;
    std::string fields = std::string(R"("Locale_area": ")") + c.market + R"(", "isApplication": )" +
                         (c.isApplication ? "true" : "false") + R"(, "hasMore": )" + (c.hasMore ? "true" : "false");
    ADManager& ad = manager(2, fields, "ADManager", c.logoInScene);
    ASSERT_TRUE(ad.logoimg && ad.banerobj);
    EXPECT_EQ(ad.logoimg->activeSelf(), c.logoAtFirstRun);
    // Half the height of the 160 unit banner object puts its centre at 80.
    EXPECT_EQ(ad.banerobj->rect.position.y, 80);
    EXPECT_EQ(ad.banerobj->rect.position.x, 0);
    EXPECT_EQ(host.count("showBanner"), 1);

    run(3);
    EXPECT_EQ(ad.logoimg->activeSelf(), c.logoAfterSplash);
    std::vector<std::vector<HostArg>> natives;
    for (auto& call : host.calls())
        if (call.method == "showNative") natives.push_back(call.args);
    // An empty native field means that no call is expected. Without the conditional it would read
    // as one expected call that takes no arguments.
    EXPECT_EQ(natives, c.native.empty() ? decltype(natives){} : decltype(natives){c.native});
}

INSTANTIATE_TEST_SUITE_P(Builds, AdFirstRun, ::testing::ValuesIn(splashCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChannelTest, DomesticNativeAutoShowRepeats) {
    manager(2, R"("Locale_area": "CN", "hasMore": true)");
    run(62.6f); // after the splash, then at 30 and 60 s
    EXPECT_EQ(host.count("showNative"), 3);
}

// A scene written to a folder of its own, loaded by build index as the game loads it.
class AdSceneReload : public ChannelTest {
protected:
    AdSceneReload() {
        // The process id and the test name keep test processes that run at the same time out of
        // each other's folder.
        dir =
            std::filesystem::temp_directory_path() / ("caseroll-channel-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir / "scenes");
        std::ofstream(dir / "scenes/one.json") << managerScene(R"("Locale_area": "CN")");
        engine.resources().setRoot(dir);
        // The path is relative to the root set just above, and its place in the list is the build
        // index, here 0.
        SceneManager::of(engine).setBuildList(BuildList{{"scenes/one.json"}});
    }
    ~AdSceneReload() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
};

TEST_F(AdSceneReload, SecondManagerRemovesItselfAndTheFirstKeepsItsTimers) {
    host.adMode = 2;
    SceneManager::of(engine).loadSceneNow(0);
    run(20);
    // The first manager has to outlive the scene load below, as the later comparison with this
    // pointer requires.
    ADManager* first = ADManager::shared(engine)._instance.get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(host.count("showInsert"), 0);

    SceneManager::of(engine).loadScene(0);
    engine.frame(1.f / 60); // the load, and the copy's creation
    // One query came from each manager, so the copy does get as far as asking for the ad mode
    // before it goes.
    EXPECT_EQ(host.count("getGGtype"), 2);
    engine.frame(1.f / 60); // the copy goes
    int managers = 0;
    for (auto& r : engine.roots()) managers += r->getComponent<ADManager>() != nullptr;
    EXPECT_EQ(managers, 1);
    EXPECT_EQ(ADManager::shared(engine)._instance.get(), first);
    EXPECT_EQ(host.count("showBanner"), 1); // the copy never ran its first step

    // Its time is now just over 30 s, so the first interstitial is due. Timers restarted by the
    // reload would stand near 10 s and give none.
    run(10); // the first manager's automatic timer goes on from 20 s
    EXPECT_EQ(host.count("showInsert"), 1);
}

} // namespace
} // namespace cr::test
