#include "game/Inventory.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <tuple>
#include <unordered_set>

#include "channel/DelayedInterstitial.h"
#include "game/CasesSort.h"
#include "game/Journal.h"
#include "game/Rarity.h"
#include "game/SavedState.h"
#include "localisation/LanguageManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/input/Input.h"
#include "platform/scene/SceneManager.h"
#include "platform/storage/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/ScrollView.h"

namespace cr {

void Inventory::describe(Describe<Inventory>& d) {
    d.field("canvas", &Inventory::canvas);
    d.required("inventorySlots", &Inventory::inventorySlots);
    d.required("slotTemplate", &Inventory::slotTemplate);
    d.required("itemTemplate", &Inventory::itemTemplate);
    d.field("casesSort", &Inventory::casesSort);
    d.field("totalValue", &Inventory::totalValue);
    d.field("noneShown", &Inventory::noneShown);
    d.field("orderLabel", &Inventory::orderLabel);
    d.field("sellAllRarity", &Inventory::sellAllRarity);
    d.field("sellAllStack", &Inventory::sellAllStack);
    d.field("sellAllStackLabel", &Inventory::sellAllStackLabel);
    d.field("bulkPanel", &Inventory::bulkPanel);
    d.field("bulkWhat", &Inventory::bulkWhat);
    d.field("bulkCount", &Inventory::bulkCount);
    d.field("bulkTotal", &Inventory::bulkTotal);
    d.op("SortItems", &Inventory::SortItems);
    d.op("ToggleArrange", &Inventory::ToggleArrange);
    d.op("SortBy", &Inventory::SortBy);
    d.op("NextOrder", &Inventory::NextOrder);
    d.op("SellAllShown", &Inventory::SellAllShown);
    d.op("SellAllStacked", &Inventory::SellAllStacked);
    d.op("ConfirmSellAll", &Inventory::ConfirmSellAll);
    d.op("CancelSellAll", &Inventory::CancelSellAll);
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

const Grading& Inventory::grading() const {
    // Without the case screen nothing is priced or named, and entries stack by weapon and variant.
    static const Grading none;
    return casesSort ? casesSort->grading : none;
}

size_t Inventory::StackKeyHash::operator()(const StackKey& k) const {
    return (size_t{k.id} << 32) ^ (static_cast<size_t>(static_cast<uint32_t>(k.condition)) << 1) ^ size_t { k.tallied };
}

namespace {

uint64_t folded(uint64_t h, uint64_t word) {
    h = (h ^ word) * 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 31);
}

// Ids are short: eight bytes at a time, each folded in with a multiply, the last few a byte at a
// time (a copy of a varying length would be a call).
size_t textHash(const std::string& text) {
    uint64_t h = text.size() * 0x9E3779B97F4A7C15ull;
    size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) {
        uint64_t word = 0;
        std::memcpy(&word, text.data() + at, 8);
        h = folded(h, word);
    }
    uint64_t tail = 0;
    for (size_t i = at; i < text.size(); ++i) tail |= uint64_t{static_cast<unsigned char>(text[i])} << (8 * (i - at));
    return static_cast<size_t>(folded(h, tail));
}

} // namespace

uint32_t Inventory::StackKeys::number(const std::string& id) {
    if (2 * (texts.size() + 1) > places.size()) {
        places.assign(std::max<size_t>(64, 2 * places.size()), 0);
        for (size_t n = 0; n < texts.size(); ++n) {
            size_t at = textHash(texts[n]) & (places.size() - 1);
            while (places[at] != 0) at = (at + 1) & (places.size() - 1);
            places[at] = static_cast<uint32_t>(n + 1);
        }
    }
    for (size_t at = textHash(id) & (places.size() - 1);; at = (at + 1) & (places.size() - 1)) {
        const uint32_t held = places[at];
        if (held == 0) {
            texts.push_back(id);
            parsedIds.push_back(parseItemId(id));
            places[at] = static_cast<uint32_t>(texts.size());
            return static_cast<uint32_t>(texts.size()) - 1;
        }
        if (texts[held - 1] == id) return held - 1;
    }
}

