/*
 * Drives the coins-for-a-video offer through small scenes over a recording host and recording
 * audio. A test opens the offer, asks for a video, and plays the host's part by sending it events
 * or setting its wait. The payment goes to the stored balance and raises a shared checkBalance
 * flag; Navigation then rewrites the label in a frame and logs the refresh. That is why the tests
 * run frames between an event and the label check. The wait tests use a second scene that adds the
 * wait label and the watch button.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "menus/IAP_Rewarded.h"
#include "platform/audio/RecordingAudio.h"
#include "platform/host/RecordingHost.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphics.h"
#include "support/TestWorld.h"

namespace cr {
namespace {

// A domestic ad manager, so the host's ad mode holds, beside the offer and the balance label.
constexpr const char* videoScene = R"({"objects": [
  {"name": "ADManager", "components": [{"type": "ADManager", "Locale_area": "CN", "isApplication": true,
                                        "hasInsert_Seconds": false}]},
  {"name": "Audio", "components": [{"type": "AudiosManager", "musicClips": [
    {"soundName": "Info", "audioClip": "sounds/Info.wav"}]}]},
  {"name": "Offer", "active": false},
  {"name": "Balance", "components": [{"type": "Text"}]},
  {"name": "Nav", "components": [{"type": "Navigation", "balanceText": "@Balance#Text"}]},
  {"name": "Coins", "components": [{"type": "IAP_Rewarded", "AdPanel": "@Offer"}]}]})";

struct CoinsForAVideo : ::testing::Test {
    test::TestWorld world;
    RecordingHost host;
    RecordingAudio sounds;
    // Members are destroyed in reverse order, so this handle goes before the host it was made
    // from, and the host before the world. Keep the three in this order.
    Engine::Installed hostIn = world.engine.install(host);
    Engine::Installed soundsIn = world.engine.install(sounds);
    IAP_Rewarded* coins = nullptr;

    // The host's mode is set before the scene is added, so components that start in the first
    // frame already see it.
    void open(int32_t adMode) {
        host.adMode = adMode;
        world.add(videoScene);
        world.frames(1);
        coins = world.engine.findComponent<IAP_Rewarded>();
    }
    float balance() const { return world.store.getFloat("Balance"); }
    std::string label() { return world.engine.findByName("Balance")->getComponent<Text>()->text; }
    // The offer starts hidden and findByName skips hidden objects, so this walks the roots. It
    // throws instead of returning null, because callers use the reference at once.
    Object& offer() {
        for (auto& r : world.engine.roots())
            if (r->name == "Offer") return *r;
        throw std::logic_error("no offer panel");
    }
    // Counts whole lines equal to the text, one for each balance refresh.
    long refreshes() {
        return std::count(world.log().lines().begin(), world.log().lines().end(), std::string("CHECK BALANCE"));
    }
};

TEST_F(CoinsForAVideo, WithAdvertsOffTheRewardComesAtOnce) {
    open(0);
    coins->ShowRewardedAd();
    // A reward adds 5 to the starting balance of 1.
    EXPECT_EQ(balance(), 6.f);
    EXPECT_TRUE(IAP_Rewarded::shared(world.engine).checkBalance);
    EXPECT_EQ(host.count("showVideo"), 0);
}

TEST_F(CoinsForAVideo, OnlyAVideoWatchedToTheEndPays) {
    open(2);
    coins->GetMoney();
    EXPECT_TRUE(offer().activeSelf());
    ASSERT_EQ(sounds.plays.size(), 1u);
    EXPECT_EQ(sounds.plays[0].clip, "sounds/Info.wav");

    coins->ShowRewardedAd();
    EXPECT_FALSE(offer().activeSelf());
    EXPECT_EQ(host.count("showVideo"), 1);
    // Closing the video is not completing it: even after a frame the balance is still 1 and no
    // refresh was logged.
    host.send("onVideoClose");
    world.frames(1);
    EXPECT_EQ(balance(), 1.f);
    EXPECT_EQ(refreshes(), 0);

    host.send("onVideoComplete");
    world.frames(1);
    EXPECT_EQ(balance(), 6.f);
    EXPECT_EQ(label(), "6.00 $") << "shown in the frame the answer arrives";
    EXPECT_EQ(refreshes(), 1);
}

TEST_F(CoinsForAVideo, TwoRewardsBeforeAFrameBothPayAndRefreshOnce) {
    open(2);
    coins->ShowRewardedAd();
    host.send("onVideoComplete");
    // Both events arrive before a frame runs. The payments add up, 1 + 5 + 5 = 11, but they raise
    // the same flag, so a single refresh shows the final sum.
    host.send("onVideoComplete");
    world.frames(2);
    EXPECT_EQ(balance(), 11.f);
    EXPECT_EQ(label(), "11.00 $");
    EXPECT_EQ(refreshes(), 1);
}

TEST_F(CoinsForAVideo, ARewardAfterASceneReloadStillPays) {
    open(2);
    coins->ShowRewardedAd();
    world.useShippedScenes();
    // The load replaces the scene that coins was found in, so the pointer must not be used from
    // here on. The answer has to pay without the component that asked for the video.
    SceneManager::of(world.engine).loadSceneNow(0);
    world.frames(1);
    host.send("onVideoComplete");
    world.frames(1);
    EXPECT_EQ(balance(), 6.f);
}

TEST_F(CoinsForAVideo, CancellingTheOfferRequestsNothing) {
    open(2);
    coins->GetMoney();
    coins->CancelAd();
    EXPECT_FALSE(offer().activeSelf());
    EXPECT_EQ(host.count("showVideo"), 0);
}

// The offer with its wait label and watch button, over a host that tells its wait (or not);
// the domestic manager shows the wait in Chinese.
constexpr const char* waitScene = R"({"objects": [
  {"name": "ADManager", "components": [{"type": "ADManager", "Locale_area": "CN", "isApplication": true,
                                        "hasInsert_Seconds": false}]},
  {"name": "Offer", "active": false, "children": [
    {"name": "NextVideo", "active": false, "components": [{"type": "Text"}]},
    {"name": "Watch", "components": [{"type": "Image"}, {"type": "Button"}]}]},
  {"name": "Coins", "components": [{"type": "IAP_Rewarded", "AdPanel": "@Offer",
                                    "nextVideo": "@Offer/NextVideo#Text", "watchButton": "@Offer/Watch#Button"}]}]})";

TEST_F(CoinsForAVideo, WhileTheHostHasNoVideoTheOfferSaysWhenTheNextComes) {
    host.adMode = 2;
    world.add(waitScene);
    world.frames(1);
    coins = world.engine.findComponent<IAP_Rewarded>();
    Object& next = *offer().find("NextVideo");
    Button& watch = *offer().find("Watch")->getComponent<Button>();
    const struct {
        std::optional<int32_t> wait;
        const char* said; // none: the label is hidden and the button takes presses
    } rows[] = {
        {690, "12 分钟后有下一个视频"}, {1200, "20 分钟后有下一个视频"}, {1, "1 分钟后有下一个视频"}, {0, nullptr},
        {std::nullopt, nullptr}, // a host without the query
    };
    for (const auto& r : rows) {
        host.videoWait = r.wait;
        coins->GetMoney();
        EXPECT_EQ(next.activeSelf(), r.said != nullptr) << r.wait.value_or(-1);
        if (r.said) {
            EXPECT_EQ(next.getComponent<Text>()->text, r.said);
        }
        EXPECT_EQ(watch.interactable, r.said == nullptr) << r.wait.value_or(-1);
        // Closes the offer so that the next row opens it afresh and asks for its own wait.
        coins->CancelAd();
    }
    // The open offer follows the host: once a second, until the video is there.
    host.videoWait = 61;
    coins->GetMoney();
    // 61 s is just over a minute, so it rounds up to 2.
    EXPECT_EQ(next.getComponent<Text>()->text, "2 分钟后有下一个视频");
    host.videoWait = 0;
    world.frames(30);
    EXPECT_TRUE(next.activeSelf()) << "not asked again within the second";
    // The label outlives 30 frames but not 70, so the next question to the host falls between the
    // two.
    world.frames(40);
    EXPECT_FALSE(next.activeSelf());
    EXPECT_TRUE(watch.interactable);
    const int asked = host.count(ChannelHost::videoWaitQuery);
    world.frames(120);
    EXPECT_EQ(host.count(ChannelHost::videoWaitQuery), asked) << "a ready video is not asked after";
}

TEST_F(CoinsForAVideo, WithAdvertsOffTheOfferAsksNoWait) {
    host.adMode = 0;
    // A wait that would block the button if it were asked for; with mode 0 it must have no effect.
    host.videoWait = 600;
    world.add(waitScene);
    world.frames(1);
    coins = world.engine.findComponent<IAP_Rewarded>();
    coins->GetMoney();
    EXPECT_EQ(host.count(ChannelHost::videoWaitQuery), 0);
    EXPECT_FALSE(offer().find("NextVideo")->activeSelf());
    EXPECT_TRUE(offer().find("Watch")->getComponent<Button>()->interactable);
}

} // namespace
} // namespace cr
