#pragma once
#include <string>

#include "platform/core/Component.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/ui/Graphics.h"

namespace cr {

// An on/off switch for a stored int setting (1 on, anything else off): `Flip` turns it over,
// and the switch shows whatever is stored, a cleared save included.
class SettingToggle : public Component {
public:
    static constexpr const char* typeName = "SettingToggle";
    static void describe(Describe<SettingToggle>& d);

    std::string key;
    Ref<Object> knobOn;  // shown while on
    Ref<Object> knobOff; // shown while off
    Ref<Text> state;     // "ON" or "OFF"

    void start() override { show(); }
    void update() override { show(); }
    void Flip();

private:
    bool on() const;
    void show();
};

} // namespace cr
