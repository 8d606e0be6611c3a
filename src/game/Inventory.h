#pragma once
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "game/Condition.h"
#include "game/SavedState.h"
#include "platform/core/Component.h"
#include "platform/reflect/TypeInfo.h"

namespace cr {

enum class JournalFate;

class CasesSort;
class SettingsStore;
class Image;
class Item;
class ScrollView;
class Text;

// The inventory grid: slots sized by how many entries were ever kept, identical weapons
// stacked in one slot with a count.
//
// A stack is one item view standing for all its entries: it shows what the top view of a
// pile of identical views would (the last entry's number, its count label, its picture) and
// remembers the entries under it. Placement uses an index from item id to its slot and the
// first free slot, which gives the same slots as trying every slot.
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
    Ref<Text> totalValue;  // what the unsold weapons would sell for together
    Ref<Object> noneShown; // says that the filter shows no weapon
    Ref<Text> orderLabel;  // names the order the views are placed in
    // Selling many at once: every unsold weapon of the filter's rarity, or of the stack on
    // the sell panel, after one confirm that says how many there are and what they pay.
    Ref<Object> sellAllRarity; // shown while a rarity filter shows a weapon
    Ref<Object> sellAllStack;  // on the sell panel, shown for a stack of more than one
    Ref<Text> sellAllStackLabel;
    Ref<Object> bulkPanel; // the confirm
    Ref<Text> bulkWhat;    // the rarity, or the stack's weapon and condition
    Ref<Text> bulkCount;
    Ref<Text> bulkTotal;

    // Orders of the placed views. Kept is the order the grid fills in (by each weapon's first
    // entry); the others put the dearest, the rarest or the latest kept first; Arranged puts
    // each view where the player's last drag left it. Only the views move: the stored
    // entries keep their numbers.
    enum Order : int32_t { Kept, Price, Rarity, Newest, Arranged, OrderCount };
    static constexpr const char* orderNames[OrderCount] = {"Sort: as kept", "Sort: price", "Sort: rarity",
                                                           "Sort: newest", "Sort: arranged"};
    static constexpr const char* orderKey = "InvOrder";
    // The arrangement: the entry numbers of each slot, slots parted by ";" and entries by ","
    // ("0,2;;5"), trailing empty slots left out. A drag writes it; another order leaves it
    // stored. Entries it does not name (new drops) take the first free slots; sold ones are
    // passed over.
    static constexpr const char* arrangedKey = "InvArranged";
    static std::vector<std::vector<int32_t>> parseArrangement(const std::string& text);
    int32_t order = Kept;
    int32_t shownLevel = -1; // the filter's level, -1 for all
    // The grid's scroll axes while a weapon is held: the grid stands still under the drag,
    // so the weapon lands in the slot under the pointer.
    std::optional<std::pair<bool, bool>> heldScrollAxes;

    void start() override;
    void update() override; // the slot drag; a grid out of sight is built in the first update after the first frame
    void ReloadItems();
    // The parts of the item template that placing an entry fills; none without a template.
    struct TemplateParts {
        Item* fields = nullptr;
        Image* picture = nullptr;
        Text* price = nullptr;     // the label of its "Price" child
        Text* name = nullptr;      // the label of its "Name" child
        Text* condition = nullptr; // the label of its "Condition" child
    };
    TemplateParts templateParts() const;
    // Places one stored entry (a new view, or one more on its stack; ReloadItems labels the
    // stacks' counts once every entry is placed) and returns its weapon's
    // price, none for an entry the catalogue does not have.
    std::optional<float> SetItem(const std::string& id, int32_t nn, const DropIdentity& identity,
                                 const TemplateParts& parts);
    void SortItems(int32_t itemLevel);
    void SelectedItemGrabbed(bool i);
    void ToggleArrange();
    void SortBy(int32_t newOrder);
    void NextOrder(); // the next order; "arranged" only once there is an arrangement

    // Unsold entries with a catalogue weapon, in entry order, and the sum of their own prices.
    struct BulkSale {
        std::vector<int32_t> entries;
        double total = 0;
    };
    // What entries stack by: the same id text in the same condition and variant. The id is
    // its number in a table of the ids met (`StackKeys`), so a key is three numbers to hash.
    struct StackKey {
        uint32_t id = 0;
        int32_t condition = 0;
        bool tallied = false;
        friend bool operator==(const StackKey&, const StackKey&) = default;
    };
    struct StackKeyHash {
        size_t operator()(const StackKey& k) const;
    };
    // The ids met, numbered in the order met and each parsed once.
    class StackKeys {
    public:
        StackKey of(const Grading& g, const std::string& id, const DropIdentity& identity);
        // The parsed form of the id numbered `id`; none for a text that is no item id.
        const std::optional<ItemId>& parsed(uint32_t id) const { return parsedIds[id]; }
        size_t size() const { return texts.size(); }
        void clear();

