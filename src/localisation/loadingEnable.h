#pragma once
#include "platform/core/Component.h"
#include "platform/reflect/TypeInfo.h"

namespace cr {

// Hides its object (a loading overlay) 2 s after it first runs.
class loadingEnable : public Component {
public:
    static constexpr const char* typeName = "loadingEnable";
    static void describe(Describe<loadingEnable>& d);

    void start() override;
    void dispear();
};

} // namespace cr