Inventory::StackKey Inventory::StackKeys::of(const Grading& g, const std::string& id, const DropIdentity& identity) {
    return {number(id), identity.condition(g), identity.tallied};
}

void Inventory::StackKeys::clear() {
    places.clear();
    texts.clear();
    parsedIds.clear();
}

bool Inventory::hasRoomFor(const Grading& g, const SettingsStore& s, int32_t entry) {
    const int32_t count = inventoryCount(s);
    const auto slotCount = static_cast<size_t>(slotCountFor(count));
    StackKeys keys;
    const StackKey wanted = keys.of(g, s.getString(numberedKey("InvId", entry)), storedIdentity(s, entry));
    const std::vector<DropIdentity> identities = storedIdentities(s, count);
    std::unordered_set<StackKey, StackKeyHash> placed;
    bool found = false;
    forEachStoredEntry(s, [&](int32_t n, const std::string& id) {
        if (found || id == soldMarker || placed.size() >= slotCount) return;
        const StackKey key = keys.of(g, id, identities[static_cast<size_t>(n)]);
        if (!keys.parsed(key.id)) return;
        placed.insert(key);
        found = key == wanted;
    });
    return found;
}

// The case screen (build index 0; the other opens on the inventory) has the grid out of sight:
// it waits for the frame after this one, so that the first frame shows without it. Nothing can
// show it before: the tab shows its panel in an update, after this one's.
void Inventory::start() {
    if (inventorySlots && SceneManager::of(engine()).activeBuildIndex() == 0) buildAfter = engine().time().frameCount;
    else
        build();
}

void Inventory::build() {
    buildAfter.reset();
    // The reload reads these three lists; made together, they take one pass over the keys.
    engine().settings().listNumbered({"InvId", wearPrefix, tallyPrefix});
    inventorySlotCount = slotCountFor(inventoryCount(engine().settings()));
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
    stacks.clear();
    stacks.reserve(slots.size());
    lastStackOf.clear();
    stackKeys.clear();
    firstFree = 0;
    // Every unsold weapon counts, those a full grid leaves unseen included.
    double value = 0;
    const TemplateParts parts = templateParts();
    const SettingsStore& s = engine().settings();
    idInventory.reserve(static_cast<size_t>(inventoryCount(s)));
    const std::vector<DropIdentity> identities = storedIdentities(s, inventoryCount(s));
    forEachStoredEntry(s, [&](int32_t n, const std::string& id) {
        idInventory.push_back(id);
        if (auto price = SetItem(id, n, identities[static_cast<size_t>(n)], parts)) value += *price;
    });
    // A stack's count and top entry are labelled once they are known, not at each entry it gains.
    for (Stack& stack : stacks) {
        if (stack.count == 1) continue;
        if (Text* label = stack.label.get()) label->text = std::to_string(stack.count);
        if (Text* shown = stack.condition.get(); shown && !shown->text.empty())
            shown->text = identityText(engine(), casesSort->grading, stack.top, true);
    }
    if (totalValue) totalValue->text = shortMoneyText(static_cast<float>(value));
    if (noneShown) noneShown->setActive(false);
    // The player's order outlives the reload that follows a sale.
    const int32_t stored = engine().settings().getInt(orderKey);
    if (stored > Kept && stored < OrderCount) SortBy(stored);
    else
        showOrder(Kept);
}

Inventory::TemplateParts Inventory::templateParts() const {
    if (!itemTemplate) return {};
    Object* priceTag = itemTemplate->find("Price");
    Object* nameTag = itemTemplate->find("Name");
    Object* conditionTag = itemTemplate->find("Condition");
    return {itemTemplate->getComponent<Item>(), itemTemplate->getComponent<Image>(),
            priceTag ? priceTag->getComponent<Text>() : nullptr, nameTag ? nameTag->getComponent<Text>() : nullptr,
            conditionTag ? conditionTag->getComponent<Text>() : nullptr};
}

