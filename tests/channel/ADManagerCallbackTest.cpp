// The host's answers and the targets they reach.
#include <algorithm>

#include "ChannelTest.h"

namespace cr::test {
namespace {

// Makes ad requests on a manager, sends back the host's answers by method name and checks which
// stored actions or listeners run and in what order. Targets append to one shared list of strings,
// so a single comparison covers both who was reached and the order. Requests go out through a
// recording host, which also keeps the toasts as androidToast calls. The parameterised tests cover
// mixes of video targets and the two languages; the single tests cover ad mode 0, missing or
// destroyed targets, repeated reports, a failing host and the exact calls made.
class VideoListener : public ADCallback {
public:
    static constexpr const char* typeName = "TestVideoListener";
    static void describe(Describe<VideoListener>&) {}

    std::vector<std::string>* events = nullptr;
    void onVideoComplete(int32_t i) override { note("complete", i); }
    void onVideoFailed(int32_t i) override { note("failed", i); }
    void onVideoClose(int32_t i) override { note("close", i); }
    void onVideoShow(int32_t i) override { note("show", i); }

private:
    void note(const char* what, int32_t i) {
        events->push_back(std::string("listener ") + what + " " + std::to_string(i));
    }
};

class AdCallbacks : public ChannelTest {
protected:
    // The list has to be set before an answer can arrive, because note() dereferences it without a
    // check.
    VideoListener& listener() {
        auto* l = engine.createObject("Listener")->addComponent<VideoListener>();
        l->events = &events;
        return *l;
    }
    // The frame of zero length gives the engine a turn after the send without moving the manager's
    // timers on, so no banner or automatic interstitial falls due in between.
    void answer(const std::string& method, const std::string& text = "") {
        host.send(method, text);
        engine.frame(0);
    }
    std::vector<std::string> events;
};

enum class Request { Actions, Listener };

// The requests are made in the listed order, then the one callback is sent; events is the exact
// sequence the targets must record, and an empty list means none may run.
struct VideoCase {
    const char* name;
    std::vector<Request> requests;
    const char* callback;
    std::vector<std::string> events;
};

// GoogleTest finds this through argument-dependent lookup and prints the case name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const VideoCase& c, std::ostream* out) { *out << c.name; }

// The two kinds of target share state unevenly. With actions first and a listener second, a
// completion gives only "listener complete 7", since the later request cleared the success action,
// yet a failure gives "listener failed 7" and then "failure", since the failure action was kept.
// With both stored, a success action wins outright, while failure and close reach the listener
// first and the action after it.
const VideoCase videoCases[] = {
    {"ActionsComplete", {Request::Actions}, "onVideoComplete", {"success"}},
    {"ActionsFailed", {Request::Actions}, "onVideoFailed", {"failure"}},
    {"ActionsClosed", {Request::Actions}, "onVideoClose", {"failure"}},
    {"ActionsShowRunsNoAction", {Request::Actions}, "onVideoShow", {}},
    {"ListenerComplete", {Request::Listener}, "onVideoComplete", {"listener complete 7"}},
    {"ListenerShow", {Request::Listener}, "onVideoShow", {"listener show 7"}},
    {"SuccessActionTakesPrecedenceOverListener", {Request::Listener, Request::Actions}, "onVideoComplete", {"success"}},
    {"FailureReachesEarlierListenerThenAction",
     {Request::Listener, Request::Actions},
     "onVideoFailed",
     {"listener failed 7", "failure"}},
    {"CloseReachesEarlierListenerThenAction",
     {Request::Listener, Request::Actions},
     "onVideoClose",
     {"listener close 7", "failure"}},
    {"ListenerRequestClearsSuccessAction",
     {Request::Actions, Request::Listener},
     "onVideoComplete",
     {"listener complete 7"}},
    {"ListenerRequestKeepsFailureAction",
     {Request::Actions, Request::Listener},
     "onVideoFailed",
     {"listener failed 7", "failure"}},
    {"ListenerRequestKeepsFailureActionOnClose",
     {Request::Actions, Request::Listener},
     "onVideoClose",
     {"listener close 7", "failure"}},
};

class AdVideoTargets : public AdCallbacks, public ::testing::WithParamInterface<VideoCase> {};

TEST_P(AdVideoTargets, ReachWhatTheLatestRequestsStored) {
    const VideoCase& c = GetParam();
    ADManager& ad = manager(2);
    VideoListener& l = listener();
    for (Request r : c.requests) {
        // The 7 is the caller's own index; it comes back in the recorded text, as in "listener
        // show 7".
        if (r == Request::Actions)
            ad.showVideo(Action([&] { events.push_back("success"); }), Action([&] { events.push_back("failure"); }));
        else
            ad.showVideo(l, 7);
    }
    // Each request goes to the host, also when it replaces targets of the one before.
    EXPECT_EQ(host.count("showVideo"), static_cast<int>(c.requests.size()));
    answer(c.callback);
    EXPECT_EQ(events, c.events);
    // One answer gives one toast, whatever number of targets ran, down to none for a show with
    // actions only.
    EXPECT_EQ(toasts().size(), 1u);
}

// The case name becomes the suffix of the test name, so it must be unique here and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Matrix, AdVideoTargets, ::testing::ValuesIn(videoCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct ToastCase {
    const char* market;
    std::vector<std::string> texts; // for show, complete, failed, close
};

void PrintTo(const ToastCase& c, std::ostream* out) { *out << c.market; }

// The texts stand in the order in which the test sends its four callbacks; changing one order
// means changing the other.
const ToastCase toastCases[] = {
    {"CN", {"观看完整视频可获得奖励", "成功获得奖励", "暂时无广告", "未观看完整视频无法获得奖励"}},
    {"EN",
     {"Watch the full video for a reward", "Reward for success", "No advertising for the time being",
      "No reward for not watching full video"}},
};

class AdVideoToasts : public AdCallbacks, public ::testing::WithParamInterface<ToastCase> {};

// No video is requested first, so this also shows that the toasts do not depend on a stored
// target.
TEST_P(AdVideoToasts, InTheBuildsLanguage) {
    // The raw string ends with an opening quote and the last piece closes it, which gives
    // "Locale_area": "EN" for the second case.
    manager(2, std::string(R"("Locale_area": ")") + GetParam().market + "\"");
    host.clear();
    for (const char* cb : {"onVideoShow", "onVideoComplete", "onVideoFailed", "onVideoClose"}) answer(cb);
    EXPECT_EQ(toasts(), GetParam().texts);
}

INSTANTIATE_TEST_SUITE_P(Markets, AdVideoToasts, ::testing::ValuesIn(toastCases),
                         [](const auto& info) { return std::string(info.param.market); });

// Neither an answer nor a frame follows the requests, so both targets must have run before
// showVideo returned. The toasts still travel through the host although the videos do not.
TEST_F(AdCallbacks, AdModeZeroCompletesVideosAtOnceAndStillToasts) {
    ADManager& ad = manager(0);
    host.clear();
    ad.showVideo(Action([&] { events.push_back("success"); }), Action());
    ad.showVideo(listener(), 4);
    EXPECT_EQ(events, (std::vector<std::string>{"success", "listener complete 4"}));
    EXPECT_EQ(host.count("showVideo"), 0);
    EXPECT_EQ(toasts(), (std::vector<std::string>{"成功获得奖励", "成功获得奖励"}));
}

TEST_F(AdCallbacks, AdModeZeroHandsTheNativeReceiverNothingAtOnce) {
    ADManager& ad = manager(0);
    host.clear();
    std::vector<std::optional<std::string>> got;
    ad.showNativeImage(TextAction([&](std::optional<std::string> d) { got.push_back(d); }));
    // The receiver runs once with no value at all, which is distinct from an empty string.
    EXPECT_EQ(got, (std::vector<std::optional<std::string>>{std::nullopt}));
    EXPECT_TRUE(host.calls().empty());
}

TEST_F(AdCallbacks, OnlyTheLatestNativeRequestReceivesTheAnswer) {
    ADManager& ad = manager(2);
    std::vector<std::string> first, second;
    ad.showNativeImage(TextAction([&](std::optional<std::string> d) { first.push_back(d.value_or("none")); }));
    ad.showNativeImage(TextAction([&](std::optional<std::string> d) { second.push_back(d.value_or("none")); }));
    answer("onRetrurnBtnStr", "clickBnText,Play;logo,a.png");
    EXPECT_TRUE(first.empty());
    // The text arrives whole, with its separators; splitting it is left to the receiver.
    EXPECT_EQ(second, std::vector<std::string>{"clickBnText,Play;logo,a.png"});
    EXPECT_EQ(host.count("showNativeImage_self"), 2);
}

// Mode 0 would otherwise complete the request at once, so the unset flag shows that this shortcut
// too depends on the object's name and not just on the component being there.
TEST_F(AdCallbacks, WithoutAnObjectNamedADManagerNothingIsDeliveredOrToasted) {
    ADManager& ad = manager(0, R"("Locale_area": "CN")", "Ads");
    host.clear();
    bool rewarded = false;
    ad.showVideo(Action([&] { rewarded = true; }), Action());
    answer("onVideoComplete");
    EXPECT_FALSE(rewarded);
    EXPECT_TRUE(toasts().empty());
    EXPECT_EQ(logCount("ADManager"), 1);
}

TEST_F(AdCallbacks, AnswersForTargetsThatHaveGoneTouchNothing) {
    ADManager& ad = manager(2);
    VideoListener& l = listener();
    bool ran = false;
    ad.showVideo(l, 1);
    // Passing the listener ties the action to it, so the action must stop running once that
    // component is gone.
    ad.enterNaltoGameCenter(Action(l, [&] { ran = true; }));
    ad.showNativeImage(TextAction(l, [&](std::optional<std::string>) { ran = true; }));
    // The frame lets the destruction take effect before the answers come; l must not be used from
    // here on.
    engine.destroy(l.object());
    engine.frame(0);
    for (const char* cb :
         {"onVideoShow", "onVideoComplete", "onVideoFailed", "onVideoClose", "enterNaltoGameCenterSucccess"})
        answer(cb);
    answer("onRetrurnBtnStr", "clickBnText,Play");
    EXPECT_FALSE(ran);
    EXPECT_TRUE(events.empty());
    // The four video answers still toast without a target, while the game centre and native
    // answers do not.
    EXPECT_EQ(toasts().size(), 4u);
}

// The action stays stored after it has run, so one request followed by two reports gives two
// rewards. The report sent before the request finds nothing to run and is not made up for later.
TEST_F(AdCallbacks, GameCentreSuccessRunsTheStoredActionForEachReport) {
    ADManager& ad = manager(2);
    int rewards = 0;
    answer("enterNaltoGameCenterSucccess"); // nothing stored yet
    ad.enterNaltoGameCenter(Action([&] { ++rewards; }));
    answer("enterNaltoGameCenterSucccess");
    answer("enterNaltoGameCenterSucccess");
    EXPECT_EQ(rewards, 2);
    EXPECT_EQ(host.count("enterNaltoGameCenter"), 1);
    EXPECT_TRUE(toasts().empty());
}

TEST_F(AdCallbacks, AFailedHostCallEndsTheRequestAndKeepsItsTargets) {
    ADManager& ad = manager(2);
    bool rewarded = false;
    // With no host installed the request throws, but its actions are already stored by then. Once
    // the host is back, an answer still runs the success action.
    hostIn.reset();
    EXPECT_THROW(ad.showVideo(Action([&] { rewarded = true; }), Action()), HostCallFailed);
    hostIn.emplace(engine.install(host));
    answer("onVideoComplete");
    EXPECT_TRUE(rewarded);
}

TEST_F(AdCallbacks, RequestsMakeTheirHostCalls) {
    ADManager& ad = manager(2);
    host.clear();
    ad.showFullScreenVideo();
    ad.showNative(1, 2, 3);
    ad.hideNative();
    ad.nativeImageBtnClicked();
    ad.onEvent("opened");
    ad.yizc();
    ad.more();
    ad.showslts(12, "For players 12 and over");
    ad.androidToast("hello");
    using Args = std::vector<HostArg>;
    // Several host names differ from the manager's own, such as yszc for yizc() and slts for
    // showslts(), and the spelling must match exactly. Comparing the whole list also catches an
    // extra, missing or reordered call.
    std::vector<std::pair<std::string, Args>> expected{
        {"FullScreenVideo", {}},
        {"showNative", {1, 2, 3}},
        {"hideNative", {}},
        {"nativeImageBtnClicked_self", {}},
        {"onEvent", {"opened"}},
        {"yszc", {}},
        {"more", {}},
        {"slts", {12, "For players 12 and over"}},
        {"androidToast", {"hello"}},
    };
    std::vector<std::pair<std::string, Args>> made;
    for (auto& c : host.calls()) made.emplace_back(c.method, c.args);
    EXPECT_EQ(made, expected);
}

} // namespace
} // namespace cr::test
