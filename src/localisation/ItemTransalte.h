#pragma once
#include <string>

#include "platform/core/Component.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/resources/Asset.h"

namespace cr {

// The other language's text and picture of one object, set in the scene, used in place of a
// table lookup when the shown language differs from the scenes' one.
class ItemTransalte : public Component {
public:
    static constexpr const char* typeName = "ItemTransalte";
    static void describe(Describe<ItemTransalte>& d);

    std::string transstr;
    Sprite trancsprite;

    void start() override;
};

} // namespace cr