std::string Inventory::shortName(const std::string& name) {
    const size_t points = static_cast<size_t>(
        std::count_if(name.begin(), name.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
    const size_t bar = name.rfind("| ");
    if (points <= shortNameLength || bar == std::string::npos) return name;
    return name.substr(bar + 2);
}

std::optional<float> Inventory::SetItem(const std::string& id, int32_t nn, const DropIdentity& identity,
                                        const TemplateParts& parts) {
    if (id == soldMarker) return std::nullopt;
    const StackKey key = stackKeys.of(grading(), id, identity);
    const std::optional<ItemId>& parsed = stackKeys.parsed(key.id);
    if (!parsed || !itemTemplate) return std::nullopt; // an entry the game never writes: skipped
    if (lastStackOf.size() < stackKeys.size()) lastStackOf.resize(stackKeys.size());
    Stack* stack = nullptr;
    for (uint32_t at = lastStackOf[key.id]; at != 0 && !stack; at = stacks[at - 1].sameId)
        if (stacks[at - 1].key == key) stack = &stacks[at - 1];
    caseId = parsed->caseIndex;
    levelId = parsed->level;
    weaponId = parsed->weapon;
    const CasesSort::Item* w = casesSort ? casesSort->weapon(caseId, levelId, weaponId) : nullptr;
    const std::optional<float> price =
        w ? std::optional(identity.price(casesSort->grading, w->itemPrice)) : std::nullopt;
    // The template keeps the picture of the last entry with a weapon: a view of an entry
    // without one shows it.
    if (parts.picture && w && !(parts.picture->sprite == w->itemSprite)) parts.picture->sprite = w->itemSprite;

    // The lowest slot that is empty or starts with the same weapon: slots fill from 0 upward
    // and a weapon only ever sits in the slot of its first entry, so every slot below the
    // first free one holds another weapon.
    if (stack) {
        ++stack->count;
        if (Item* item = stack->item.get(); item && parts.fields) {
            item->stackedEntries.push_back(item->_number);
            item->_number = nn;
        }
        // A weapon's own picture is the one its view was copied with; only the stack of an
        // id without one follows the template's.
        if (!w)
            if (Image* img = stack->picture.get(); img && parts.picture) img->sprite = parts.picture->sprite;
        stack->top = identity;
        return price;
    }
    while (firstFree < slots.size() && (!slots[firstFree] || slots[firstFree]->childCount() > 0)) ++firstFree;
    if (firstFree == slots.size()) return price; // every slot holds another weapon: the entry stays stored, unseen
    Object* target = slots[firstFree].get();

    // The rest of the template is only ever seen through a copy: it is filled for this one.
    if (Item* fields = parts.fields) {
        fields->_id = weaponId;
        fields->_lvl = levelId;
        fields->_case = caseId;
        fields->_number = nn;
    }
    if (parts.price) parts.price->text = price ? moneyText(*price) : "";
    if (parts.name) parts.name->text = w ? shortName(LanguageManager::getLanguageText(engine(), w->itemName)) : "";
    if (parts.condition) parts.condition->text = w ? identityText(engine(), casesSort->grading, identity, true) : "";

    // Copied beside the template, out of sight, then moved into its slot as a copy that
    // waited there would be.
    Engine& e = engine();
    Object* view = e.instantiate(*itemTemplate, {0, 0}, itemTemplate->parent());
    view->setParent(target, true);
    view->name = id;
    Text* label = view->childCount() > 0 ? view->child(0)->getComponent<Text>() : nullptr;
    if (label) label->text.assign(1, '1'); // = "1" draws a false -Wrestrict from GCC 12 at -O3
    view->rect.scale = {1, 1};
    Object* condition = view->find("Condition");
    stacks.push_back(Stack{key, lastStackOf[key.id], 1, view->getComponent<Item>(), view->getComponent<Image>(), label,
                           condition ? condition->getComponent<Text>() : nullptr, identity});
    lastStackOf[key.id] = static_cast<uint32_t>(stacks.size());
    return price;
}

Object* Inventory::unstack(Object& view) {
    auto* item = view.getComponent<Item>();
    if (!item || item->stackedEntries.empty() || !view.parent()) return &view;
    std::vector<int32_t> entries = std::move(item->stackedEntries);
    item->stackedEntries.clear();
    entries.push_back(item->_number);
    // The view itself becomes the bottom one; copies of it take the entries above.
    Engine& e = engine();
    Object* top = &view;
    for (size_t k = 0; k < entries.size(); ++k) {
        if (k > 0) top = e.instantiate(view, {0, 0}, view.parent());
        top->getComponent<Item>()->_number = entries[k];
        if (top->childCount() > 0)
            if (auto* label = top->child(0)->getComponent<Text>()) label->text = std::to_string(k + 1);
    }
    return top;
}

void Inventory::SortItems(int32_t itemLevel) {
    canGrab = false;
    shownLevel = itemLevel;
    bool anyShown = false;
    for (auto& r : slots) {
        Object* slot = r.get();
        if (!slot) continue;
        if (itemLevel == -1) {
            slot->setActive(true);
        } else if (slot->childCount() > 0) {
            auto* item = slot->child(0)->getComponent<Item>();
            slot->setActive(item && item->_lvl == itemLevel);
        }
        anyShown = anyShown || (slot->activeSelf() && slot->childCount() > 0);
    }
    if (noneShown) noneShown->setActive(!anyShown);
    if (sellAllRarity) sellAllRarity->setActive(itemLevel != -1 && anyShown);
}

Inventory::BulkSale Inventory::chooseSale(const SettingsStore& s, const CasesSort& catalogue, StackKeys& keys,
                                          const Wanted& wanted) {
    BulkSale sale;
    const std::vector<DropIdentity> identities = storedIdentities(s, inventoryCount(s));
    forEachStoredEntry(s, [&](int32_t n, const std::string& id) {
        if (id == soldMarker) return;
        const DropIdentity& identity = identities[static_cast<size_t>(n)];
        const StackKey key = keys.of(catalogue.grading, id, identity);
        const std::optional<ItemId>& parsed = keys.parsed(key.id);
        const CasesSort::Item* w =
            parsed ? catalogue.weapon(parsed->caseIndex, parsed->level, parsed->weapon) : nullptr;
        if (!w || !wanted(key, *parsed)) return;
        sale.entries.push_back(n);
        sale.total += identity.price(catalogue.grading, w->itemPrice);
    });
    return sale;
}

Inventory::BulkSale Inventory::saleOfRarity(const SettingsStore& s, const CasesSort& catalogue, int32_t level) {
    StackKeys keys;
    return chooseSale(s, catalogue, keys, [level](const StackKey&, const ItemId& id) { return id.level == level; });
}

Inventory::BulkSale Inventory::saleOfStack(const SettingsStore& s, const CasesSort& catalogue, int32_t entry) {
    const std::string id = s.getString(numberedKey("InvId", entry));
    if (id == soldMarker) return {};
    StackKeys keys;
    const StackKey key = keys.of(catalogue.grading, id, storedIdentity(s, entry));
    return chooseSale(s, catalogue, keys, [&key](const StackKey& other, const ItemId&) { return other == key; });
}

void Inventory::retireEntry(SettingsStore& s, int32_t entry, JournalFate fate) {
    s.setString(numberedKey("InvId", entry), soldMarker);
    forgetIdentity(s, entry);
    changeJournalRow(s, JournalTable::of(s).keptRowOfEntry(entry), [fate](JournalRow& row) { row.fate = fate; });
}

void Inventory::sellEntry(SettingsStore& s, int32_t entry, float price) {
    retireEntry(s, entry, JournalFate::Sold);
    addToBalance(s, price);
}

void Inventory::offerStack(int32_t entry) {
    if (!sellAllStack) return;
    const size_t count = casesSort ? saleOfStack(engine().settings(), *casesSort, entry).entries.size() : 0;
    sellAllStack->setActive(count > 1);
    if (sellAllStackLabel && count > 1)
        sellAllStackLabel->text = LanguageManager::getLanguageText(engine(), sellAllCountText, std::to_string(count));
}

void Inventory::offerSale(BulkSale sale, const std::string& what) {
    if (sale.entries.empty() || !bulkPanel) return;
    if (bulkWhat) bulkWhat->text = what;
    if (bulkCount)
        bulkCount->text =
            LanguageManager::getLanguageText(engine(), bulkCountText, std::to_string(sale.entries.size()));
    if (bulkTotal) bulkTotal->text = moneyText(static_cast<float>(sale.total));
    offered = std::move(sale);
    bulkPanel->setActive(true);
}

void Inventory::SellAllShown() {
    if (!casesSort || !isRarity(shownLevel)) return;
    if (bulkWhat) bulkWhat->color = rarityColors[shownLevel];
    offerSale(saleOfRarity(engine().settings(), *casesSort, shownLevel),
              LanguageManager::getLanguageText(engine(), rarityNames[shownLevel]));
}

void Inventory::SellAllStacked() {
    if (!casesSort) return;
    const SettingsStore& s = engine().settings();
    const int32_t entry = CasesSort::shared(engine()).iNum;
    // The sell panel's weapon, as its own confirm checks it.
    if (s.getString(numberedKey("InvId", entry)) != casesSort->sName) return;
    const auto id = parseItemId(casesSort->sName);
    const CasesSort::Item* w = id ? casesSort->weapon(id->caseIndex, id->level, id->weapon) : nullptr;
    if (!w) return;
    if (bulkWhat) bulkWhat->color = isRarity(id->level) ? rarityColors[id->level] : Color{1, 1, 1, 1};
    offerSale(saleOfStack(s, *casesSort, entry),
              LanguageManager::getLanguageText(engine(), w->itemName) + " · " +
                  identityText(engine(), casesSort->grading, storedIdentity(s, entry), false));
}

void Inventory::ConfirmSellAll() {
    if (!casesSort || offered.entries.empty()) return;
    SettingsStore& s = engine().settings();
    // Each at the price its own sale would pay, in entry order: the balance ends where the
    // sales one by one leave it. An entry sold since the offer is passed over.
    for (int32_t n : offered.entries) {
        const auto id = parseItemId(s.getString(numberedKey("InvId", n)));
        if (const CasesSort::Item* w = id ? casesSort->weapon(id->caseIndex, id->level, id->weapon) : nullptr)
            sellEntry(s, n, storedIdentity(s, n).price(casesSort->grading, w->itemPrice));
    }
    offered = {};
    if (bulkPanel) bulkPanel->setActive(false);
    if (Object* panel = casesSort->sellPanel.get()) panel->setActive(false);
    SceneManager::of(engine()).loadScene(1);
}

void Inventory::CancelSellAll() {
    offered = {};
    if (bulkPanel) bulkPanel->setActive(false);
}

void Inventory::showOrder(int32_t shown) {
    if (orderLabel) orderLabel->text = LanguageManager::getLanguageText(engine(), orderNames[shown]);
}

void Inventory::SortBy(int32_t newOrder) {
    if (newOrder < 0 || newOrder >= OrderCount) return;
    order = newOrder;
    showOrder(order);
    if (engine().settings().getInt(orderKey) != order) engine().settings().setInt(orderKey, order);
    if (order == Arranged) {
        arrange();
        return;
    }
    // A slot's views move together: a stack laid out by the slot drag stays one pile.
    struct Pile {
        std::vector<Object*> views;
        int32_t first, last, level;
        float price;
    };
    std::vector<Pile> piles;
    for (auto& r : slots) {
        Object* slot = r.get();
        if (!slot || slot->childCount() == 0) continue;
        Pile p{{}, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min(), -1, 0};
        for (size_t k = 0; k < slot->childCount(); ++k) {
            Object* view = slot->child(k);
            p.views.push_back(view);
            if (const Item* item = view->getComponent<Item>()) {
                p.first =
                    std::min(p.first, item->stackedEntries.empty() ? item->_number : item->stackedEntries.front());
                p.last = std::max(p.last, item->_number);
                p.level = item->_lvl;
                if (casesSort)
                    if (const auto* w = casesSort->weapon(item->_case, item->_lvl, item->_id))
                        p.price =
                            storedIdentity(engine().settings(), item->_number).price(casesSort->grading, w->itemPrice);
            }
        }
        piles.push_back(std::move(p));
    }
    auto key = [this](const Pile& p) {
        switch (order) {
        case Price: return std::tuple{-p.price, 0, p.first};
        case Rarity: return std::tuple{0.f, -p.level, p.first};
        case Newest: return std::tuple{0.f, 0, -p.last};
        default: return std::tuple{0.f, 0, p.first};
        }
    };
    std::stable_sort(piles.begin(), piles.end(), [&](const Pile& a, const Pile& b) { return key(a) < key(b); });
    // Out of the slots first, beside the template as a new view waits, so no slot mixes piles.
    Object* aside = itemTemplate ? itemTemplate->parent() : nullptr;
    if (!aside) return;
    for (auto& p : piles)
        for (Object* view : p.views) view->setParent(aside, true);
    for (size_t k = 0; k < piles.size() && k < slots.size(); ++k)
        for (Object* view : piles[k].views) {
            view->setParent(slots[k].get(), true);
            view->rect.position = {0, 0};
        }
    if (shownLevel != -1) SortItems(shownLevel);
}

void Inventory::NextOrder() {
    int32_t next = (order + 1) % OrderCount;
    // "Arranged" comes round once the player has arranged something.
    if (next == Arranged && !engine().settings().hasKey(arrangedKey)) next = (next + 1) % OrderCount;
    SortBy(next);
}

std::vector<std::vector<int32_t>> Inventory::parseArrangement(const std::string& text) {
    std::vector<std::vector<int32_t>> out;
    if (text.empty()) return out;
    out.emplace_back();
    std::string piece;
    auto take = [&] {
        if (auto n = keyNumber(piece, "")) out.back().push_back(*n);
        piece.clear();
    };
    for (char c : text) {
        if (c == ',' || c == ';') take();
        else
            piece += c;
        if (c == ';') out.emplace_back();
    }
    take();
    return out;
}

namespace {
std::vector<int32_t> entriesOf(const Item& item) {
    std::vector<int32_t> all = item.stackedEntries;
    all.push_back(item._number);
    return all;
}
} // namespace

void Inventory::storeArrangement() {
    std::vector<std::string> perSlot;
    for (auto& r : slots) {
        std::string& here = perSlot.emplace_back();
        if (Object* slot = r.get())
            for (auto& view : slot->children())
                if (const Item* item = view->getComponent<Item>())
                    for (int32_t n : entriesOf(*item)) here += (here.empty() ? "" : ",") + std::to_string(n);
    }
    while (!perSlot.empty() && perSlot.back().empty()) perSlot.pop_back();
    std::string text;
    for (size_t k = 0; k < perSlot.size(); ++k) text += (k ? ";" : "") + perSlot[k];
    order = Arranged;
    showOrder(order);
    SettingsStore& s = engine().settings();
    s.setString(arrangedKey, text);
    if (s.getInt(orderKey) != order) s.setInt(orderKey, order);
}

void Inventory::arrange() {
    Object* aside = itemTemplate ? itemTemplate->parent() : nullptr;
    if (!aside) return;
    std::unordered_map<int32_t, size_t> slotOf;
    const auto stored = parseArrangement(engine().settings().getString(arrangedKey));
    for (size_t k = 0; k < stored.size(); ++k)
        for (int32_t n : stored[k]) slotOf.emplace(n, k);
    // Where a view's entries were left: one slot, or none for entries the arrangement does
    // not name (they follow their stack), or several.
    auto left = [&](const Item& item) {
        std::optional<size_t> at;
        bool split = false;
        for (int32_t n : entriesOf(item))
            if (auto found = slotOf.find(n); found != slotOf.end()) {
                split = split || (at && *at != found->second);
                at = found->second;
            }
        return std::pair{at, split};
    };
    // A stack left in several slots is laid out one view per entry first.
    std::vector<Object*> views;
    for (auto& r : slots)
        if (Object* slot = r.get())
            for (auto& view : slot->children()) views.push_back(view.get());
    for (Object* view : views)
        if (const Item* item = view->getComponent<Item>(); item && left(*item).second) unstack(*view);
    views.clear();
    for (auto& r : slots)
        if (Object* slot = r.get())
            for (auto& view : slot->children()) views.push_back(view.get());
    for (Object* view : views) view->setParent(aside, true);

    std::vector<Object*> unplaced;
    for (Object* view : views) {
        const Item* item = view->getComponent<Item>();
        const std::optional<size_t> at = item ? left(*item).first : std::nullopt;
        if (at && *at < slots.size() && slots[*at]) {
            view->setParent(slots[*at].get(), true);
            view->rect.position = {0, 0};
        } else {
            unplaced.push_back(view);
        }
    }
    // In entry order, as a fill places them.
    auto firstEntry = [](Object* view) {
        const Item* item = view->getComponent<Item>();
        return item ? entriesOf(*item).front() : std::numeric_limits<int32_t>::max();
    };
    std::stable_sort(unplaced.begin(), unplaced.end(),
                     [&](Object* a, Object* b) { return firstEntry(a) < firstEntry(b); });
    size_t free = 0;
    for (Object* view : unplaced) {
        while (free < slots.size() && (!slots[free] || slots[free]->childCount() > 0)) ++free;
        if (free == slots.size()) break; // a full grid: the rest stay unseen, as a fill leaves them
        view->setParent(slots[free].get(), true);
        view->rect.position = {0, 0};
    }
    if (shownLevel != -1) SortItems(shownLevel);
}

void Inventory::SelectedItemGrabbed(bool on) {
    for (Object* o : engine().findWithTag("Item"))
        if (auto* img = o->getComponent<Image>()) img->raycastTarget = on;
    engine().markTreeChanged(); // the pointer's targets are found again
}

void Inventory::ToggleArrange() {
    arranging = !arranging;
    if (!arranging && !canGrab) selectedItem = nullptr;
}

ScrollView* Inventory::gridScroll() const {
    for (Object* o = inventorySlots.get(); o; o = o->parent())
        if (auto* v = o->getComponent<ScrollView>()) return v;
    return nullptr;
}

// The pointer system hands the press that grabbed a weapon to the grid's scroll view too;
// switching its axes off keeps that drag from moving the slots along with the pointer.
void Inventory::holdGrid(bool held) {
    ScrollView* v = gridScroll();
    if (!v) return;
    if (held && !heldScrollAxes) {
        heldScrollAxes = std::pair{v->horizontal, v->vertical};
        v->horizontal = v->vertical = false;
    } else if (!held && heldScrollAxes) {
        std::tie(v->horizontal, v->vertical) = *heldScrollAxes;
        heldScrollAxes.reset();
    }
}

void Inventory::update() {
    if (buildAfter && engine().time().frameCount > *buildAfter) build();
    Input& in = engine().input();
    Object* item = selectedItem.get();
    if (in.pointerDown && item) {
        item = unstack(*item);
        selectedItem = item;
        canGrab = true;
        holdGrid(true);
        SelectedItemGrabbed(false);
        originalSlot = item->parent();
        item->setParent(canvas.get(), true);
    }
    if (in.pointerHeld && item && canGrab) {
        item->setWorldPosition(in.pointer);
        return;
    }
    // A release that no press on this view began (a scroll of the grid that ends over it)
    // leaves it where it lies.
    if (in.pointerUp && item && canGrab) {
        Object* target = selectedSlot.get();
        Object* home = originalSlot.get();
        if (target) {
            if (target->childCount() > 0 && home) {
                unstack(*target->child(0));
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
        holdGrid(false);
        item->rect.position = {0, 0};
        SelectedItemGrabbed(true);
        selectedItem = nullptr;
        storeArrangement();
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
    if (Object* c = engine().findByName("Canvas"))
        if (auto* inv = c->getComponent<Inventory>()) inv->offerStack(_number);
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
