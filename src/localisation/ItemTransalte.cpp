/*
 * Replaces an object's text and picture with its own stored ones at start, but only when the shown
 * language differs from the one the scenes are written in.
 */
#include "localisation/ItemTransalte.h"

#include "localisation/LanguageManager.h"
#include "platform/ui/Graphics.h"

namespace cr {

void ItemTransalte::describe(Describe<ItemTransalte>& d) {
    d.field("transstr", &ItemTransalte::transstr);
    d.field("trancsprite", &ItemTransalte::trancsprite);
}
CASEROLL_COMPONENT(ItemTransalte);

void ItemTransalte::start() {
    Engine& e = engine();
    LanguageManager* m = LanguageManager::shared(e)._instance.get();
    // Without a manager the scenes count as English, the same as when isChinese is off.
    const int32_t source = m && m->isChinese ? 1 : 2;
    if (LanguageManager::getLanguageType(e) == source) return;
    if (Text* label = object().getComponent<Text>()) {
        if (m && !m->font.empty() && label->font != m->font) label->font = m->font;
        // Set even when no font was given; the label then keeps its own.
        label->text = transstr;
    }
    if (Image* img = object().getComponent<Image>(); img && trancsprite) img->sprite = trancsprite;
    // A sprite here is a whole picture, which is what a raw image shows.
    if (RawImage* raw = object().getComponent<RawImage>(); raw && trancsprite) raw->texture = trancsprite;
    e.markLayoutDirty();
}

} // namespace cr
