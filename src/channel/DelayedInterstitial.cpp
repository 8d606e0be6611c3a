#include "channel/DelayedInterstitial.h"

#include "channel/ADManager.h"
#include "channel/DecimalText.h"
#include "platform/core/Log.h"

namespace cr {

void delayedInterstitial(float seconds) {
    ADManager* ad = ADManager::_instance.get();
    if (!ad) {
        logLine("====这里会有插屏====");
        return;
    }
    ad->adDelay = seconds;
    ad->ShowInsertDelay(ad->adDelay);
    logLine("===========延时: " + decimalText(ad->adDelay) + " 秒===========");
}

} // namespace cr
