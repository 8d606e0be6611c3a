#pragma once
#include "platform/core/Engine.h"
#include "platform/reflect/TypeInfo.h"

namespace cr {

// Shown in the domestic build only, and with it, once per run, a loading overlay.
class guoneishow : public Component {
public:
    static constexpr const char* typeName = "guoneishow";
    static void describe(Describe<guoneishow>& d);

    Ref<Object> loading;

    // One per run, kept by the engine.
    struct Shared {
        bool hasshow = false; // the overlay has been shown in this run
    };
    static Shared& shared(Engine& e) { return e.shared<Shared>(); }

    void start() override;
};

} // namespace cr
