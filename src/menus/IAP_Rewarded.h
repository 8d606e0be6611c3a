#pragma once
#include <optional>

#include "platform/core/Engine.h"
#include "platform/reflect/TypeInfo.h"

namespace cr {

class Button;
class Text;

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
    // While the host has no video ready, the offer says when the next one comes and its
    // watch button takes no press.
    Ref<Text> nextVideo;
    Ref<Button> watchButton;
    static constexpr const char* nextVideoText = "Next video in {0} min";

    void start() override;
    void update() override; // follows the host's wait while the offer shows

    void GetMoney();
    void CancelAd();
    void ShowRewardedAd();

    // Touches only the stored settings and checkBalance, so it may run after a reload.
    static void addReward(Engine& e);
    // The seconds until the host's next video, when it tells them; none without an ad
    // manager, in ad mode 0 (no video is needed) or from a host that has no such query.
    static std::optional<int32_t> videoWait(Engine& e);

private:
    void showWait();
    std::optional<double> waitShownAt; // the unscaled time the offer last showed a wait
};

} // namespace cr
