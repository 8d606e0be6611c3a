/*
 * Shows achievement progress by comparing stored counters with each record's target. start()
 * creates the missing counters, then passes every record through one set of views and copies the
 * template after each pass, so the order of filling and copying matters. SetUpdateAchievement()
 * runs the same views over the records again without copying, which leaves them on the last
 * record.
 */
#include "menus/Achievement.h"

#include "game/SavedState.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/storage/SettingsStore.h"

namespace cr {

void Achievement::achiev::describe(Describe<achiev>& d) {
    d.field("achievName", &achiev::achievName);
    d.field("achievDescription", &achiev::achievDescription);
    d.field("achievImage", &achiev::achievImage);
    d.field("forCompleteCount", &achiev::forCompleteCount);
}

void Achievement::describe(Describe<Achievement>& d) {
    d.field("achievement", &Achievement::achievement);
    d.field("achievementTemplate", &Achievement::achievementTemplate);
    d.field("achievementContent", &Achievement::achievementContent);
    d.field("achievementName", &Achievement::achievementName);
    d.field("achievementImage", &Achievement::achievementImage);
    d.field("achievementDescription", &Achievement::achievementDescription);
    d.field("achievementProgress", &Achievement::achievementProgress);
    d.field("achievementCompleted", &Achievement::achievementCompleted);
    d.field("progressText", &Achievement::progressText);
    d.op("SetUpdateAchievement", &Achievement::SetUpdateAchievement);
}
CASEROLL_COMPONENT(Achievement);

namespace {

// The counter belongs to a position in the list, not to a name: inserting or reordering records
// would attach stored progress to different achievements.
int32_t counter(const SettingsStore& s, size_t i) {
    return s.getInt(numberedKey("achievement", static_cast<int32_t>(i)));
}

std::string progress(int32_t c, int32_t t) { return std::to_string(c) + " / " + std::to_string(t); }

} // namespace

// Each view is optional, and one that is not set is skipped.
void Achievement::showRecord(const achiev& r) {
    if (achievementName) achievementName->text = r.achievName;
    if (achievementDescription) achievementDescription->text = r.achievDescription;
    if (achievementImage) achievementImage->sprite = r.achievImage;
}

void Achievement::start() {
    SettingsStore& s = engine().settings();
    for (size_t i = 0; i < achievement.size(); ++i) {
        std::string key = numberedKey("achievement", static_cast<int32_t>(i));
        // Only a missing key is written, so progress from earlier runs is kept.
        if (!s.hasKey(key)) s.setInt(key, 0);
    }
    Engine& e = engine();
    for (size_t i = 0; i < achievement.size(); ++i) {
        const achiev& r = achievement[i];
        int32_t c = counter(s, i), t = r.forCompleteCount;
        showRecord(r);
        // A counter of 3 with a target of 10 shows "3 / 10" and a bar at 0.3; at 10 or more the
        // text is emptied and the bar is full. A target of 0 is done as soon as the counter is 0,
        // so the division below is not reached for it.
        bool done = c >= t;
        if (achievementCompleted) achievementCompleted->setEnabled(done);
        if (progressText) progressText->text = done ? "" : progress(c, t);
        if (achievementProgress)
            achievementProgress->fillAmount = done ? 1.f : static_cast<float>(c) / static_cast<float>(t);
        if (!achievementTemplate || !achievementContent) continue;
        // The copy takes what the views hold at this moment, so it must come after they are filled
        // and before the next record overwrites them.
        Object* row = e.instantiate(*achievementTemplate.get(), {0, 0}, achievementContent.get());
        row->rect.scale = {1, 1};
    }
}

void Achievement::SetUpdateAchievement() {
    const SettingsStore& s = engine().settings();
    for (size_t i = 0; i < achievement.size(); ++i) {
        const achiev& r = achievement[i];
        int32_t c = counter(s, i), t = r.forCompleteCount;
        showRecord(r);
        if (achievementCompleted) achievementCompleted->setEnabled(c >= t);
        // Unlike in start(), the count stays visible on a finished record, for example "10 / 10".
        if (progressText) progressText->text = progress(c, t);
        // A target of 0 gives an empty bar here, where start() shows a full one; the test also
        // avoids dividing by zero.
        if (achievementProgress)
            achievementProgress->fillAmount = t == 0 ? 0.f : static_cast<float>(c) / static_cast<float>(t);
    }
}

} // namespace cr
