#pragma once
#include "platform/core/Engine.h"
#include "platform/reflect/TypeInfo.h"

namespace cr {

// Coins for a video: the offer panel and the rewarded-video request that adds to the
// balance when the video was watched to the end.
class IAP_Rewarded : public Component {
public:
    static constexpr const char* typeName = "IAP_Rewarded";
    static void describe(Describe<IAP_Rewarded>& d);

    static constexpr float reward = 5.0f;

    // One per run, kept by the engine. checkBalance is set once a reward is in "Balance"; the
    // panel navigation refreshes the label and clears it.
    struct Shared {
        bool checkBalance = false;
    };
    static Shared& shared(Engine& e) { return e.shared<Shared>(); }
    Ref<Object> AdPanel;

    void start() override;

    void GetMoney();
    void CancelAd();
    void ShowRewardedAd();

    // Touches only the stored settings and checkBalance, so it may run after a reload.
    static void addReward(Engine& e);
};

} // namespace cr
