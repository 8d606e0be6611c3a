/*
 * Gives a reward once per calendar day, growing with the number of days claimed in a row up to a
 * limit. The rule sits in DailyStreak, which compares the stored last day with today; the panel
 * asks it afresh at start, on showing and on claiming, and keeps no copy. Claiming records the
 * payment, raises the balance, stores the new day and streak, and then redraws from what was
 * stored.
 */
#include "menus/DailyReward.h"

#include <algorithm>

#include "game/Journal.h"
#include "game/SavedState.h"
#include "localisation/LanguageManager.h"
#include "menus/IAP_Rewarded.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/storage/SettingsStore.h"
#include "services/Notice.h"

namespace cr {

namespace {

constexpr Color lit{0xf7 / 255.f, 0xc0 / 255.f, 0x4a / 255.f, 1};
constexpr Color next{0x2f / 255.f, 0x6f / 255.f, 0xd6 / 255.f, 1};
constexpr Color unlit{0x2a / 255.f, 0x32 / 255.f, 0x46 / 255.f, 1};

} // namespace

DailyStreak DailyStreak::stored(const SettingsStore& s) {
    DailyStreak row;
    row.last = calendarDateOf(s.getString(dayKey));
    // A negative stored streak is read as 0.
    row.streak = std::max(s.getInt(streakKey), 0);
    return row;
}

// The streak value a claim made today would have, or nothing when none is due. With a last claim
// on the 10th and a streak of 4, the 10th gives nothing, the 11th gives 5, and the 12th or later
// starts again at 1.
std::optional<int32_t> DailyStreak::claimOn(const CalendarDate& today) const {
    if (!last) return 1;
    const int64_t gap = daysSinceEpoch(today) - daysSinceEpoch(*last);
    // Also covers a date before the last claim, so setting the clock back earns nothing.
    if (gap < 1) return std::nullopt;
    return gap == 1 ? saturatingAdd(streak, 1) : 1;
}

// Days past fullStreak pay the same as fullStreak, and anything below 1 pays as day 1.
float DailyStreak::amount(int32_t streak) { return dayAmount * static_cast<float>(std::clamp(streak, 1, fullStreak)); }

void DailyReward::describe(Describe<DailyReward>& d) {
    d.field("waiting", &DailyReward::waiting);
    d.field("dayText", &DailyReward::dayText);
    d.field("amountText", &DailyReward::amountText);
    d.field("claimButton", &DailyReward::claimButton);
    d.field("claimedNote", &DailyReward::claimedNote);
    d.field("days", &DailyReward::days);
    d.op("Show", &DailyReward::Show);
    d.op("Claim", &DailyReward::Claim);
}
CASEROLL_COMPONENT(DailyReward);

void DailyReward::start() {
    Engine& e = engine();
    if (waiting) waiting->setActive(DailyStreak::stored(e.settings()).claimOn(e.clock().today()).has_value());
}

void DailyReward::Show() {
    Engine& e = engine();
    const DailyStreak row = DailyStreak::stored(e.settings());
    const std::optional<int32_t> claim = row.claimOn(e.clock().today());
    // Today's claim, or the one taken today.
    const int32_t shown = std::min(claim.value_or(std::max(row.streak, 1)), DailyStreak::fullStreak);
    if (waiting) waiting->setActive(claim.has_value());
    if (dayText) dayText->text = LanguageManager::getLanguageText(e, dayTitle, std::to_string(shown));
    if (amountText) amountText->text = "+" + moneyText(DailyStreak::amount(shown));
    if (claimButton) claimButton->setActive(claim.has_value());
    if (claimedNote) {
        claimedNote->object().setActive(!claim);
        const int32_t tomorrow = std::min(shown + 1, DailyStreak::fullStreak);
        claimedNote->text = LanguageManager::getLanguageText(e, nextText, std::to_string(tomorrow));
    }
    for (size_t i = 0; i < days.size(); ++i)
        if (days[i]) {
            const auto day = static_cast<int32_t>(i) + 1;
            // With day 3 shown and still to claim, days 1 and 2 are `lit`, day 3 is `next` and
            // later ones are `unlit`; once it is claimed, day 3 is `lit` too.
            days[i]->color = day < shown || (day == shown && !claim) ? lit : day == shown ? next : unlit;
        }
}

void DailyReward::Claim() {
    Engine& e = engine();
    SettingsStore& s = e.settings();
    const CalendarDate today = e.clock().today();
    const std::optional<int32_t> streak = DailyStreak::stored(s).claimOn(today);
    // Decided from the settings and not from the button, so a second press on the same day pays
    // nothing.
    if (!streak) return;
    const float amount = DailyStreak::amount(*streak);
    JournalRow claim;
    claim.kind = JournalKind::Daily;
    claim.time = e.clock().now();
    claim.caseIndex = -1;
    // The journal row holds the balance from before the reward, so it must be filled in before
    // addToBalance().
    claim.balance = storedBalance(s);
    claim.coins = moneySum(amount);
    JournalTable::of(s).add(std::move(claim));
    addToBalance(s, amount);
    // This date is what makes claimOn() refuse another claim today; the streak stored next is what
    // tomorrow's claim builds on.
    s.setString(DailyStreak::dayKey, today.text());
    // Stored without the cap: the count goes on past fullStreak, while the amount and the day
    // shown stop there.
    s.setInt(DailyStreak::streakKey, *streak);
    s.setInt(DailyStreak::bestKey, std::max(s.getInt(DailyStreak::bestKey), *streak));
    e.log().line("DailyReward: day " + std::to_string(*streak) + " claimed, " + moneyText(amount));
    IAP_Rewarded::shared(e).checkBalance = true;
    Notice::post(e, LanguageManager::getLanguageText(e, claimedNotice, "+" + moneyText(amount)));
    // Runs last, so the panel reads the day and streak just stored and shows the reward as taken.
    Show();
}

} // namespace cr
