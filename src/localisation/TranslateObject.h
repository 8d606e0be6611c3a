#pragma once
#include "platform/core/Component.h"
#include "platform/reflect/TypeInfo.h"

namespace cr {

// Translates its own branch once, when it first runs.
class TranslateObject : public Component {
public:
    static constexpr const char* typeName = "TranslateObject";
    static void describe(Describe<TranslateObject>&) {}

    void start() override;
};

} // namespace cr
