#include "menus/IAP_Rewarded.h"

#include "channel/ADManager.h"
#include "game/Journal.h"
#include "game/SavedState.h"
#include "platform/core/Object.h"
#include "platform/storage/SettingsStore.h"
#include "services/AudiosManager.h"

namespace cr {

void IAP_Rewarded::describe(Describe<IAP_Rewarded>& d) {
    d.field("AdPanel", &IAP_Rewarded::AdPanel);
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
}

void IAP_Rewarded::CancelAd() {
    if (AdPanel) AdPanel->setActive(false);
}

void IAP_Rewarded::ShowRewardedAd() {
    if (AdPanel) AdPanel->setActive(false);
    Engine& e = engine();
    if (ADManager* ad = ADManager::shared(e)._instance.get()) ad->showVideo(Action([&e] { addReward(e); }), Action());
}

void IAP_Rewarded::addReward(Engine& e) {
    SettingsStore& s = e.settings();
    addToBalance(s, reward);
    JournalTable::of(s).videoRewarded(reward);
    shared(e).checkBalance = true;
}

} // namespace cr
