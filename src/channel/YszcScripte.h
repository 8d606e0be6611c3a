#pragma once
#include "platform/core/Component.h"
#include "platform/reflect/TypeInfo.h"

namespace cr {

// The privacy-policy button of the domestic build.
class YszcScripte : public Component {
public:
    static constexpr const char* typeName = "YszcScripte";
    static void describe(Describe<YszcScripte>& d);

    void start() override;

    void clickMore();
};

} // namespace cr
