/*
 * Runs five openings of one case side by side, from spending the keys to keeping or selling the
 * drops. Open fills `openings` and the strips, update rolls them until none moves, and showDrops
 * then counts the drops and shows their prices. Choose flips a drop's choice, and Done carries the
 * choices out and loads scene 0. Two pieces of state guard this order: a non-empty `openings`
 * means a round is under way, and `shown` means its drops are on view and may be acted on.
 */
#include "game/OpenFive.h"

#include <algorithm>

#include "channel/DelayedInterstitial.h"
#include "game/CasesSort.h"
#include "game/Inventory.h"
#include "game/Rarity.h"
#include "game/Reveal.h"
#include "game/SavedState.h"
#include "localisation/LanguageManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/host/ChannelHost.h"
#include "platform/scene/SceneManager.h"
#include "platform/storage/SettingsStore.h"
#include "services/AudiosManager.h"
#include "services/Notice.h"

namespace cr {

void OpenFive::describe(Describe<OpenFive>& d) {
    d.required("cases", &OpenFive::cases);
    d.required("panel", &OpenFive::panel);
    d.field("strips", &OpenFive::strips);
    d.field("markers", &OpenFive::markers);
    d.field("rolling", &OpenFive::rolling);
    d.required("results", &OpenFive::results);
    d.field("rows", &OpenFive::rows);
    d.field("totalText", &OpenFive::totalText);
    d.op("Open", &OpenFive::Open);
    d.op("Choose", &OpenFive::Choose);
    d.op("KeepAll", &OpenFive::KeepAll);
    d.op("SellAll", &OpenFive::SellAll);
    d.op("Done", &OpenFive::Done);
}
CASEROLL_COMPONENT(OpenFive);

void OpenFiveButton::describe(Describe<OpenFiveButton>& d) {
    d.required("openButton", &OpenFiveButton::openButton);
    d.required("openFive", &OpenFiveButton::openFive);
    d.field("fewKeys", &OpenFiveButton::fewKeys);
    d.op("OpenFiveCases", &OpenFiveButton::OpenFiveCases);
}
CASEROLL_COMPONENT(OpenFiveButton);

// Set once, at start, from the keys held then: four keys show the cover, five hide it. Open counts
// the keys again, so it does not depend on this.
void OpenFiveButton::start() {
    if (fewKeys && openButton)
        fewKeys->setActive(keyCount(engine().settings(), parsePiece(openButton->name)) < OpenFive::count);
}

void OpenFiveButton::OpenFiveCases() {
    if (openFive && openButton) openFive->Open(parsePiece(openButton->name));
}

// All the refusals come before the first change, so a refused call spends no key and leaves no
// opening behind. A call during an unfinished round is refused as well, since `openings` is not
// yet empty.
void OpenFive::Open(int32_t caseIndex) {
    Engine& e = engine();
    SettingsStore& s = e.settings();
    if (open() || !cases || caseIndex < 0 || caseIndex >= static_cast<int32_t>(cases->casesList.size())) return;
    // Strips and markers are indexed up to `count` below without further checks. Result rows may
    // be fewer, because showDrops and showChoice test for them.
    if (strips.size() < count || markers.size() < count) {
        e.log().warn("OpenFive: the panel has fewer than five strips");
        return;
    }
    if (keyCount(s, caseIndex) < count) {
        AudiosManager::play(e, "Info");
        Notice::post(e, LanguageManager::getLanguageText(e, fewKeysText));
        return;
    }
    if (Object* scrolled = cases->scrolledContent()) CasesSort::shared(e).openedListAt = scrolled->rect.position;
    // Held for the whole round and released in Done, so a new way of ending the round has to
    // release it too.
    e.host().holdCover(true);
    if (cases->KeyMessagePanel) cases->KeyMessagePanel->setActive(false);
    if (cases->caseViewPanel) cases->caseViewPanel->setActive(false);
    panel->setActive(true);
    results->setActive(false);
    if (rolling) rolling->setActive(true);
    // Each opening takes its draws in turn, as five single openings one after the other
    // would, each on a freshly loaded screen (where a strip's first tile has no earlier one).
    for (size_t i = 0; i < count; ++i) {
        Opening o;
        // The strips share one starting speed and differ in this drawn power. It is drawn before
        // the strip's tiles are filled; moving it would change which random values each opening
        // gets.
        o.roll.power = static_cast<float>(e.random().range(60, 150));
        o.roll.speed = -590;
        // The journal row stays with its opening, as countDrop and keepDrop both need it later to
        // refer to this same opening.
        o.journalRow = cases->spendKey(caseIndex);
        // These two belong to `cases` and are shared by the strips, so they are reset before each
        // fill; otherwise a strip would start from what the previous one left.
        cases->weaponIndex = 0;
        cases->dropId = 0;
        cases->fillStrip(caseIndex, *strips[i]);
        openings.push_back(std::move(o));
    }
    // Counts rounds, not cases: five keys spent add one here.
    addToCounter(s, openedKey, 1);
}

void OpenFive::update() {
    if (!open() || shown) return;
    Engine& e = engine();
    // As the single roll plays it: a roll step, then the strip's slide, fastRollSteps of them
    // a frame when the fast roll is on.
    const int steps = e.settings().getInt(CasesSort::fastRollKey) == 1 ? CasesSort::fastRollSteps : 1;
    // Set by a strip moving in any step of the frame and not cleared between steps. With three
    // steps a frame, a last strip that moves in the first and stops in the second still holds the
    // drops back until the next frame.
    bool moving = false;
    for (int step = 0; step < steps; ++step)
        for (size_t i = 0; i < openings.size(); ++i)
            if (openings[i].roll.step(e, *strips[i], markers[i].get(), markerReach)) moving = true;
    if (!moving) showDrops();
}

void OpenFive::showDrops() {
    Engine& e = engine();
    // Set first, so update no longer gets here and the drops are counted once.
    shown = true;
    double total = 0;
    int32_t best = -1;
    for (size_t i = 0; i < openings.size(); ++i) {
        Opening& o = openings[i];
        // In strip order: the drops' identities come off the side stream as five single
        // openings would take them.
        const CasesSort::Item* won = cases->countDrop(o.roll.drop, o.identity, o.journalRow);
        const float price = won ? o.identity.price(cases->grading, won->itemPrice) : 0;
        total += price;
        const auto id = parseItemId(o.roll.drop);
        // -1 marks a drop whose id does not parse or whose level is out of range; it gets no
        // rarity name and cannot raise `best`.
        const int32_t level = id && isRarity(id->level) ? id->level : -1;
        if (won) best = std::max(best, level);
        Object* row = i < rows.size() ? rows[i].get() : nullptr;
        if (!row) continue;
        auto part = [row](const char* name) { return row->find(name); };
        auto label = [&](const char* name) -> Text* {
            Object* o = part(name);
            return o ? o->getComponent<Text>() : nullptr;
        };
        if (Object* picture = part("Picture"))
            if (auto* image = picture->getComponent<Image>()) image->sprite = won ? won->itemSprite : Sprite();
        if (Text* name = label("Name"))
            name->text = LanguageManager::getLanguageText(e, won ? won->itemName : CasesSort::unknownItemText);
        if (Text* rarity = label("Rarity")) {
            rarity->text = level >= 0 ? LanguageManager::getLanguageText(e, rarityNames[level]) : "";
            if (level >= 0) rarity->color = rarityColors[level];
        }
        if (Text* condition = label("Condition"))
            condition->text = won ? identityText(e, cases->grading, o.identity, false) : "";
        if (Text* shownPrice = label("Price")) shownPrice->text = moneyText(price);
        showChoice(i);
    }
    if (totalText)
        totalText->text = LanguageManager::getLanguageText(e, totalFormat, moneyText(static_cast<float>(total)));
    if (rolling) rolling->setActive(false);
    results->setActive(true);
    AudiosManager::play(e, "OpenCase");
    // The best drop's sound, as its own card would play it.
    if (best >= 3) AudiosManager::play(e, best == 3 ? Reveal::redSound : Reveal::goldSound);
    delayedInterstitial(e, 0.8f);
}

// Checks `rows` but not `openings`, so callers must pass the index of an existing opening.
void OpenFive::showChoice(size_t row) {
    if (row >= rows.size() || !rows[row]) return;
    Object* label = rows[row]->find("Choice/Label");
    auto* text = label ? label->getComponent<Text>() : nullptr;
    if (!text) return;
    const bool sell = openings[row].sell;
    text->text = LanguageManager::getLanguageText(engine(), sell ? sellText : keepText);
    // A drop to be sold reads in the sale's green, one to be kept in the card's grey.
    text->color =
        sell ? Color{0x7e / 255.f, 0xe0 / 255.f, 0x81 / 255.f, 1} : Color{0xd6 / 255.f, 0xdb / 255.f, 0xe6 / 255.f, 1};
}

void OpenFive::Choose(int32_t row) {
    if (!shown || row < 0 || row >= static_cast<int32_t>(openings.size())) return;
    Opening& o = openings[static_cast<size_t>(row)];
    // A drop that names no catalogue weapon has no price to sell for.
    const auto id = parseItemId(o.roll.drop);
    // Tested only on the way to selling; going back to keeping is always allowed.
    if (!o.sell && !(id && cases->weapon(id->caseIndex, id->level, id->weapon))) return;
    o.sell = !o.sell;
    showChoice(static_cast<size_t>(row));
}

void OpenFive::KeepAll() {
    for (Opening& o : openings) o.sell = false;
    Done();
}

// Goes through Choose so that drops without a catalogue weapon stay kept. Those already set to
// sell are skipped, because Choose flips the choice and would turn them back.
void OpenFive::SellAll() {
    for (size_t i = 0; i < openings.size(); ++i)
        if (!openings[i].sell) Choose(static_cast<int32_t>(i));
    Done();
}

// Does nothing while the strips roll, nor on a second call, since `shown` is cleared at the end.
// KeepAll and SellAll rely on this too.
void OpenFive::Done() {
    if (!shown) return;
    Engine& e = engine();
    SettingsStore& s = e.settings();
    int32_t kept = 0, sold = 0;
    for (Opening& o : openings) {
        // Drops to be sold are kept first as well, because a sale needs an inventory entry. Each
        // entry is sold before the next drop is kept. A drop that gets no entry is in neither
        // count of the notice.
        const std::optional<int32_t> entry = cases->keepDrop(o.roll.drop, o.identity, o.journalRow);
        if (!entry) continue;
        const auto id = parseItemId(o.roll.drop);
        const CasesSort::Item* w = id ? cases->weapon(id->caseIndex, id->level, id->weapon) : nullptr;
        if (o.sell && w) {
            // The same identity and catalogue price as in showDrops, so the sale pays what the row
            // showed.
            Inventory::sellEntry(s, *entry, o.identity.price(cases->grading, w->itemPrice));
            ++sold;
        } else {
            ++kept;
        }
    }
    Notice::post(e, LanguageManager::getLanguageText(e, keptNotice, std::to_string(kept)) + "   " +
                        LanguageManager::getLanguageText(e, soldNotice, std::to_string(sold)));
    openings.clear();
    shown = false;
    e.host().holdCover(false);
    SceneManager::of(e).loadScene(0);
}

} // namespace cr
