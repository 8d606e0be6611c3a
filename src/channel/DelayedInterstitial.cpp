/*
 * Hands a delay in seconds to the ad manager, going through its adDelay field, so the request and
 * the log line show the same value.
 */
#include "channel/DelayedInterstitial.h"

#include "channel/ADManager.h"
#include "channel/DecimalText.h"

namespace cr {

void delayedInterstitial(Engine& e, float seconds) {
    ADManager* ad = ADManager::shared(e)._instance.get();
    if (!ad) {
        e.log().line("====这里会有插屏====");
        return;
    }
    ad->adDelay = seconds;
    ad->ShowInsertDelay(ad->adDelay);
    e.log().line("===========延时: " + decimalText(ad->adDelay) + " 秒===========");
}

} // namespace cr
