#pragma once
#include "platform/core/Component.h"
#include "platform/reflect/TypeInfo.h"

namespace cr {

// Translates its own branch each time it is enabled: for a panel that is shown again after
// code has put new texts on it.
class TranslateObject_enable : public Component {
public:
    static constexpr const char* typeName = "TranslateObject_enable";
    static void describe(Describe<TranslateObject_enable>&) {}

    void onEnable() override { changetext(); }
    void changetext();
};

} // namespace cr
