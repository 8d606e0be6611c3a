// The desktop channel host: its placeholders, their answers, and the calls it refuses.
#include <gtest/gtest.h>

#include "ChannelTest.h"
#include "channel/ADManager.h"
#include "platform/core/Log.h"
#include "platform/host/DevelopmentHost.h"
#include "platform/input/Input.h"
#include "platform/storage/MemorySettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/DrawPass.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/PointerSystem.h"

namespace cr::test {
namespace {

// Stands where the ad manager would and notes every answer it receives.
class HostProbe : public Component {
public:
    // The probe sits on an object named "ADManager", the name under which the host finds the
    // receiver of its answers.
    static constexpr const char* typeName = "TestHostProbe";
    // An answer arrives as a method name, so the strings here must match what the host sends
    // letter for letter, odd spellings included. The C++ method names alone would not be found.
    static void describe(Describe<HostProbe>& d) {
        d.op("onVideoShow", &HostProbe::onVideoShow);
        d.op("onVideoComplete", &HostProbe::onVideoComplete);
        d.op("onVideoFailed", &HostProbe::onVideoFailed);
        d.op("onVideoClose", &HostProbe::onVideoClose);
        d.op("enterNaltoGameCenterSucccess", &HostProbe::enterNaltoGameCenterSucccess);
        d.op("onRetrurnBtnStr", &HostProbe::onRetrurnBtnStr);
    }
    // Answers in order of arrival. Tests compare the whole list, so a repeated or late answer
    // fails them as surely as a missing one.
    std::vector<std::string> got;
    void onVideoShow() { got.push_back("onVideoShow"); }
    void onVideoComplete() { got.push_back("onVideoComplete"); }
    void onVideoFailed() { got.push_back("onVideoFailed"); }
    void onVideoClose() { got.push_back("onVideoClose"); }
    void enterNaltoGameCenterSucccess() { got.push_back("enterNaltoGameCenterSucccess"); }
    // The text is joined to the name with a colon, so one string comparison checks both.
    void onRetrurnBtnStr(std::string s) { got.push_back("onRetrurnBtnStr:" + s); }
};

// A scene button that covers the whole canvas, under the host's layer.
class ScenePress : public Component {
public:
    static constexpr const char* typeName = "TestScenePress";
    // The tests bind a button's click through findOp("press"), which depends on this registration.
    static void describe(Describe<ScenePress>& d) { d.op("press", &ScenePress::press); }
    int presses = 0;
    void press() { ++presses; }
};

// The class name the host accepts calls for. It stands before refusedCases because that table
// copies it during static initialisation, which runs in order of definition within a file.
const std::string gameClass = "com.game.common.MorvaMainActivity";

// Drives the host directly, with no ad manager between: call() makes the request, frames carry it
// out, and the probe notes the answers. The constructor body runs after all members are built, so
// the probe joins an engine that already has its store and host.
class DevHost : public ::testing::Test {
protected:
    DevHost() {
        engine.log().setEcho(false);
        // Connects the pointer system to the engine's frames. Without it the taps below would
        // change the input state and press nothing.
        engine.pointerSystem = [this] { pointer.step(); };
        probe = engine.createObject("ADManager")->addComponent<HostProbe>();
    }

    void call(const std::string& method, std::vector<HostArg> args = {}) { dev.callStatic(gameClass, method, args); }
    // Runs whole frames of 1/60 s. The count is rounded, not cut, because a float product can land
    // just under a whole number: 2.1 s is meant to be 126 frames, not 125.
    void run(float seconds) {
        for (long i = 0, n = std::lround(seconds * 60); i < n; ++i) engine.frame(1.f / 60);
    }
    // Paths start at the host's own layer, not at the scene. shown() and text() use the result
    // unchecked, so the path must exist.
    Object* part(const char* path) const { return dev.layer()->find(path); }
    // Asks for the whole chain of parents, so a part that is itself active still counts as hidden
    // when its panel is off.
    bool shown(const char* path) const { return part(path)->activeInHierarchy(); }
    std::string text(const char* path) const { return part(path)->getComponent<Text>()->text; }

