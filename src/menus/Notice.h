#pragma once
#include <string>

#include "platform/core/Component.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/ui/Graphics.h"

namespace cr {

// A short line at the top of the screen that confirms an action ("Key added to ..."). It
// outlives the scene reload that most actions end with: the message is kept process-wide
// and every notice bar shows it until its time is up.
class Notice : public Component {
public:
    static constexpr const char* typeName = "Notice";
    static void describe(Describe<Notice>& d);

    Ref<Text> label;

    static constexpr double seconds = 2.5;
    static void post(std::string text);

    void start() override;
    void update() override;

    static std::string message;
    static double until; // game time, unscaled
};

} // namespace cr
