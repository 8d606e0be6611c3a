#pragma once
#include "platform/core/Component.h"
#include "platform/reflect/TypeInfo.h"

namespace cr {

// A viewport onto a larger `content` child: drag or wheel to move it, with a little glide
// after a drag. It clips what it shows and what the pointer can reach to its own rectangle.
class ScrollView : public Component {
public:
    static constexpr const char* typeName = "ScrollView";
    static void describe(Describe<ScrollView>& d);

    Ref<Object> content;
    bool vertical = true;
    bool horizontal = false;
    float wheelStep = 120;

    void update() override;
    bool clipsChildren() const override { return true; }
    void dragBy(Vec2 delta);
    void endDrag();
    void scrollWheel(float steps);

private:
    void clampContent();
    Vec2 velocity;
    Vec2 lastDelta;
    bool dragging = false;
};

} // namespace cr
