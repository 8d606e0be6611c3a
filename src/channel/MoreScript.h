#pragma once
#include "platform/core/Component.h"
#include "platform/reflect/TypeInfo.h"

namespace cr {

// The more-games button: only in a domestic build whose ad manager has more games on and is
// not the application variant.
class MoreScript : public Component {
public:
    static constexpr const char* typeName = "MoreScript";
    static void describe(Describe<MoreScript>& d);

    void start() override;

    void clickMore();
};

} // namespace cr
