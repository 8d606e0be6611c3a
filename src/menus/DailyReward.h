#pragma once
#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/Component.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/ui/Graphics.h"

namespace cr {

class SettingsStore;

// The daily reward's rules: one claim a calendar day, each day in a row worth more up to the
// seventh; a day without a claim starts the row again.
struct DailyStreak {
    static constexpr const char* dayKey = "DailyDay";       // the date of the last claim, "2026-03-05"
    static constexpr const char* streakKey = "DailyStreak"; // the days in a row that claim closed
    static constexpr int32_t fullStreak = 7;
    static constexpr float dayAmount = 0.10f;              // day n of the row pays n times this, up to fullStreak
    static constexpr const char* bestKey = "achievement5"; // the longest row yet, toward its achievement

    std::optional<CalendarDate> last;
    int32_t streak = 0;

    static DailyStreak stored(const SettingsStore& s);
    // The row a claim on `today` makes; none while today's claim is taken, or while the
    // clock stands before the last claim (a clock set back gives no second claim).
    std::optional<int32_t> claimOn(const CalendarDate& today) const;
    // What a claim that makes a row of `streak` days pays.
    static float amount(int32_t streak);
};

// The top bar's daily reward button and its panel: the mark on the button while today's
// claim waits, the seven days of the row, and the claim.
class DailyReward : public Component {
public:
    static constexpr const char* typeName = "DailyReward";
    static void describe(Describe<DailyReward>& d);

    Ref<Object> waiting; // on the button while today's claim waits
    Ref<Text> dayText;
    Ref<Text> amountText;
    Ref<Object> claimButton;
    Ref<Text> claimedNote;        // after today's claim: when the next one comes
    std::vector<Ref<Image>> days; // the row's seven days, lit up to the one a claim reaches

    static constexpr const char* dayTitle = "Day {0} of 7";
    static constexpr const char* nextText = "Come back tomorrow for day {0}";
    static constexpr const char* claimedNotice = "Daily reward: {0}";

    void start() override;
    void Show();
    void Claim();
};

} // namespace cr
