#pragma once
#include "platform/core/Engine.h"
#include "platform/reflect/TypeInfo.h"

namespace cr {

// The once-a-day game-centre reward: the invitation shows on a day without a reward, the
// panel leads to the phone maker's game centre, and entering it takes the buttons away for
// the day with a congratulation.
class NaltoScript : public Component {
public:
    static constexpr const char* typeName = "NaltoScript";
    static void describe(Describe<NaltoScript>& d);

    // The day of the month (1 to 31) of the last reward.
    static constexpr const char* dayKey = "nalto_gamecenter_day";

    Ref<Object> gamecenterLayer;
    Ref<Object> btn1; // the invitation, shown only on a day without a reward
    Ref<Object> btn2; // goes with btn1 once the reward is taken

    void start() override;

    void clickbtn();
    void open();

private:
    void rewarded();
};

} // namespace cr
