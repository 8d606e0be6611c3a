#pragma once

namespace cr {

class Engine;

// The game's delayed interstitial request after a menu action or a drop: through the ad
// manager when there is one, otherwise only a log line.
void delayedInterstitial(Engine& e, float seconds);

} // namespace cr
