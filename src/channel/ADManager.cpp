/*
 * Turns the game's advert requests into named calls on a host class and routes the answers back
 * through stored callbacks. awake settles the market and the ad mode, start derives the
 * interstitial gap from that mode and finds the placeholder objects, and update drives the
 * repeating requests and the delayed actions. Mode 0 stops requests that would show an advert
 * before they reach the host, yet a video asked for in that mode counts as watched. Callbacks are
 * stored before the host is called and stay stored after an answer.
 */
#include "channel/ADManager.h"

#include <algorithm>

#include "channel/DecimalText.h"
#include "platform/core/Log.h"
#include "platform/text/Utf8.h"

namespace cr {

void ADManager::describe(Describe<ADManager>& d) {
    d.field("calssl", &ADManager::calssl);
    d.field("hasMore", &ADManager::hasMore);
    d.field("isApplication", &ADManager::isApplication);
    d.field("hasInsert_Seconds", &ADManager::hasInsert_Seconds);
    d.field("hasInsert_Seconds_time", &ADManager::hasInsert_Seconds_time);
    d.field("startAdtime", &ADManager::startAdtime);
    d.field("Locale_area", &ADManager::Locale_area);
    d.field("screenOrientation", &ADManager::screenOrientation);

    // Registered operations are reached by these strings: engine().invoke below passes "logo" and
    // "showInsert", so a renamed method must keep its string or change both places.
    d.op("ShowInsertDelay", &ADManager::ShowInsertDelay);
    d.op("logo", &ADManager::logo);
    d.op("nativeAutoShow", &ADManager::nativeAutoShow);
    d.op("androidToast", &ADManager::androidToast);
    d.op("exitGame", &ADManager::exitGame);
    d.op("morvaExitGame", &ADManager::morvaExitGame);
    d.op("showBanner", &ADManager::showBanner);
    d.op("showInsert", &ADManager::showInsert);
    d.op("showInsertCloseSize", &ADManager::showInsertCloseSize);
    d.op("showFullScreenVideo", &ADManager::showFullScreenVideo);
    d.op("hideNative", &ADManager::hideNative);
    d.op("nativeImageBtnClicked", &ADManager::nativeImageBtnClicked);
    d.op("onEvent", &ADManager::onEvent);
    d.op("yizc", &ADManager::yizc);
    d.op("more", &ADManager::more);
    d.op("onVideoShow", &ADManager::onVideoShow);
    d.op("onVideoComplete", &ADManager::onVideoComplete);
    d.op("onVideoFailed", &ADManager::onVideoFailed);
    d.op("onVideoClose", &ADManager::onVideoClose);
    d.op("onRetrurnBtnStr", &ADManager::onRetrurnBtnStr);
    d.op("enterNaltoGameCenterSucccess", &ADManager::enterNaltoGameCenterSucccess);
}
CASEROLL_COMPONENT(ADManager);

// ---- creation, first run, frames ---------------------------------------------------------

void ADManager::awake() {
    Engine& e = engine();
    Shared& run = shared(e);
    // A copy from a later scene goes, but still asks the host below, as the first one did.
    keepFirstAcrossLoads(run._instance);
    // The overrides must come before isGuoNei is derived from Locale_area, since getGGType then
    // reads isGuoNei to choose the mode.
    if (run.marketOverride) Locale_area = *run.marketOverride;
    if (run.moreGamesOverride) hasMore = *run.moreGamesOverride;
    isGuoNei = Locale_area != gnhw::EN;
    // A failed query leaves ggtype at its initial 0, even in market EN, because the switch to mode
    // 3 comes after the host call.
    try {
        getGGType();
    } catch (const OperationFailed& err) {
        engine().log().warn(std::string("ADManager: the ad mode query failed, adverts stay off: ") + err.what());
    }
}

int32_t ADManager::getGGType() {
    ggtype = engine().host().queryActivity("getGGtype");
    // Market EN uses mode 3 whatever the host answered.
    if (!isGuoNei) ggtype = 3;
    engine().log().line("==ggtype==" + std::to_string(ggtype));
    return ggtype;
}

void ADManager::start() {
    // The gap in seconds between interstitials. Other modes keep the initial 0, which sets no gap.
    switch (ggtype) {
    case 3: insertTimeLimit = 1; break;
    case 2: insertTimeLimit = 30; break;
    case 1: insertTimeLimit = 60; break;
    default: break;
    }

    Object& self = object();
    native = self.find("Canvas_AD/ADTest/native");
    nativeImg = self.find("Canvas_AD/ADTest/nativeImg");
    logoimg = self.find("Canvas_AD/Image");
    insertobj = self.find("Canvas_AD/ADTest/InsertTest");
    banerobj = self.find("Canvas_AD/ADTest/bannerTest");
    videoobj = self.find("Canvas_AD/ADTest/videoTest");
    fullScreenVideo = self.find("Canvas_AD/ADTest/InsertVideo");
    entergameCenter = self.find("Canvas_AD/ADTest/gameCenterDialog");
    if (!logoimg) engine().log().warn("ADManager: no splash logo at ADManager/Canvas_AD/Image");
    if (!banerobj) engine().log().warn("ADManager: no banner placeholder at ADManager/Canvas_AD/ADTest/bannerTest");

    // Raises the banner by half its height: one 100 units high gets y = 50.
    if (Object* banner = banerobj.get()) banner->rect.position.y = banner->size().y / 2;

    // With isApplication set, the logo is left as the scene has it and no timer is started to hide
    // it.
    if (!isApplication) {
        if (isGuoNei) {
            if (Object* l = logoimg.get()) l->setActive(true);
            engine().invoke(*this, "logo", 2.5f, true);
        } else if (Object* l = logoimg.get()) {
            l->setActive(false);
        }
    }

    showBanner();
}

void ADManager::update() {
    // Unscaled time keeps these timers running at their own pace when the game's time is slowed or
    // stopped.
    float dt = engine().time().unscaledDeltaTime;

    if (insertTimeCount > 0) insertTimeCount -= dt;

    bjgcount += dt;
    if (bjgcount >= bannertimejg) {
        bjgcount = 0;
        showBanner();
    }

    if (hasInsert_Seconds) {
        insertcount += dt;
        if (insertcount >= static_cast<float>(hasInsert_Seconds_time)) {
            // Reset even if showInsert then refuses, so the next try comes a full period later.
            // With a 30 s period and the 60 s gap of mode 1, a request sent at 30 s makes the try
            // at 60 s fail with about 30 s left.
            insertcount = 0;
            showInsert();
            engine().log().line("====自动差评====");
        }
    }

    // An action may call setTimeOut and so reallocate times, which would break a loop over it. The
    // loop walks copies and looks each entry up again; actions added meanwhile first count down in
    // the next frame.
    std::vector<Action> snapshot;
    for (auto& p : times) snapshot.push_back(p.action);
    auto find = [this](const Action& a) {
        return std::find_if(times.begin(), times.end(), [&](const Pending& p) { return p.action == a; });
    };
    for (const Action& a : snapshot) {
        auto it = find(a);
        if (it == times.end()) continue;
        it->remaining -= dt;
        if (it->remaining > 0) continue;
        // Removed even when it fails, or it would fail again every frame.
        try {
            a();
        } catch (const OperationFailed& err) {
            engine().log().warn(std::string("ADManager: a delayed action failed: ") + err.what());
        }
        // Looked up anew, as the action may have moved the entries. Its own entry is still listed
        // while it runs, so setTimeOut with the same action from inside throws
        // ActionAlreadyPending.
        if (auto done = find(a); done != times.end()) times.erase(done);
    }

    if (isGuoNei && hasMore) {
        KEMIcount += dt;
        if (KEMIcount >= KEMIloop) {
            KEMIcount = 0;
            nativeAutoShow();
        }
    }
}

// Keeps the pending actions distinct, which lets update find an entry by comparing actions alone.
void ADManager::setTimeOut(Action acb, float time) {
    for (auto& p : times)
        if (p.action == acb)
            throw ActionAlreadyPending("setTimeOut: this action is already pending with " + decimalText(p.remaining) +
                                       " s left");
    times.push_back({std::move(acb), time});
}

// The mode and the gap are checked when the delay ends, not now.
void ADManager::ShowInsertDelay(float time) { engine().invoke(*this, "showInsert", time, true); }

void ADManager::logo() {
    if (Object* l = logoimg.get()) l->setActive(false);
    hasShowSplash = true;
    if (hasMore) nativeAutoShow();
}

// Asks for size 15 in landscape and 30 in portrait, at the same position.
void ADManager::nativeAutoShow() { showNative(0, 40, shared(engine()).islandscape ? 15 : 30); }

void ADManager::androidToast(std::string str) { callHost("androidToast", {std::move(str)}); }

void ADManager::reigstExitCb(Action ecb) { exitcb = std::move(ecb); }

// The exit request goes out even when the interstitial is refused by the mode or the gap.
void ADManager::exitGame() {
    showInsert();
    callHost("exitGame");
}

void ADManager::morvaExitGame() {
    engine().log().line("morvaExitGame");
    if (exitcb) exitcb();
}

// ---- requests ----------------------------------------------------------------------------

void ADManager::callHost(const std::string& method, std::vector<HostArg> args) {
    engine().host().callStatic(calssl, method, args);
}

bool ADManager::advertsOn(const char* refusal) {
    if (ggtype != 0) return true;
    engine().log().line(refusal);
    return false;
}

// Not a plain test: returning true also starts the next gap. In mode 2 one accepted request
// therefore blocks both kinds of interstitial for 30 s.
bool ADManager::insertIntervalOver() {
    if (insertTimeCount > 0) {
        engine().log().line("==插屏间隔未到==" + decimalText(insertTimeCount));
        return false;
    }
    insertTimeCount = static_cast<float>(insertTimeLimit);
    return true;
}

void ADManager::showBanner() {
    if (!advertsOn("==ggtype=0=")) return;
    engine().log().line("==showBanner==");
    callHost("showBanner");
}

void ADManager::showInsert() {
    // The mode is tested first, so a request refused for mode 0 does not start a gap.
    if (!advertsOn("==ggtype == 0==") || !insertIntervalOver()) return;
    engine().log().line("==showInsert==");
    callHost("showInsert");
}

void ADManager::showInsertCloseSize(int32_t size) {
    if (!advertsOn("==ggtype == 0==") || !insertIntervalOver()) return;
    engine().log().line("==showInsertCloseSize==" + std::to_string(size));
    callHost("showInsertSzie", {size});
}

// Takes no part in the interstitial gap: it neither waits for it nor restarts it.
void ADManager::showFullScreenVideo() {
    if (!advertsOn("==ggtype == 0==")) return;
    engine().log().line("==showFullScreenVideo==");
    callHost("FullScreenVideo");
}

void ADManager::showNative(int32_t x, int32_t y, int32_t size) {
    if (!advertsOn("==ggtype == 0==")) return;
    engine().log().line("==showNative==");
    callHost("showNative", {x, y, size});
}

// Has no mode check, so a hide request reaches the host even in mode 0.
void ADManager::hideNative() {
    engine().log().line("==hideNative==");
    callHost("hideNative");
}

void ADManager::showNativeImage(TextAction rcb) {
    snircb = std::move(rcb);
    if (!advertsOn("==ggtype == 0==")) {
        // No answer will come from the host in this mode, so the caller gets nullopt at once
        // instead of waiting.
        snircb(std::nullopt);
        return;
    }
    engine().log().line("==showNativeImage==");
    callHost("showNativeImage_self");
}

void ADManager::nativeImageBtnClicked() {
    engine().log().line("==nativeImageBtnClicked==");
    callHost("nativeImageBtnClicked_self");
}

void ADManager::showVideo(ADCallback& adc, int32_t index) {
    // onVideoComplete prefers action to the listener, so one left from an earlier request must be
    // cleared or it would take this reward.
    action = {};
    engine().log().line("==showVideo==" + std::to_string(index));
    ADIndex = index;
    adcallback = &adc;
    if (!advertsOn("==ggtype=0=")) {
        // Runs the completion path within this call, so the index and listener have to be set
        // above.
        onVideoComplete();
        return;
    }
    callHost("showVideo");
}

void ADManager::showVideo(Action action1, Action falsecb) {
    action = std::move(action1);
    this->falsecb = std::move(falsecb);
    if (ggtype == 0) {
        // action1 runs before showVideo returns here, so a caller must be ready for its reward
        // before asking.
        onVideoComplete();
        return;
    }
    engine().log().line("==showVideo==");
    callHost("showVideo");
}

void ADManager::onEvent(std::string str) { callHost("onEvent", {std::move(str)}); }

void ADManager::yizc() {
    engine().log().line("==yszc==");
    callHost("yszc");
}

void ADManager::more() {
    engine().log().line("==more==");
    callHost("more");
}

void ADManager::showslts(int32_t age, std::string content) { callHost("slts", {age, std::move(content)}); }

void ADManager::enterNaltoGameCenter(Action succcb) {
    // Stored first, so an answer that arrives during the host call already finds it.
    evgcsuccb = std::move(succcb);
    engine().log().line("==enterNaltoGameCenter==");
    callHost("enterNaltoGameCenter");
}

// ---- callbacks ---------------------------------------------------------------------------

void ADManager::toast(const char* domestic, const char* other) { androidToast(isGuoNei ? domestic : other); }

void ADManager::onVideoComplete() {
    // Without an object of this name in the engine, the answer is only logged: neither callback
    // runs and no toast is shown.
    if (!engine().findByName("ADManager")) {
        engine().log().line("ADManager");
        return;
    }
    engine().log().line("==onVideoComplete==");
    // Exactly one receiver is tried: the action if set, otherwise the listener, which reads as
    // null once it is gone.
    if (action) action();
    else if (ADCallback* l = adcallback.get())
        l->onVideoComplete(ADIndex);
    toast("成功获得奖励", "Reward for success");
}

void ADManager::onVideoFailed() {
    engine().log().line("==onVideoFailed==");
    if (ADCallback* l = adcallback.get()) l->onVideoFailed(ADIndex);
    if (falsecb) falsecb();
    toast("暂时无广告", "No advertising for the time being");
}

void ADManager::onVideoClose() {
    engine().log().line("==onVideoClose==");
    if (ADCallback* l = adcallback.get()) l->onVideoClose(ADIndex);
    if (falsecb) falsecb();
    toast("未观看完整视频无法获得奖励", "No reward for not watching full video");
}

void ADManager::onVideoShow() {
    engine().log().line("==onVideoShow==");
    if (ADCallback* l = adcallback.get()) l->onVideoShow(ADIndex);
    toast("观看完整视频可获得奖励", "Watch the full video for a reward");
}

void ADManager::onRetrurnBtnStr(std::string str) {
    // Only the logged copy is cut; the callback gets the whole text.
    engine().log().line("==onRetrurnBtnStr==" + cutText(str, loggedTextLength));
    if (snircb) snircb(std::move(str));
}

void ADManager::enterNaltoGameCenterSucccess() {
    // The callback is not cleared, so a repeated answer runs it again.
    if (evgcsuccb) evgcsuccb();
}

} // namespace cr
