#pragma once
#include <string>

#include "platform/core/Engine.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/ui/Graphics.h"

namespace cr {

// A short line at the top of the screen that confirms an action ("Key added to ..."). It
// outlives the scene reload that most actions end with: the message is kept by the engine
// and every notice bar shows it until its time is up.
class Notice : public Component {
public:
    static constexpr const char* typeName = "Notice";
    static void describe(Describe<Notice>& d);

    Ref<Text> label;

    static constexpr double seconds = 2.5;
    static void post(Engine& e, std::string text);

    void start() override;
    void update() override;

    struct Shared {
        std::string message;
        double until = 0; // game time, unscaled
    };
    static Shared& shared(Engine& e) { return e.shared<Shared>(); }
};

} // namespace cr
