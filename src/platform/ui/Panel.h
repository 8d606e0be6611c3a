#pragma once
#include "platform/core/Component.h"
#include "platform/reflect/TypeInfo.h"

namespace cr {

// Lets the scene's own buttons show or hide an object (close buttons, dialogs).
class Panel : public Component {
public:
    static constexpr const char* typeName = "Panel";
    static void describe(Describe<Panel>& d);

    bool closesOnBack = false; // the back key hides it while it shows (see PointerSystem)

    void show();
    void hide();
};

// Clips what its subtree draws, and what the pointer reaches, to its own rectangle.
class Mask : public Component {
public:
    static constexpr const char* typeName = "Mask";
    static void describe(Describe<Mask>&) {}
    bool clipsChildren() const override { return true; }
};

} // namespace cr