    private:
        uint32_t number(const std::string& id);
        // An open table of the numbers, each plus one (0 marks a free place), never more than half
        // full: a reload looks up every entry's id here, so a look-up is one hash of a few words.
        std::vector<uint32_t> places;
        std::vector<std::string> texts; // by number
        std::vector<std::optional<ItemId>> parsedIds;
    };
    using Wanted = std::function<bool(const StackKey& key, const ItemId& id)>;
    // `keys` numbers the ids of the keys `wanted` is shown.
    static BulkSale chooseSale(const SettingsStore& s, const CasesSort& catalogue, StackKeys& keys,
                               const Wanted& wanted);
    static BulkSale saleOfRarity(const SettingsStore& s, const CasesSort& catalogue, int32_t level);
    // The entries that stack with stored entry `entry`, it included.
    static BulkSale saleOfStack(const SettingsStore& s, const CasesSort& catalogue, int32_t entry);
    // One entry given up: the sold marker in it, its identity gone, its journal row's fate
    // `fate` (sold, or traded for a contract's signing).
    static void retireEntry(SettingsStore& s, int32_t entry, JournalFate fate);
    // One entry sold as the sell panel's confirm sells it: retired, its price on the balance.
    static void sellEntry(SettingsStore& s, int32_t entry, float price);
    static constexpr const char* sellAllCountText = "SELL ALL {0}";
    static constexpr const char* bulkCountText = "Weapons: {0}";
    void SellAllShown();   // opens the confirm for the filter's rarity
    void SellAllStacked(); // opens the confirm for the stack on the sell panel
    void ConfirmSellAll();
    void CancelSellAll();
    // Shows the sell panel's "sell all" for the stack of entry `entry` when it holds more than one.
    void offerStack(int32_t entry);

    static int32_t slotCountFor(int32_t invCount);
    // Whether the grid built from the stored entries has a slot for stored entry `entry`: each
    // stack takes one, in the order of its first entry, until the slots run out.
    static bool hasRoomFor(const Grading& g, const SettingsStore& s, int32_t entry);
    // A view is narrow: a name longer than shortNameLength shows its finish alone (the part
    // after " | "), the picture showing the model.
    static constexpr size_t shortNameLength = 16;
    static std::string shortName(const std::string& name);

private:
    // The case screen's grading.
    const Grading& grading() const;
    ScrollView* gridScroll() const;
    // The order label in the shown language.
    void showOrder(int32_t shown);
    void holdGrid(bool held);
    void storeArrangement();
    void arrange();
    void offerSale(BulkSale sale, const std::string& what);
    BulkSale offered; // what the open confirm sells

    // Lays a stack out as one view per entry, the form the slot drag moves views in;
    // returns the top one.
    Object* unstack(Object& view);
    // The slots and the views of every stored entry.
    void build();
    // The frame whose end the grid out of sight waits for, until it is built.
    std::optional<long> buildAfter;

    // Each placed stack (how many entries it holds, the parts of its view that a repeat
    // changes) and the lowest slot that may still be empty: valid while the grid fills from
    // its empty start, which is the only time anything is placed.
    struct Stack {
        StackKey key;
        uint32_t sameId; // the stack placed before it with the same id, plus one; 0 for none
        int32_t count;
        Ref<Item> item;
        Ref<Image> picture;
        Ref<Text> label;
        Ref<Text> condition; // shows the top entry's wear
        DropIdentity top;    // the identity of the entry it gained last
    };
    StackKeys stackKeys;
    std::vector<Stack> stacks;
    // By id number: the last stack placed with that id, plus one; 0 for none. An id stacks in a
    // few conditions and variants at most, so its chain is short.
    std::vector<uint32_t> lastStackOf;
    size_t firstFree = 0;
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
    // Entry numbers of the identical weapons this view stands on, oldest first; their count
    // labels read 1, 2, ... and this view's one more.
    std::vector<int32_t> stackedEntries;

    void start() override;
    void update() override;
    void OnClick();
    void onPointerEnter() override;
    void onPointerExit() override;
};

} // namespace cr
