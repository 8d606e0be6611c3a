/*
 * Shows and flips a stored switch without keeping a copy of its value: the display is redrawn from
 * the store every frame, so a change made elsewhere appears too.
 */
#include "menus/SettingToggle.h"

#include "localisation/LanguageManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/storage/SettingsStore.h"

namespace cr {

void SettingToggle::describe(Describe<SettingToggle>& d) {
    d.field("key", &SettingToggle::key);
    d.field("knobOn", &SettingToggle::knobOn);
    d.field("knobOff", &SettingToggle::knobOff);
    d.field("state", &SettingToggle::state);
    d.op("Flip", &SettingToggle::Flip);
}
CASEROLL_COMPONENT(SettingToggle);

bool SettingToggle::on() const { return engine().settings().getInt(key) == 1; }

void SettingToggle::Flip() {
    // A stored 1 becomes 0; any other value, such as 7, counts as off and becomes 1.
    engine().settings().setInt(key, on() ? 0 : 1);
    show();
}

void SettingToggle::show() {
    const bool isOn = on();
    if (knobOn) knobOn->setActive(isOn);
    if (knobOff) knobOff->setActive(!isOn);
    if (state) state->text = LanguageManager::getLanguageText(engine(), isOn ? "ON" : "OFF");
}

} // namespace cr
