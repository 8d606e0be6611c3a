#pragma once
#include "platform/core/Engine.h"
#include "platform/reflect/TypeInfo.h"

namespace cr {

// The language manager: one per run, on a scene object that survives scene loads; a copy
// that comes with a later scene removes itself. For now it holds the switch that lets the
// text extraction tool write its file.
class LanguageManager : public Component {
public:
    static constexpr const char* typeName = "LanguageManager";
    static void describe(Describe<LanguageManager>& d);

    bool printTextArrr = false;

    // One per run, kept by the engine.
    struct Shared {
        Ref<LanguageManager> _instance;
    };
    static Shared& shared(Engine& e) { return e.shared<Shared>(); }

    void awake() override;
};

} // namespace cr
