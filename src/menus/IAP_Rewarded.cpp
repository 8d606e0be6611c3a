/*
 * Offers coins for a rewarded video and pays them out. GetMoney opens the offer and showWait sets
 * its button and waiting line from the seconds the host reports; update() then asks again until no
 * wait is left. ShowRewardedAd closes the offer and hands addReward to the ad manager, which books
 * the coins and raises the shared checkBalance flag for the navigation to pick up.
 */
#include "menus/IAP_Rewarded.h"

#include "channel/ADManager.h"
#include "game/Journal.h"
#include "game/SavedState.h"
#include "localisation/LanguageManager.h"
#include "platform/core/Object.h"
#include "platform/host/ChannelHost.h"
#include "platform/storage/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphics.h"
#include "services/AudiosManager.h"

namespace cr {

void IAP_Rewarded::describe(Describe<IAP_Rewarded>& d) {
    d.field("AdPanel", &IAP_Rewarded::AdPanel);
    d.field("nextVideo", &IAP_Rewarded::nextVideo);
    d.field("watchButton", &IAP_Rewarded::watchButton);
    d.op("GetMoney", &IAP_Rewarded::GetMoney);
    d.op("CancelAd", &IAP_Rewarded::CancelAd);
    d.op("ShowRewardedAd", &IAP_Rewarded::ShowRewardedAd);
}
CASEROLL_COMPONENT(IAP_Rewarded);

void IAP_Rewarded::start() {
    shared(engine()).checkBalance = false;
    if (AdPanel) AdPanel->setActive(false);
}

void IAP_Rewarded::GetMoney() {
    AudiosManager::play(engine(), "Info");
    if (AdPanel) AdPanel->setActive(true);
    showWait();
}

std::optional<int32_t> IAP_Rewarded::videoWait(Engine& e) {
    const ADManager* ad = ADManager::shared(e)._instance.get();
    if (!ad || ad->ggtype == 0) return std::nullopt;
    try {
        return e.host().queryActivity(ChannelHost::videoWaitQuery);
    } catch (const HostCallFailed&) {
        return std::nullopt;
    }
}

void IAP_Rewarded::showWait() {
    // An unknown wait counts as 0, so the watch button stays usable where the host can't tell.
    const int32_t wait = videoWait(engine()).value_or(0);
    // A wait stamps the time and keeps update() asking; a wait of 0 clears the stamp and ends it.
    waitShownAt = wait > 0 ? std::optional(engine().time().unscaledTime) : std::nullopt;
    if (watchButton) watchButton->setInteractable(wait == 0);
    if (!nextVideo) return;
    // For the line's minutes, 61 seconds give (61 + 59) / 60 = 2, and 60 seconds give 1.
    nextVideo->object().setActive(wait > 0);
    // Whole minutes, rounded up: "in 0 min" would promise a video that is not there.
    if (wait > 0)
        nextVideo->text = LanguageManager::getLanguageText(engine(), nextVideoText, std::to_string((wait + 59) / 60));
}

void IAP_Rewarded::update() {
    // Asks the host about once a second, not each frame, in unscaled time so that a changed game
    // speed doesn't alter the pace.
    if (waitShownAt && AdPanel && AdPanel->activeSelf() && engine().time().unscaledTime - *waitShownAt >= 1) showWait();
}

void IAP_Rewarded::CancelAd() {
    if (AdPanel) AdPanel->setActive(false);
}

void IAP_Rewarded::ShowRewardedAd() {
    if (AdPanel) AdPanel->setActive(false);
    Engine& e = engine();
    // The action holds the engine and not this component, which may be gone when the video ends.
    if (ADManager* ad = ADManager::shared(e)._instance.get()) ad->showVideo(Action([&e] { addReward(e); }), Action());
}

void IAP_Rewarded::addReward(Engine& e) {
    SettingsStore& s = e.settings();
    addToBalance(s, reward);
    JournalTable::of(s).videoRewarded(reward);
    shared(e).checkBalance = true;
}

} // namespace cr
