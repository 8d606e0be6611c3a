#pragma once
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/reflect/TypeInfo.h"

namespace cr {

class CasesSort;

// The inventory grid: slots sized by how many entries were ever kept, one item view per
// unsold entry, identical weapons stacked in one slot.
//
// Rearranging: the panel's "Arrange" toggle switches `arranging` on. While it is on, the
// item view under the pointer is the selected one, so a press on it starts the slot drag
// instead of opening the sell panel (the drag switches the views' hit shapes off, so the
// release never lands on the pressed view as a click).
class Inventory : public Component {
public:
    static constexpr const char* typeName = "Inventory";
    static void describe(Describe<Inventory>& d);

    Ref<Object> selectedItem;
    Ref<Object> selectedSlot;
    Ref<Object> originalSlot;
    Ref<Object> canvas;
    bool canGrab = false;
    int32_t inventorySlotCount = 40;
    Ref<Object> inventorySlots;
    Ref<Object> slotTemplate;
    Ref<Object> itemTemplate;
    int32_t caseId = 0;
    int32_t levelId = 0;
    int32_t weaponId = 0;
    std::vector<Ref<Object>> slots;
    Ref<CasesSort> casesSort;
    std::vector<std::string> idInventory; // the stored entries read at start-up, in entry order
    bool arranging = false;

    void start() override;
    void update() override; // the slot drag
    void ReloadItems();
    void SetItem(const std::string& id, int32_t nn);
    void SortItems(int32_t itemLevel);
    void SelectedItemGrabbed(bool i);
    void ToggleArrange();

    static int32_t slotCountFor(int32_t invCount);
};

// One inventory slot: tells the grid when the pointer is over it.
class Slot : public Component {
public:
    static constexpr const char* typeName = "Slot";
    static void describe(Describe<Slot>&) {}

    Ref<Inventory> inventoryController;

    void start() override;
    void onPointerEnter() override;
    void onPointerExit() override;
};

// One owned weapon in a slot; pressing it offers it for sale.
class Item : public Component {
public:
    static constexpr const char* typeName = "Item";
    static void describe(Describe<Item>& d);

    Ref<CasesSort> caseSort;
    int32_t _id = 0;
    int32_t _lvl = 0;
    int32_t _case = 0;
    int32_t _number = 0;

    void start() override;
    void update() override;
    void OnClick();
    void onPointerEnter() override;
    void onPointerExit() override;
};

} // namespace cr