    // A tap takes two frames: the press edge with the held state in the first, the release in the
    // second. The release flag is cleared afterwards, or the next frame would see another release.
    // Each tap therefore also moves timers on by 1/30 s.
    void tapAt(Vec2 p) {
        Input& in = engine.input();
        in.pointer = p;
        in.pointerDown = in.pointerHeld = true;
        engine.frame(1.f / 60);
        in.pointerDown = in.pointerHeld = false;
        in.pointerUp = true;
        engine.frame(1.f / 60);
        in.pointerUp = false;
    }
    void tap(const char* path) { tapAt(part(path)->worldRect().center()); }

    MemorySettingsStore store; // where the video fill is kept
    Engine engine;
    // Comes before dev in the member order, so the store is in place when the host is built and is
    // taken out only after the host has gone.
    Engine::Installed storeIn = engine.install(store);
    PointerSystem pointer{engine};
    HostProbe* probe = nullptr;
    DevelopmentHost dev{engine};
};

struct VideoCase {
    const char* name;
    VideoOutcome outcome;
    float pressCloseAt; // < 0: never
    // The complete list expected, in order.
    std::vector<std::string> answers;
};

// Lets GoogleTest print a failing parameter by its name instead of as raw bytes.
void PrintTo(const VideoCase& c, std::ostream* out) { *out << c.name; }

// In the third row the outcome would be Complete, but the player's press after 1 s turns the
// answer into a close. A failed video never shows, so its failure is the only answer and no
// onVideoShow comes before it.
const VideoCase videoCases[] = {
    {"Complete", VideoOutcome::Complete, -1, {"onVideoShow", "onVideoComplete"}},
    {"ClosedByTheOutcome", VideoOutcome::Close, -1, {"onVideoShow", "onVideoClose"}},
    {"ClosedByThePlayer", VideoOutcome::Complete, 1, {"onVideoShow", "onVideoClose"}},
    {"Failed", VideoOutcome::Fail, -1, {"onVideoFailed"}},
};

class DevHostVideo : public DevHost, public ::testing::WithParamInterface<VideoCase> {};

// A frame of zero length lets the request take effect without using up any of the video's time.
// The long run at the end goes past the full length even after an early close, so a completion
// that still followed the player's close would show up as a third answer.
TEST_P(DevHostVideo, AnswersOnceByItsOutcome) {
    const VideoCase& c = GetParam();
    dev.config.video = c.outcome;
    call("showVideo");
    engine.frame(0);
    EXPECT_EQ(shown("Video"), c.outcome != VideoOutcome::Fail);
    if (c.pressCloseAt >= 0) {
        run(c.pressCloseAt);
        tap("Video/Card/Close");
    }
    run(DevelopmentHost::videoSeconds + 1);
    EXPECT_EQ(probe->got, c.answers);
    EXPECT_FALSE(shown("Video"));
}

INSTANTIATE_TEST_SUITE_P(Outcomes, DevHostVideo, ::testing::ValuesIn(videoCases),
                         [](const auto& info) { return std::string(info.param.name); });

// After 2.1 of the 5 seconds 2.9 are left, and the label reads 3, so the remainder is not cut down
// to 2. The second request fails by itself and leaves the running video's answers alone.
TEST_F(DevHost, VideoCountsDown) {
    call("showVideo");
    engine.frame(0);
    EXPECT_EQ(text("Video/Card/Countdown"), "Reward in 5 s");
    run(2.1f);
    EXPECT_EQ(text("Video/Card/Countdown"), "Reward in 3 s");
    call("showVideo"); // while one plays, there is none to show
    engine.frame(0);
    EXPECT_EQ(probe->got, (std::vector<std::string>{"onVideoShow", "onVideoFailed"}));
}

// Videos come as a network fills them: the one shown starts the wait for the next, on the
// engine's clock; asked for in between, there is none. The wait is the stored moment's, so a
// host made again over the same settings (a restart) waits as long; a clock set back waits
// no longer than one fill.
TEST_F(DevHost, AVideoShownMakesTheNextWaitOnTheClock) {
    engine.clock().set(CalendarDate{2026, 3, 5});
    engine.clock().setTimeOfDay(10 * 3600);
    EXPECT_EQ(dev.queryActivity(ChannelHost::videoWaitQuery), 0);
    call("showVideo");
    engine.frame(0);
    // The moment the next video is ready, not the moment this one was shown: 10:00:00 plus the
    // fill of 1200 s.
    EXPECT_EQ(store.getString(DevelopmentHost::videoReadyKey), "2026-03-05 10:20:00");
    run(DevelopmentHost::videoSeconds + 1);
    EXPECT_EQ(probe->got, (std::vector<std::string>{"onVideoShow", "onVideoComplete"}));

    // With the next video ready at 10:20:00, 10:11:30 leaves 510 s and 10:19:59 leaves 1 s. At
    // 09:00 the difference would be 4800 s, but the wait is held to one fill, 1200 s.
    const struct {
        int32_t timeOfDay;
        int32_t wait;
    } rows[] = {{10 * 3600, 1200}, {10 * 3600 + 690, 510}, {10 * 3600 + 1199, 1}, {9 * 3600, 1200}};
    for (const auto& r : rows) {
        engine.clock().setTimeOfDay(r.timeOfDay);
        EXPECT_EQ(dev.queryActivity(ChannelHost::videoWaitQuery), r.wait) << r.timeOfDay;
        probe->got.clear();
        // A refused request must not start a new fill. If it moved the stored moment, the rows
        // after it would no longer measure from 10:20:00.
        call("showVideo");
        engine.frame(0);
        EXPECT_EQ(probe->got, std::vector<std::string>{"onVideoFailed"}) << r.timeOfDay;
        EXPECT_FALSE(shown("Video"));
    }
    {
        // A second host over the same engine and store stands for the restart. At 10:10:00 it has
        // to find the stored 10:20:00 and report 600 s. The block ends its life before the first
        // host is used again.
        DevelopmentHost again(engine);
        engine.clock().setTimeOfDay(10 * 3600 + 600);
        EXPECT_EQ(again.videoWait(), 600) << "a restart brings no video early";
    }
    // The very second of the stored moment already counts as ready, so the wait is 0 here and was
    // 1 a second earlier.
    engine.clock().setTimeOfDay(10 * 3600 + 1200);
    EXPECT_EQ(dev.queryActivity(ChannelHost::videoWaitQuery), 0);
    probe->got.clear();
    dev.config.video = VideoOutcome::Close; // a video closed early spends the fill as well
    call("showVideo");
    engine.frame(0);
    EXPECT_TRUE(shown("Video"));
    EXPECT_EQ(store.getString(DevelopmentHost::videoReadyKey), "2026-03-05 10:40:00");
    run(DevelopmentHost::videoSeconds + 1);
    EXPECT_EQ(probe->got, (std::vector<std::string>{"onVideoShow", "onVideoClose"}));
    // The clock was set by hand and stands still while frames run, so the whole fill is still
    // ahead although the video has played since.
    EXPECT_EQ(dev.videoWait(), 1200);
    // A fill that cannot be read is none: a video is ready.
    store.setString(DevelopmentHost::videoReadyKey, "soon");
    EXPECT_EQ(dev.videoWait(), 0);
}

// The scene canvas takes a high sort order, yet the host's layer must still be last in the draw
// order. Anchors from 0 to 1 with no size delta stretch the canvas over everything, so any press
// the layer lets through is counted.
TEST_F(DevHost, LayerIsDrawnAndHitAboveTheScene) {
    Object* scene = engine.createObject("Canvas");
    scene->rect.anchorMin = {0, 0};
    scene->rect.anchorMax = {1, 1};
    scene->rect.sizeDelta = {0, 0};
    scene->addComponent<Canvas>()->sortOrder = 20000;
    scene->addComponent<Image>();
    auto* pressTarget = scene->addComponent<ScenePress>();
    auto* b = scene->addComponent<Button>();
    b->onClick.push_back({pressTarget, pressTarget->type().findOp("press"), {}});
    EXPECT_EQ(drawOrderRoots(engine).back(), dev.layer());

    // With no panel open the press must reach the scene. This makes the unchanged count further
    // down meaningful: there it is the backdrop that stops the same tap.
    tapAt({540, 1800});
    EXPECT_EQ(pressTarget->presses, 1);

    dev.config.fullScreenInterstitials = true;
    call("showInsert");
    tapAt({540, 1800}); // on the backdrop, outside the card
    EXPECT_EQ(pressTarget->presses, 1);
    EXPECT_TRUE(shown("Interstitial"));
    tap("Interstitial/Card/Close");
    EXPECT_FALSE(shown("Interstitial"));
    EXPECT_EQ(pressTarget->presses, 1);
}

// The everyday interstitial is a card at the top: presses below it reach the game, and it
// goes by itself.
TEST_F(DevHost, InterstitialsAreASmallCardThatClosesByItself) {
    Object* scene = engine.createObject("Canvas");
    scene->rect.anchorMin = {0, 0};
    scene->rect.anchorMax = {1, 1};
    scene->rect.sizeDelta = {0, 0};
    scene->addComponent<Image>();
    auto* pressTarget = scene->addComponent<ScenePress>();
    auto* b = scene->addComponent<Button>();
    b->onClick.push_back({pressTarget, pressTarget->type().findOp("press"), {}});

    // Both requests lead to the same card, so one set of checks serves them. The count is reset in
    // each round because the scene button is shared.
    for (const char* method : {"showInsert", "FullScreenVideo"}) {
        SCOPED_TRACE(method);
        pressTarget->presses = 0;
        call(method);
        engine.frame(0);
        EXPECT_TRUE(shown("AdCard"));
        EXPECT_FALSE(shown("Interstitial"));
        // The card takes no presses itself: this tap on its centre and the one in the middle of
        // the screen both reach the scene button, which makes 2.
        tap("AdCard");
        tapAt({540, 960});
        EXPECT_EQ(pressTarget->presses, 2);
        // The two taps have already used four frames, about 0.07 s. This run therefore ends
        // roughly 0.13 s before the card is due to go, and the next 0.3 s carries it past that
        // point.
        run(DevelopmentHost::adCardSeconds - 0.2f);
        EXPECT_TRUE(shown("AdCard"));
        run(0.3f);
        EXPECT_FALSE(shown("AdCard"));
    }
}

// While the game holds the cover, what falls due waits for the release; the video answers
// only once it really shows.
TEST_F(DevHost, AHeldCoverDefersInterstitialsAndVideos) {
    // The same rule is checked for the small card and the full-screen panel; only the panel that
    // must wait differs.
    for (bool full : {false, true}) {
        SCOPED_TRACE(full);
        dev.config.fullScreenInterstitials = full;
        probe->got.clear();
        store.deleteKey(DevelopmentHost::videoReadyKey); // each round's video is ready
        const char* panel = full ? "Interstitial" : "AdCard";
        dev.holdCover(true);
        call("showInsert");
        call("showVideo");
        // Longer than a whole video, to show that its time does not run while the cover is held.
        // It plays in full after the release.
        run(DevelopmentHost::videoSeconds + 1);
        EXPECT_FALSE(shown(panel));
        EXPECT_FALSE(shown("Video"));
        EXPECT_TRUE(probe->got.empty());
        call("showVideo"); // one is already waiting
        engine.frame(0);
        // Only one video can wait. The second request is refused at once, even under the cover, so
        // its failure is noted before the first one's onVideoShow.
        EXPECT_EQ(probe->got, std::vector<std::string>{"onVideoFailed"});

        dev.holdCover(false);
        engine.frame(0);
        EXPECT_TRUE(shown(panel));
        EXPECT_TRUE(shown("Video"));
        EXPECT_EQ(probe->got, (std::vector<std::string>{"onVideoFailed", "onVideoShow"}));
        run(DevelopmentHost::videoSeconds + 1);
        EXPECT_EQ(probe->got.back(), "onVideoComplete");
        part("Interstitial")->setActive(false);
    }
}

// The first toast is up as soon as the call returns, without a frame. At 1.9 s it is fading, and
// at 2.1 s the second has taken its place. One more toastSeconds outlasts the second, which began
// shortly before that check.
TEST_F(DevHost, ToastsQueueAndFade) {
    call("androidToast", {"one"});
    call("androidToast", {"two"});
    EXPECT_TRUE(shown("Toast"));
    EXPECT_EQ(text("Toast/Label"), "one");
    run(1.9f);
    EXPECT_LT(part("Toast/Label")->getComponent<Text>()->color.a, 1.f);
    run(0.2f);
    EXPECT_EQ(text("Toast/Label"), "two");
    run(DevelopmentHost::toastSeconds);
    EXPECT_FALSE(shown("Toast"));
}

// The request only opens the panel; the success answer depends on the press of Enter.
TEST_F(DevHost, GameCentreEnterAnswersSuccess) {
    call("enterNaltoGameCenter");
    EXPECT_TRUE(shown("GameCentre"));
    tap("GameCentre/Card/Enter");
    engine.frame(0);
    EXPECT_FALSE(shown("GameCentre"));
    EXPECT_EQ(probe->got, std::vector<std::string>{"enterNaltoGameCenterSucccess"});
}

// Like an advert network, the host answers a native advert request a moment later, each
// request with a description whose pictures its own server holds.
TEST(DevHostNative, AdvertsAreDescribedAfterANetworkWait) {
    // Has its own engine because the advert pictures come from the shipped assets, which the
    // shared fixture does not load.
    Engine engine{Resources(CASEROLL_SOURCE_ASSETS)}; // the shipped advert pictures
    engine.log().setEcho(false);
    auto* probe = engine.createObject("ADManager")->addComponent<HostProbe>();
    DevelopmentHost dev{engine};
    auto run = [&](float seconds) {
        for (long i = 0, n = std::lround(seconds * 60); i < n; ++i) engine.frame(1.f / 60);
    };
    auto call = [&](const char* method) { dev.callStatic(gameClass, method, {}); };

    // Each request has its own due time. With a wait of N the first is due at N and the second,
    // asked at N/2, at 1.5 N. The checks fall at N/2, just past N and just past 1.5 N, so the list
    // must grow from 0 to 1 to 2.
    call("showNativeImage_self");
    run(DevelopmentHost::nativeAnswerSeconds / 2);
    call("showNativeImage_self");
    EXPECT_TRUE(probe->got.empty());
    run(DevelopmentHost::nativeAnswerSeconds / 2 + 0.05f);
    ASSERT_EQ(probe->got.size(), 1u);
    run(DevelopmentHost::nativeAnswerSeconds / 2);
    ASSERT_EQ(probe->got.size(), 2u);
    for (const std::string& answer : probe->got) {
        // The port of the host's server differs from run to run, so only the parts around it are
        // compared: the button text and logo first, then img, and the icon last.
        EXPECT_TRUE(answer.starts_with("onRetrurnBtnStr:clickBnText,Play free;logo,http://127.0.0.1:")) << answer;
        EXPECT_NE(answer.find("/logo.png;img,http://127.0.0.1:"), std::string::npos) << answer;
        EXPECT_TRUE(answer.ends_with("/icon.png")) << answer;
    }
}

// The host sends no message for a cancel, so a caller cannot wait for one.
TEST_F(DevHost, GameCentreCancelAnswersNothing) {
    call("enterNaltoGameCenter");
    tap("GameCentre/Card/Cancel");
    engine.frame(0);
    EXPECT_FALSE(shown("GameCentre"));
    EXPECT_TRUE(probe->got.empty());
}

// The pages share one panel. Opening "more" after the privacy policy must bring the list back and
// also empty the body, or the policy's text would stay beneath the games.
TEST_F(DevHost, TheGamesListShowsOnlyOnTheMoreGamesPage) {
    call("more");
    ASSERT_TRUE(shown("Page/Games"));
    EXPECT_EQ(part("Page/Games")->children().size(), 3u);
    tap("Page/Header/Close");
    call("yszc");
    EXPECT_FALSE(shown("Page/Games"));
    EXPECT_NE(text("Page/Body").find("stays on this device"), std::string::npos);
    call("more");
    EXPECT_TRUE(shown("Page/Games"));
    EXPECT_EQ(part("Page/Games")->children().size(), 3u) << "made once";
    EXPECT_EQ(text("Page/Body"), "");
}

TEST_F(DevHost, PagesNoticeAndExit) {
    call("more");
    EXPECT_EQ(text("Page/Header/Title"), "More games");
    tap("Page/Header/Close");
    EXPECT_FALSE(shown("Page"));
    call("yszc");
    EXPECT_EQ(text("Page/Header/Title"), "Privacy policy");
    // The age comes first as a number and the text second; 16 becomes "16+" in the title.
    call("slts", {16, "Fictional weapons only."});
    EXPECT_EQ(text("Notice/Card/Title"), "Age rating: 16+");
    EXPECT_EQ(text("Notice/Card/Body"), "Fictional weapons only.");
    call("onEvent", {"menu"});
    EXPECT_TRUE(engine.log().contains("menu"));
    EXPECT_FALSE(engine.quitRequested());
    call("exitGame");
    // Leaving is a request noted on the engine, not an end of the process, so the test can still
    // look at it.
    EXPECT_TRUE(engine.quitRequested());
}

struct RefusedCase {
    const char* name;
    std::string className;
    std::string method;
    std::vector<HostArg> args;
};

void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

// Each row departs from an accepted call in one way: class, method name, too few arguments, wrong
// kind, too many, or the right kinds in the wrong order.
const RefusedCase refusedCases[] = {
    {"OtherClass", "com.example.Other", "showBanner", {}}, {"UnknownMethod", gameClass, "showSplash", {}},
    {"MissingArgument", gameClass, "showInsertSzie", {}},  {"WrongArgumentKind", gameClass, "androidToast", {5}},
    {"ExtraArgument", gameClass, "showBanner", {1}},       {"ArgumentsOutOfOrder", gameClass, "slts", {"text", 12}},
};

class DevHostRefuses : public DevHost, public ::testing::WithParamInterface<RefusedCase> {};

// The refusal reaches the caller as an exception, so a misspelt call cannot pass unnoticed.
TEST_P(DevHostRefuses, WithAnErrorThatEndsTheCaller) {
    const RefusedCase& c = GetParam();
    EXPECT_THROW(dev.callStatic(c.className, c.method, c.args), HostCallFailed);
}

INSTANTIATE_TEST_SUITE_P(Calls, DevHostRefuses, ::testing::ValuesIn(refusedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The configuration is read when the question is asked, so values set after the host was built
// count. An unknown question throws instead of answering with a default.
TEST_F(DevHost, ActivityAnswersFromItsConfig) {
    dev.config.adMode = 1;
    dev.config.languageType = 4;
    EXPECT_EQ(dev.queryActivity("getGGtype"), 1);
    EXPECT_EQ(dev.queryActivity("getLanguageType"), 4);
    EXPECT_THROW(dev.queryActivity("getVersion"), HostCallFailed);
}

// The match is exact in case, and an unknown word gives no value, which leaves the reaction to the
// caller.
TEST(VideoOutcomeNames, ParseTheCommandLineWords) {
    EXPECT_EQ(videoOutcomeFromName("complete"), VideoOutcome::Complete);
    EXPECT_EQ(videoOutcomeFromName("close"), VideoOutcome::Close);
    EXPECT_EQ(videoOutcomeFromName("fail"), VideoOutcome::Fail);
    EXPECT_EQ(videoOutcomeFromName("Fail"), std::nullopt);
}

// The whole road on the desktop: the manager asks, the layer plays, the answer rewards.
TEST(DevHostWithManager, WatchedVideoRewardsAndToasts) {
    MemorySettingsStore store;
    Engine engine{Resources(CASEROLL_SOURCE_ASSETS)};
    auto storeIn = engine.install(store);
    engine.log().setEcho(false);
    DevelopmentHost dev(engine);
    // Installed before the scene is added, because the manager asks the host for its ad mode while
    // coming up.
    auto hostIn = engine.install(dev);
    addScene(engine, "test.json", managerScene(R"("Locale_area": "EN")"));
    engine.frame(0);
    ADManager* ad = ADManager::shared(engine)._instance.get();
    ASSERT_NE(ad, nullptr);
    EXPECT_EQ(ad->ggtype, 3);
    EXPECT_TRUE(dev.layer()->find("Banner")->activeSelf());

    bool rewarded = false;
    ad->showVideo(Action([&] { rewarded = true; }), Action());
    // Six seconds of frames, enough for the five-second video to end and its answer to reach the
    // manager.
    for (int i = 0; i < 6 * 60; ++i) engine.frame(1.f / 60);
    EXPECT_TRUE(rewarded);
    EXPECT_EQ(dev.layer()->find("Toast/Label")->getComponent<Text>()->text, "Reward for success");

    // The manager passes this class name along with its calls. With a foreign one the host
    // refuses, and the exception comes out through the manager's own method.
    ad->calssl = "com.example.Other";
    EXPECT_THROW(ad->showBanner(), HostCallFailed);
}

} // namespace
} // namespace cr::test
