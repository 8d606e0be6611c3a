#include "game/Inventory.h"

#include "channel/DelayedInterstitial.h"
#include "game/CasesSort.h"
#include "game/SavedState.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/storage/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphics.h"

namespace cr {

void Inventory::describe(Describe<Inventory>& d) {
    d.field("canvas", &Inventory::canvas);
    d.required("inventorySlots", &Inventory::inventorySlots);
    d.required("slotTemplate", &Inventory::slotTemplate);
    d.required("itemTemplate", &Inventory::itemTemplate);
    d.field("casesSort", &Inventory::casesSort);
    d.op("SortItems", &Inventory::SortItems);
    d.op("ToggleArrange", &Inventory::ToggleArrange);
}
CASEROLL_COMPONENT(Inventory);
CASEROLL_COMPONENT(Slot);

void Item::describe(Describe<Item>& d) {
    d.field("_id", &Item::_id);
    d.field("_lvl", &Item::_lvl);
    d.field("_case", &Item::_case);
    d.field("_number", &Item::_number);
    d.op("OnClick", &Item::OnClick);
}
CASEROLL_COMPONENT(Item);

int32_t Inventory::slotCountFor(int32_t invCount) {
    if (invCount <= 49) return 80;
    if (invCount <= 149) return 100;
    if (invCount <= 349) return 300;
    return 500;
}

void Inventory::start() {
    inventorySlotCount = slotCountFor(inventoryCount(engine().settings(), inventoryEntries(engine().settings())));
    Engine& e = engine();
    if (slotTemplate && inventorySlots)
        for (int32_t i = 0; i < inventorySlotCount; ++i) {
            Object* slot = e.instantiate(*slotTemplate, {0, 0}, inventorySlots.get());
            slot->rect.scale = {1, 1};
            slots.emplace_back(slot);
        }
    ReloadItems();
}

// Absent entries would read as the empty text, which places nothing: only the stored ones
// are visited, so the walk is as long as the entries, not as the count.
void Inventory::ReloadItems() {
    const SettingsStore& s = engine().settings();
    const std::vector<int32_t> entries = inventoryEntries(s);
    const int32_t count = inventoryCount(s, entries);
    for (int32_t n : entries) {
        if (n >= count) break;
        std::string id = s.getString(numberedKey("InvId", n));
        idInventory.push_back(id);
        SetItem(id, n);
    }
}

void Inventory::SetItem(const std::string& id, int32_t nn) {
    if (id == soldMarker) return;
    auto parsed = parseItemId(id);
    if (!parsed || !itemTemplate) return; // an entry the game never writes: skipped
    caseId = parsed->caseIndex;
    levelId = parsed->level;
    weaponId = parsed->weapon;
    if (auto* item = itemTemplate->getComponent<Item>()) {
        item->_id = weaponId;
        item->_lvl = levelId;
        item->_case = caseId;
        item->_number = nn;
    }
    if (levelId >= 0 && levelId <= 4 && casesSort)
        if (const auto* w = casesSort->weapon(caseId, levelId, weaponId))
            if (auto* img = itemTemplate->getComponent<Image>()) img->sprite = w->itemSprite;

    // The copy waits beside the template, out of sight, until a slot takes it.
    Engine& e = engine();
    Object* view = e.instantiate(*itemTemplate, {0, 0}, itemTemplate->parent());

    // Every slot is visited, from the last to the first; the last one that fits wins: the
    // lowest-numbered slot that is empty or whose first view holds the same weapon. Only
    // that final placement is carried out.
    Object* target = nullptr;
    for (size_t k = slots.size(); k-- > 0;) {
        Object* slot = slots[k].get();
        if (!slot) continue;
        if (slot->childCount() == 0 || slot->child(0)->name == id) target = slot;
    }
    if (!target) return; // every slot holds another weapon: the entry stays stored, unseen
    view->setParent(target, true);
    view->name = id;
    if (view->childCount() > 0)
        if (auto* label = view->child(0)->getComponent<Text>()) label->text = std::to_string(target->childCount());
    view->rect.scale = {1, 1};
}

void Inventory::SortItems(int32_t itemLevel) {
    canGrab = false;
    for (auto& r : slots) {
        Object* slot = r.get();
        if (!slot) continue;
        if (itemLevel == -1) {
            slot->setActive(true);
        } else if (slot->childCount() > 0) {
            auto* item = slot->child(0)->getComponent<Item>();
            slot->setActive(item && item->_lvl == itemLevel);
        }
    }
}

void Inventory::SelectedItemGrabbed(bool on) {
    for (Object* o : engine().findWithTag("Item"))
        if (auto* img = o->getComponent<Image>()) img->raycastTarget = on;
}

void Inventory::ToggleArrange() {
    arranging = !arranging;
    if (!arranging && !canGrab) selectedItem = nullptr;
}

void Inventory::update() {
    Input& in = engine().input();
    Object* item = selectedItem.get();
    if (in.pointerDown && item) {
        canGrab = true;
        SelectedItemGrabbed(false);
        originalSlot = item->parent();
        item->setParent(canvas.get(), true);
    }
    if (in.pointerHeld && item && canGrab) {
        item->setWorldPosition(in.pointer);
        return;
    }
    if (in.pointerUp && item) {
        Object* target = selectedSlot.get();
        Object* home = originalSlot.get();
        if (target) {
            if (target->childCount() > 0 && home) {
                target->child(0)->setParent(home, true);
                home->child(0)->rect.position = {0, 0};
            }
            item->setParent(target, true);
        } else if (home) {
            // Dropped outside the grid: back where it came from, even into a stack, so no
            // weapon is left floating over the screen.
            item->setParent(home, true);
        }
        canGrab = false;
        item->rect.position = {0, 0};
        SelectedItemGrabbed(true);
        selectedItem = nullptr;
    }
}

void Slot::start() {
    if (Object* c = engine().findByName("Canvas")) inventoryController = c->getComponent<Inventory>();
}

void Slot::onPointerEnter() {
    if (inventoryController) inventoryController->selectedSlot = &object();
}

void Slot::onPointerExit() {
    if (inventoryController) inventoryController->selectedSlot = nullptr;
}

void Item::start() {
    // Placed relative to the view: as a screen position it would put every view's count
    // on one spot of the screen, away from the grid.
    if (object().childCount() > 0) object().child(0)->rect.position = {3, -52.6f};
    if (Object* c = engine().findByName("Canvas")) caseSort = c->getComponent<CasesSort>();
    if (object().name == soldMarker) {
        engine().destroy(object());
        return;
    }
    auto* button = object().getComponent<Button>();
    if (!button) button = object().addComponent<Button>();
    button->addListener(*this, [this] { OnClick(); });
}

void Item::update() {
    if (object().rect.scale.y == 0) object().rect.scale = {1, 1};
}

void Item::OnClick() {
    delayedInterstitial(engine(), 0.8f);
    if (caseSort) caseSort->SellItem(_case, _lvl, _id, _number);
}

void Item::onPointerEnter() {
    Object* c = engine().findByName("Canvas");
    auto* inv = c ? c->getComponent<Inventory>() : nullptr;
    if (inv && inv->arranging && !inv->canGrab) inv->selectedItem = &object();
}

void Item::onPointerExit() {
    Object* c = engine().findByName("Canvas");
    auto* inv = c ? c->getComponent<Inventory>() : nullptr;
    if (inv && !inv->canGrab && inv->selectedItem.get() == &object()) inv->selectedItem = nullptr;
}

} // namespace cr
