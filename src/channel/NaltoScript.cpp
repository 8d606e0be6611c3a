#include "channel/NaltoScript.h"

#include "channel/ADManager.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/storage/SettingsStore.h"

namespace cr {

void NaltoScript::describe(Describe<NaltoScript>& d) {
    d.field("gamecenterLayer", &NaltoScript::gamecenterLayer);
    d.field("btn1", &NaltoScript::btn1);
    d.field("btn2", &NaltoScript::btn2);
    d.op("clickbtn", &NaltoScript::clickbtn);
    d.op("open", &NaltoScript::open);
}
CASEROLL_COMPONENT(NaltoScript);

void NaltoScript::start() {
    Engine& e = engine();
    const int32_t today = e.clock().today().day;
    const int32_t rewardedOn = e.settings().getInt(dayKey);
    e.log().line("==nalto_gamecenter_day==" + std::to_string(rewardedOn));
    // Only the day of the month counts: a reward on the 5th hides the invitation on the 5th
    // of every month until another day's reward.
    if (btn1) btn1->setActive(today != rewardedOn);
}

void NaltoScript::clickbtn() {
    if (gamecenterLayer) gamecenterLayer->setActive(true);
}

void NaltoScript::open() {
    ADManager* ad = ADManager::shared(engine())._instance.get();
    if (!ad) {
        engine().log().warn("NaltoScript: no ad manager, the game centre cannot open");
        return;
    }
    // Bound to this component: an answer after it has gone (a scene reload) is dropped.
    ad->enterNaltoGameCenter(Action(*this, [this] { rewarded(); }));
}

void NaltoScript::rewarded() {
    Engine& e = engine();
    e.log().line("====进入游戏中心成功====");
    if (btn1) btn1->setActive(false);
    if (btn2) btn2->setActive(false);
    if (ADManager* ad = ADManager::shared(e)._instance.get()) ad->androidToast("恭喜获得奖励");
    e.settings().setInt(dayKey, e.clock().today().day);
}

} // namespace cr
