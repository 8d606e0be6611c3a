#pragma once
#include "platform/core/Component.h"
#include "platform/reflect/TypeInfo.h"

namespace cr {

// On an object that exists only for adverts: hides it shortly after each enable when adverts
// are off (ad mode 0, or no ad manager to show any).
class ADGGType : public Component {
public:
    static constexpr const char* typeName = "ADGGType";
    static void describe(Describe<ADGGType>& d);

    void onEnable() override;
    void hideWhenOff();
};

} // namespace cr
