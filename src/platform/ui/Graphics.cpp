#include "platform/ui/Graphics.h"

namespace cr {

void Image::describe(Describe<Image>& d) {
    d.field("sprite", &Image::sprite);
    d.field("color", &Image::color);
    d.field("cornerRadius", &Image::cornerRadius);
    d.field("filled", &Image::filled);
    d.field("fillAmount", &Image::fillAmount);
    d.field("preserveAspect", &Image::preserveAspect);
    d.field("raycastTarget", &Image::raycastTarget);
}
CASEROLL_COMPONENT(Image);

void Text::describe(Describe<Text>& d) {
    d.field("text", &Text::text);
    d.field("fontSize", &Text::fontSize);
    d.field("color", &Text::color);
    d.field("alignment", &Text::alignment);
    d.field("bold", &Text::bold);
    d.field("wrap", &Text::wrap);
    d.field("bestFit", &Text::bestFit);
    d.field("raycastTarget", &Text::raycastTarget);
}
CASEROLL_COMPONENT(Text);

void Canvas::describe(Describe<Canvas>& d) { d.field("sortOrder", &Canvas::sortOrder); }
CASEROLL_COMPONENT(Canvas);

} // namespace cr
