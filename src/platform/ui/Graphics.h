#pragma once
// Pictures and text labels.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/render/Painter.h"

namespace cr {

// Fills its rectangle with a picture tinted by `color`, or with `color` alone when it has no
// picture (rounded by `cornerRadius`). A filled image shows only the left `fillAmount` of it.
class Image : public Component {
public:
    static constexpr const char* typeName = "Image";
    static void describe(Describe<Image>& d);

    Sprite sprite;
    Color color;
    float cornerRadius = 0;
    bool filled = false;
    float fillAmount = 1;
    bool preserveAspect = false;
    bool raycastTarget = true; // takes the pointer

    // Multiplies `color`: set by the button that shows its state on this image.
    Color tint;

    void draw(Painter& p, const RectF& rect) const override;
    bool takesPointer() const override { return raycastTarget; }
};

// A text label: UTF-8, wrapped to its rectangle. bestFit shrinks the size until it fits.
class Text : public Component {
public:
    static constexpr const char* typeName = "Text";
    static void describe(Describe<Text>& d);

    std::string text;
    int32_t fontSize = 36;
    Color color;
    TextAnchor alignment = TextAnchor::Center;
    bool bold = false;
    bool wrap = true;
    bool bestFit = false;
    bool raycastTarget = false;

    void draw(Painter& p, const RectF& rect) const override;
    bool takesPointer() const override { return raycastTarget; }
};

// Marks a root whose subtree is drawn as one layer; higher orders are drawn later (on top).
class Canvas : public Component {
public:
    static constexpr const char* typeName = "Canvas";
    static void describe(Describe<Canvas>& d);

    int32_t sortOrder = 0;
};

} // namespace cr
