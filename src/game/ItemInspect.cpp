/*
 * Fills the close-up view of one weapon and then shows it. The item id text held by `cases` is
 * looked up in the catalogue for the picture, name, rarity and price, while the entry number held
 * by the shared CasesSort is looked up in the journal for the line on where the weapon came from.
 * The two look-ups are independent, so a weapon without a journal row still gets its view.
 */
#include "game/ItemInspect.h"

#include "game/CasesSort.h"
#include "game/Journal.h"
#include "game/Rarity.h"
#include "game/SavedState.h"
#include "localisation/LanguageManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/storage/SettingsStore.h"

namespace cr {

void ItemInspect::describe(Describe<ItemInspect>& d) {
    d.required("cases", &ItemInspect::cases);
    d.field("picture", &ItemInspect::picture);
    d.field("nameLabel", &ItemInspect::nameLabel);
    d.field("rarityLabel", &ItemInspect::rarityLabel);
    d.field("priceLabel", &ItemInspect::priceLabel);
    d.field("droppedLabel", &ItemInspect::droppedLabel);
    d.op("Show", &ItemInspect::Show);
}
CASEROLL_COMPONENT(ItemInspect);

void ItemInspect::Show() {
    Engine& e = engine();
    CasesSort* cs = cases.get();
    auto id = cs ? parseItemId(cs->sName) : std::nullopt;
    const CasesSort::Item* w = id ? cs->weapon(id->caseIndex, id->level, id->weapon) : nullptr;
    // Returning here leaves the view as it was, and it comes before id->level indexes the rarity
    // tables.
    if (!w) return;
    if (picture) picture->sprite = w->itemSprite;
    if (nameLabel) nameLabel->text = LanguageManager::getLanguageText(e, w->itemName);
    if (rarityLabel) {
        rarityLabel->text = LanguageManager::getLanguageText(e, rarityNames[id->level]);
        rarityLabel->color = rarityColors[id->level];
    }
    if (priceLabel) priceLabel->text = moneyText(w->itemPrice);
    if (droppedLabel) {
        const JournalTable& journal = JournalTable::of(e.settings());
        const auto index = journal.keptRowOfEntry(CasesSort::shared(e).iNum);
        // An entry that no row keeps reads as unrecorded; kinds other than a trade-up or a battle
        // share the dropped text.
        const std::optional<JournalRow> row = index ? journal.row(*index) : std::nullopt;
        // Seconds are more than the player asked for.
        const char* said = !row                                ? nullptr
                           : row->kind == JournalKind::TradeUp ? contractText
                           : row->kind == JournalKind::Battle  ? battleText
                                                               : droppedText;
        droppedLabel->text = said ? LanguageManager::getLanguageText(e, said, row->time.substr(0, 16))
                                  : LanguageManager::getLanguageText(e, unrecordedText);
    }
    object().setActive(true);
}

} // namespace cr
