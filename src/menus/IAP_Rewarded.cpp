#include "menus/IAP_Rewarded.h"

#include "channel/ADManager.h"
#include "menus/AudiosManager.h"
#include "platform/core/Object.h"
#include "platform/storage/Settings.h"

namespace cr {

bool IAP_Rewarded::checkBalance = false;
CASEROLL_RESET([] { IAP_Rewarded::checkBalance = false; });

void IAP_Rewarded::describe(Describe<IAP_Rewarded>& d) {
    d.field("AdPanel", &IAP_Rewarded::AdPanel);
    d.op("GetMoney", &IAP_Rewarded::GetMoney);
    d.op("CancelAd", &IAP_Rewarded::CancelAd);
    d.op("ShowRewardedAd", &IAP_Rewarded::ShowRewardedAd);
}
CASEROLL_COMPONENT(IAP_Rewarded);

void IAP_Rewarded::start() {
    checkBalance = false;
    if (AdPanel) AdPanel->setActive(false);
}

void IAP_Rewarded::GetMoney() {
    AudiosManager::play("Info");
    if (AdPanel) AdPanel->setActive(true);
}

void IAP_Rewarded::CancelAd() {
    if (AdPanel) AdPanel->setActive(false);
}

void IAP_Rewarded::ShowRewardedAd() {
    if (AdPanel) AdPanel->setActive(false);
    if (ADManager* ad = ADManager::_instance.get()) ad->showVideo(Action(&IAP_Rewarded::addReward), Action());
}

void IAP_Rewarded::addReward() {
    settings().setFloat("Balance", settings().getFloat("Balance") + reward);
    checkBalance = true;
}

} // namespace cr
