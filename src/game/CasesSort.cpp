/*
 * Runs the screen where a case is opened: it lists the cases with their key counts, spends a key,
 * fills a strip with random tiles and brakes it under a marker until one tile is the drop. Control
 * goes from caseOpenButton through spendKey and fillStrip to the frame updates, where stepRoll
 * reports the resting tile and resolveDrop counts and reveals it. ApplyButton or CanselButton then
 * ends the opening by loading scene 0. A tile's object name carries its item id, which is how the
 * drop reaches counting, journal and inventory. Roll speed, list position and the entry being sold
 * sit in state shared through the engine. StripRoll drives the same braking step with state of its
 * own.
 */
#include "game/CasesSort.h"

#include <cmath>
#include <limits>

#include "channel/DelayedInterstitial.h"
#include "game/Catalogue.h"
#include "game/Collection.h"
#include "game/DrawTable.h"
#include "game/Inventory.h"
#include "game/Journal.h"
#include "game/Rarity.h"
#include "game/Reveal.h"
#include "game/SavedState.h"
#include "localisation/LanguageManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/host/ChannelHost.h"
#include "platform/input/Input.h"
#include "platform/scene/SceneManager.h"
#include "platform/storage/SettingsStore.h"
#include "platform/ui/ScrollView.h"
#include "services/AudiosManager.h"
#include "services/Notice.h"

namespace cr {

void CasesSort::Item::describe(Describe<Item>& d) {
    d.field("itemName", &Item::itemName);
    d.field("itemPrice", &Item::itemPrice);
    d.field("itemSprite", &Item::itemSprite);
    // The names come from a shared array by position, so its order has to stay low wear first,
    // then high.
    d.field(optionalFields[0], &Item::wearLow);
    d.field(optionalFields[1], &Item::wearHigh);
}

void CasesSort::Case::describe(Describe<Case>& d) {
    d.field("caseName", &Case::caseName);
    d.field("caseImage", &Case::caseImage);
    d.field("caseKeyImage", &Case::caseKeyImage);
    // The index into levelFields is the same level number that level() takes, from 0 for blue to 4
    // for yellow; the two orders have to change together.
    d.field(levelFields[0], &Case::caseWeaponBlue);
    d.field(levelFields[1], &Case::caseWeaponPurple);
    d.field(levelFields[2], &Case::caseWeaponPink);
    d.field(levelFields[3], &Case::caseWeaponRed);
    d.field(levelFields[4], &Case::caseWeaponYellow);
    d.field("keyPrice", &Case::keyPrice);
}

// Null for a number outside 0 to 4. weapon() tests for that, while fillStrip dereferences the
// result directly and so relies on the draw table giving a level in this range or noLevel.
const std::vector<CasesSort::Item>* CasesSort::Case::level(int32_t rarity) const {
    switch (rarity) {
    case 0: return &caseWeaponBlue;
    case 1: return &caseWeaponPurple;
    case 2: return &caseWeaponPink;
    case 3: return &caseWeaponRed;
    case 4: return &caseWeaponYellow;
    default: return nullptr;
    }
}

void CasesSort::describe(Describe<CasesSort>& d) {
    d.field("casesList", &CasesSort::casesList);
    d.field("grading", &CasesSort::grading);
    d.field("catalogue", &CasesSort::catalogue);
    d.field("WeaponLevelTemplates", &CasesSort::WeaponLevelTemplates);
    d.field("weaponImages", &CasesSort::weaponImages);
    d.field("startKeyCount", &CasesSort::startKeyCount);
    d.field("caseTemplate", &CasesSort::caseTemplate);
    d.field("caseContent", &CasesSort::caseContent);
    d.field("caseName", &CasesSort::caseName);
    d.field("caseImg", &CasesSort::caseImg);
    d.field("caseKeyCount", &CasesSort::caseKeyCount);
    d.field("caseKeyImg", &CasesSort::caseKeyImg);
    d.field("OpenButton", &CasesSort::OpenButton);
    d.field("caseViewPanel", &CasesSort::caseViewPanel);
    d.field("caseRandomPanel", &CasesSort::caseRandomPanel);
    d.field("KeyMessagePanel", &CasesSort::KeyMessagePanel);
    d.required("rollPanel", &CasesSort::rollPanel);
    d.required("lineChecker", &CasesSort::lineChecker);
    d.field("checkSprite", &CasesSort::checkSprite);
    d.required("dropedWeaponPanel", &CasesSort::dropedWeaponPanel);
    d.field("dropedWeaponImage", &CasesSort::dropedWeaponImage);
    d.field("droppedWeaponPrice", &CasesSort::droppedWeaponPrice);
    d.field("sellPanel", &CasesSort::sellPanel);
    d.field("nameSell", &CasesSort::nameSell);
    d.field("spriteSell", &CasesSort::spriteSell);
    d.field("priceSell", &CasesSort::priceSell);
    d.field("raritySell", &CasesSort::raritySell);
    d.field("weaponSell", &CasesSort::weaponSell);
    d.field("sellButton", &CasesSort::sellButton);
    d.field("conditionSell", &CasesSort::conditionSell);
    d.field("ownPriceSell", &CasesSort::ownPriceSell);
    d.op("caseOpenButton", &CasesSort::caseOpenButton);
    d.op("ApplyButton", &CasesSort::ApplyButton);
    d.op("CanselButton", &CasesSort::CanselButton);
    d.op("BuyMoreKeys", &CasesSort::BuyMoreKeys);
    d.op("SellThisItem", &CasesSort::SellThisItem);
}
CASEROLL_COMPONENT(CasesSort);

void ButtonId::describe(Describe<ButtonId>& d) {
    d.required("cs", &ButtonId::cs);
    d.op("GetId", &ButtonId::GetId);
}
CASEROLL_COMPONENT(ButtonId);
CASEROLL_COMPONENT(Roll);

// Takes the case index from the name of the object it sits on. CreateCases names the open button
// with the index before copying the template, so a button named "3" opens casesList[3].
void ButtonId::GetId() {
    idbutton = parsePiece(object().name);
    if (cs) cs->caseOpenButton(idbutton);
}

// Moves the strip by the speed that stepRoll brakes; a negative speed moves it towards smaller x.
// At -590 a step of 0.02 s shifts it by -11.8.
void Roll::slide() {
    object().rect.position.x += CasesSort::shared(engine()).rollSpeed * engine().time().steadyDeltaTime();
}

// Bounds are checked from the outside in: case, level, then weapon. Null means that the catalogue
// has no such weapon, and callers use it as that test for ids read back from tiles or stored
// entries.
const CasesSort::Item* CasesSort::weapon(int32_t c, int32_t level, int32_t w) const {
    if (c < 0 || c >= static_cast<int32_t>(casesList.size())) return nullptr;
    const auto* list = casesList[static_cast<size_t>(c)].level(level);
    if (!list || w < 0 || w >= static_cast<int32_t>(list->size())) return nullptr;
    return &(*list)[static_cast<size_t>(w)];
}

// A named catalogue replaces both the cases and the grading stated in the scene, so the check
// below sees the data that will really be used.
void CasesSort::awake() {
    if (!catalogue.empty()) {
        const Catalogue& loaded = Catalogue::of(engine(), catalogue);
        casesList = loaded.cases;
        grading = loaded.grading;
    }
    // Every drop has a condition: cases without one could not be kept or sold.
    if (!casesList.empty() && grading.conditions.empty())
        throw SceneError("CasesSort: cases without conditions; name a catalogue or state the grading");
}

// Stored values are written just where a key is missing, so a reload of the scene leaves the
// player's counts as they are. The panels and the roll's state, in contrast, are reset on each
// start.
void CasesSort::start() {
    SettingsStore& s = engine().settings();
    if (!s.hasKey("inv_count")) s.setInt("inv_count", 0);
    caseOpen = false;
    // The speed is shared state and the last roll braked it to 0. Without this reset the next
    // strip would begin already stopped.
    shared(engine()).rollSpeed = -590;
    rollPower = 15;
    if (caseViewPanel) caseViewPanel->setActive(true);
    for (Object* p : {caseRandomPanel.get(), KeyMessagePanel.get(), dropedWeaponPanel.get(), sellPanel.get()})
        if (p) p->setActive(false);
    soundCheck = false;
    for (size_t i = 0; i < casesList.size(); ++i) {
        std::string key = numberedKey("key", static_cast<int32_t>(i));
        // A case with 0 keys left still has its setting, so it does not get startKeyCount again.
        if (!s.hasKey(key)) s.setInt(key, startKeyCount);
    }
    // A level picture starts as the picture its tile template shows.
    for (size_t i = 0; i < WeaponLevelTemplates.size() && i < weaponImages.size(); ++i) {
        Object* t = WeaponLevelTemplates[i].get();
        Image* shown = t ? t->getComponent<Image>() : nullptr;
        if (shown && weaponImages[i]) weaponImages[i]->sprite = shown->sprite;
    }
    if (!s.hasKey("CasesAll")) s.setInt("CasesAll", 0);
    // Has to follow the loop that gives new cases their keys, since the entries show those counts,
    // and precede the restoring of the position, which needs the list at its full length.
    CreateCases();
    std::optional<Vec2>& listAt = shared(engine()).openedListAt;
    if (Object* scrolled = scrolledContent(); listAt && scrolled) {
        // Laid out first, so that the list's scroll view keeps the position within its new
        // length instead of clamping it against the empty list of the load.
        engine().ensureLayout();
        scrolled->rect.position = *listAt;
        listPlace = *listAt;
        // update() keeps writing the position back until this time, through holdListPlace.
        listPlaceUntil = engine().time().unscaledTime + listPlaceSeconds;
    }
    // The position serves one return to the list; caseOpenButton stores a new one at the next
    // opening.
    listAt.reset();
}

// Called from update() while a place is held. Opening a case, pressing the pointer, turning the
// wheel or running out of time ends the hold, so the player's own scrolling is not overwritten.
// Once listPlace is empty, update() stops calling.
void CasesSort::holdListPlace() {
    const Input& in = engine().input();
    Object* scrolled = scrolledContent();
    if (!scrolled || caseOpen || in.pointerDown || in.wheel != 0 || engine().time().unscaledTime > listPlaceUntil) {
        listPlace.reset();
        return;
    }
    scrolled->rect.position = *listPlace;
}

// Climbs from caseContent to the object that a parent's ScrollView names as its content, because
// that is the one whose position scrolling changes. With no such view it falls back to
// caseContent, which may be null.
Object* CasesSort::scrolledContent() const {
    for (Object* o = caseContent.get(); o && o->parent(); o = o->parent())
        if (auto* view = o->parent()->getComponent<ScrollView>(); view && view->content.get() == o) return o;
    return caseContent.get();
}

// Each case is written into the same set of template widgets and then copied. The writes must come
// before instantiate, or an entry would show the values of the case before it.
void CasesSort::CreateCases() {
    Engine& e = engine();
    for (size_t i = 0; i < casesList.size(); ++i) {
        const Case& c = casesList[i];
        if (caseName) caseName->text = c.caseName + " 宝箱";
        if (caseImg) caseImg->sprite = c.caseImage;
        if (caseKeyImg) caseKeyImg->sprite = c.caseKeyImage;
        int32_t keys = keyCount(e.settings(), static_cast<int32_t>(i));
        if (caseKeyCount) caseKeyCount->text = std::to_string(keys);
        if (OpenButton) {
            // ButtonId::GetId parses this name back into the case index.
            OpenButton->name = std::to_string(i);
            if (Object* none = OpenButton->find("NoKeys")) none->setActive(keys < 1);
        }
        if (!caseTemplate || !caseContent) continue;
        Object* entry = e.instantiate(*caseTemplate.get(), {0, 0}, caseContent.get());
        entry->rect.scale = {1, 1};
    }
}

} // namespace cr

namespace cr {

// With no key it shows the key message and changes nothing stored. Otherwise it spends the key
// first and then fills the strip; the roll itself runs in update(), once caseOpen is set.
void CasesSort::caseOpenButton(int32_t currentCase) {
    SettingsStore& s = engine().settings();
    if (keyCount(s, currentCase) < 1) {
        AudiosManager::play(engine(), "Info");
        if (KeyMessagePanel) KeyMessagePanel->setActive(true);
        if (caseViewPanel) caseViewPanel->setActive(false);
        return;
    }
    // Stored in the shared state because ApplyButton and CanselButton load a scene, after which
    // start() reads it back.
    if (Object* scrolled = scrolledContent()) shared(engine()).openedListAt = scrolled->rect.position;
    engine().host().holdCover(true);
    // A key message still up from an earlier press would stay over the whole roll.
    if (KeyMessagePanel) KeyMessagePanel->setActive(false);
    if (caseRandomPanel) caseRandomPanel->setActive(true);
    if (caseViewPanel) caseViewPanel->setActive(false);
    // start() sets this to false, so the toggle turns it on and update() begins to step the roll.
    caseOpen = !caseOpen;
    // The braking per second, drawn afresh for each opening, decides how far the strip travels.
    // From -590 a power of 100 stops it after 5.9 s and about 1740 units.
    rollPower = static_cast<float>(engine().random().range(60, 150));
    // The row number is kept so that countDrop and keepDrop complete the same journal row later.
    journalRow = spendKey(currentCase);
    CasesRandom(currentCase);
}

// Takes the key without checking that there is one; caseOpenButton has checked before. The row
// added here holds no drop yet, and the returned index is the handle for filling it in.
size_t CasesSort::spendKey(int32_t caseIndex) {
    SettingsStore& s = engine().settings();
    addKeys(s, caseIndex, -1);
    addToCounter(s, "achievement0", 1);
    addToCounter(s, "achievement4", 1);
    JournalRow opening;
    opening.time = engine().clock().now();
    opening.caseIndex = caseIndex;
    opening.balance = storedBalance(s);
    return JournalTable::of(s).add(opening);
}

// fillStrip indexes the case and uses the strip unchecked, so both are tested here.
void CasesSort::CasesRandom(int32_t caseID) {
    if (caseID < 0 || caseID >= static_cast<int32_t>(casesList.size()) || !rollPanel) {
        engine().log().warn("CasesRandom: no case " + std::to_string(caseID) + " in the catalogue");
        return;
    }
    fillStrip(caseID, *rollPanel);
}

// Makes up to 50 tiles, each from two draws: a level from the draw table, then a weapon within
// that level. The draws come from the engine's random source in this order, so adding, removing or
// swapping one changes the tiles that follow for the same seed. The caller guarantees a valid
// caseID.
void CasesSort::fillStrip(int32_t caseID, Object& strip) {
    const Case& chosen = casesList[static_cast<size_t>(caseID)];
    const DrawTable& draws = DrawTable::roll();
    Engine& e = engine();
    for (int i = 0; i < 50; ++i) {
        int32_t level = draws.levelOf(e.random().range(0, draws.draws()));
        // On noLevel the block is skipped and weaponIndex and dropId keep their values, so the
        // tile repeats the weapon drawn before it.
        if (level != DrawTable::noLevel) {
            const auto& list = *chosen.level(level);
            if (list.empty()) {
                engine().log().warn("CasesRandom: case " + std::to_string(caseID) + " has no weapon of level " +
                                    std::to_string(level));
                // No tile is made for an empty level, so the strip can end up with fewer than 50.
                continue;
            }
            weaponIndex = level;
            dropId = e.random().range(0, static_cast<int32_t>(list.size()));
            if (static_cast<size_t>(level) < weaponImages.size() && weaponImages[static_cast<size_t>(level)])
                weaponImages[static_cast<size_t>(level)]->sprite = list[static_cast<size_t>(dropId)].itemSprite;
        }
        Object* tmpl = static_cast<size_t>(weaponIndex) < WeaponLevelTemplates.size()
                           ? WeaponLevelTemplates[static_cast<size_t>(weaponIndex)].get()
                           : nullptr;
        if (!tmpl) continue;
        Object* tile = e.instantiate(*tmpl, {0, 0}, &strip);
        // The id is the whole record of what the tile is: for case 2, level 3, weapon 1 its pieces
        // are 2, 3 and 1, in the order countDrop reads them.
        tile->name = fillItemId(caseID, weaponIndex, dropId);
        tile->rect.scale = {1, 1};
    }
}

void CasesSort::update() {
    // Comes before the caseOpen test because the place is held while the list is showing, when no
    // case is open.
    if (listPlace) holdListPlace();
    if (!caseOpen) return;
    // A fast roll plays the frames of the normal roll three to a frame: each extra roll step
    // follows a strip step, as the next frame's would (whichever of the two runs first), so the
    // draws, the stop, the drop and the ticks are those of the normal roll.
    const int steps = engine().settings().getInt(fastRollKey) == 1 ? fastRollSteps : 1;
    Roll* strip = rollPanel ? rollPanel->getComponent<Roll>() : nullptr;
    for (int i = 0; i < steps; ++i) {
        if (i > 0 && strip && rollPanel->activeInHierarchy()) strip->slide();
        rollStep();
    }
}

// The one strip of this screen needs no limit on how far up the marker looks, hence the infinite
// reach.
void CasesSort::rollStep() {
    Engine& e = engine();
    Object* rest = stepRoll(e, shared(e).rollSpeed, rollPower, lineChecker.get(),
                            std::numeric_limits<float>::infinity(), checkSprite, soundCheck, indexCheck);
    // stepRoll returns the resting tile again on every later step. The drop panel, which
    // resolveDrop activates, is what makes the drop count once; opening it anywhere else before
    // the stop would block the drop.
    if (rest && dropedWeaponPanel && !dropedWeaponPanel->activeSelf()) resolveDrop(*rest);
}

// One step of a roll: brakes the speed, finds the tile under the marker, plays the ticks, and
// returns the tile once the strip has stopped on it, or null until then. It does not move the
// strip; the caller does that with the speed left here. All state comes in by reference, so
// several strips can roll side by side. With power 100 and a step of 0.02 s, -590 becomes -588.
Object* stepRoll(Engine& e, float& rollSpeed, float rollPower, const Object* marker, float reach, Ref<HitBox>& under,
                 bool& soundCheck, std::string& indexCheck) {
    float step = rollPower * e.time().steadyDeltaTime();
    // 1. Decelerate toward 0 without passing it.
    if (std::fabs(rollSpeed) <= step) rollSpeed = 0;
    else
        rollSpeed += rollSpeed < 0 ? step : -step;

    // 2. The tile under the marker: the first hit shape straight up from it.
    Object* tile = nullptr;
    if (marker) {
        RayHit hit = raycast(e, marker->worldPosition(), {0, 1}, reach);
        // Also set when nothing is hit, so it follows the marker on each step. After the stop it
        // holds the dropped tile, which ApplyButton reads through checkSprite.
        under = hit.box;
        if (hit) tile = &hit.box->object();
    }

    // 3. Exactly one branch.
    Object* rest = nullptr;
    if (tile && rollSpeed != 0) {
        // A tile ticks once. When tile B replaces A, the name check at the end clears soundCheck,
        // and the following step plays the sound and records B.
        if (!soundCheck) {
            AudiosManager::play(e, "Roll");
            indexCheck = tile->name;
            soundCheck = true;
        }
    } else if (tile) {
        rest = tile;
    } else if (rollSpeed == 0) {
        // Stopped in a gap: creep on in the same direction.
        rollSpeed = std::min(-10 + step, 3.f);
        // With a step of 2 the speed is now -8, so the strip moves again and the next steps brake
        // it anew. This repeats until a tile is under the marker, so a roll does not end without a
        // drop.
        return nullptr;
    } else {
        // A mark for the gap that differs from the tiles' ids. It makes the next tile count as new
        // even when it has the same name as the last, as repeated weapons do.
        indexCheck = "#";
        return nullptr;
    }
    // 4.
    if (indexCheck != tile->name) soundCheck = false;
    return rest;
}

// Returns true while the strip is moving and false once it has its drop; a filled drop also makes
// further calls do nothing. The caller reads the result from drop.
bool StripRoll::step(Engine& e, Object& strip, const Object* marker, float reach) {
    if (!drop.empty()) return false;
    if (Object* rest = stepRoll(e, speed, power, marker, reach, under, soundCheck, indexCheck)) {
        drop = rest->name;
        return false;
    }
    // This roll slides its strip itself with its own speed, where the case screen's strip reads
    // the shared one. On the step that finds the drop the strip is not moved.
    strip.rect.position.x += speed * e.time().steadyDeltaTime();
    return true;
}

// Counts the drop before showing it, since the reveal needs the identity that countDrop draws. An
// id that names no catalogue weapon still opens the panel, with price 0, no name and no identity.
void CasesSort::resolveDrop(Object& tile) {
    if (dropedWeaponImage)
        if (auto* shown = tile.getComponent<Image>()) dropedWeaponImage->sprite = shown->sprite;
    const Item* won = countDrop(tile.name, dropIdentity, journalRow);
    // This is the catalogue's price; the price by condition goes into the journal row.
    if (won && droppedWeaponPrice) droppedWeaponPrice->text = moneyText(won->itemPrice);
    AudiosManager::play(engine(), "OpenCase");
    if (dropedWeaponPanel) {
        dropedWeaponPanel->setActive(true);
        const std::vector<std::string> pieces = splitItemId(tile.name);
        if (auto* reveal = dropedWeaponPanel->getComponent<Reveal>())
            reveal->play(pieces.size() >= 3 ? parsePiece(pieces[1]) : -1, won ? won->itemPrice : 0,
                         won ? won->itemName : "", tile, won ? &dropIdentity : nullptr, grading);
    }
    delayedInterstitial(engine(), 0.8f);
}

// Tallies a drop and completes its journal row, without storing anything in the inventory. Returns
// null when the id has fewer than three pieces or names no weapon; the opening is then still
// counted, the row gets price 0, and identity is left as it was.
const CasesSort::Item* CasesSort::countDrop(const std::string& itemId, DropIdentity& identity,
                                            std::optional<size_t> row) {
    SettingsStore& s = engine().settings();
    std::vector<std::string> pieces = splitItemId(itemId);
    addToCounter(s, "CasesAll", 1);
    int32_t level = -1;
    const Item* won = nullptr;
    if (pieces.size() >= 3) {
        int32_t c = parsePiece(pieces[0]), w = parsePiece(pieces[2]);
        level = parsePiece(pieces[1]);
        won = weapon(c, level, w);
        if (won) identity = drawIdentity(engine().random(), grading, won->wearLow, won->wearHigh);
        // Levels 1 and 2 have no counter of their own. The level comes from the id, so it is
        // counted even if the weapon lookup failed.
        const char* counter = level == 0   ? "achievement2"
                              : level == 3 ? "achievement3"
                              : level == 4 ? "achievement1"
                                           : nullptr;
        if (counter) addToCounter(s, counter, 1);
    }
    changeJournalRow(s, row, [&](JournalRow& r) {
        r.item = itemId;
        // Stays -1 when the id could not be split, so the row does not claim a rarity.
        r.rarity = isRarity(level) ? level : -1;
        r.price = won ? identity.price(grading, won->itemPrice) : 0;
        r.wear = won ? identity.wear : 0;
        r.tallied = won && identity.tallied;
    });
    return won;
}

void CasesSort::ApplyButton() {
    HitBox* kept = checkSprite.get();
    // The keep button lives on the drop panel, so a tile has been recorded; without one
    // there is nothing to store and the entry would be unreadable.
    if (!kept) return;
    SettingsStore& s = engine().settings();
    // Uses the identity drawn when the drop was counted, so the entry stored has the condition the
    // player was shown.
    if (const std::optional<int32_t> n = keepDrop(kept->object().name, dropIdentity, journalRow)) {
        // A full grid keeps the entry but shows no view of it, and says so.
        const char* said = Inventory::hasRoomFor(grading, s, *n) ? "{0} went to your inventory" : fullGridText;
        if (auto id = parseItemId(kept->object().name))
            if (const Item* w = weapon(id->caseIndex, id->level, id->weapon))
                Notice::post(engine(), LanguageManager::getLanguageText(engine(), said, w->itemName));
    }
    caseOpen = !caseOpen;
    // Releases the hold that caseOpenButton placed; CanselButton, the other way out, does the
    // same.
    engine().host().holdCover(false);
    SceneManager::of(engine()).loadScene(0);
}

// Stores the drop as a new inventory entry and returns its number, or nothing when no number is
// left. The identity is taken by value because talliedAt is filled in on this copy.
std::optional<int32_t> CasesSort::keepDrop(const std::string& itemId, DropIdentity identity,
                                           std::optional<size_t> row) {
    SettingsStore& s = engine().settings();
    // After the highest entry stored, whatever the count says: a keep never overwrites one.
    const std::optional<int32_t> highest = highestInventoryEntry(s);
    // With 7 as the highest entry the new one is 8; an empty inventory starts at 0.
    const int32_t n = highest ? saturatingAdd(*highest, 1) : 0;
    // Refuses the largest number too, because inv_count is set to n + 1 below and that would
    // overflow.
    if (n == std::numeric_limits<int32_t>::max()) {
        engine().log().warn("ApplyButton: the inventory has no entry number left; the drop is not kept");
        return std::nullopt;
    }
    s.setString(numberedKey("InvId", n), itemId);
    // The value of the counter that spendKey raises with each key spent.
    identity.talliedAt = s.getInt("achievement0");
    storeIdentity(s, n, identity);
    s.setInt("inv_count", n + 1);
    changeJournalRow(s, row, [&](JournalRow& r) {
        // Ties the journal row to the entry, so the opening can be matched with what was kept.
        r.entry = n;
        r.fate = JournalFate::Kept;
    });
    // The entry is stored even for an id the catalogue does not know, but the collection takes
    // known weapons alone. weapon() has checked the case index by the time casesList is indexed.
    if (auto id = parseItemId(itemId))
        if (weapon(id->caseIndex, id->level, id->weapon))
            Collection::keep(s, casesList[static_cast<size_t>(id->caseIndex)], *id);
    return n;
}

// Leaves without storing an entry. The counters and the journal row written by countDrop remain,
// as does the spent key.
void CasesSort::CanselButton() {
    caseOpen = !caseOpen;
    engine().host().holdCover(false);
    SceneManager::of(engine()).loadScene(0);
}

// Hides the message; no keys are added here.
void CasesSort::BuyMoreKeys() {
    if (KeyMessagePanel) KeyMessagePanel->setActive(false);
}

// Fills and opens the sell panel for inventory entry n; nothing is sold yet. It leaves the id in
// sName, the price in ownPrice and the number in iNum, and SellThisItem works from these three, so
// it has to run first.
void CasesSort::SellItem(int32_t c, int32_t l, int32_t w, int32_t n) {
    sName = fillItemId(c, l, w);
    const Item* item = weapon(c, l, w);
    // For an unknown weapon nprice keeps its earlier value, which is why the texts below test item
    // rather than the price.
    if (item) nprice = item->itemPrice;
    if (spriteSell) {
        // No picture at all rather than the one of the weapon viewed before.
        spriteSell->sprite = item ? item->itemSprite : Sprite();
        spriteSell->object().setActive(item != nullptr);
    }
    if (priceSell)
        priceSell->text = item ? moneyText(nprice) : LanguageManager::getLanguageText(engine(), unknownItemText);
    // The condition is stored per entry, so two entries of the same weapon can have different own
    // prices.
    const DropIdentity identity = storedIdentity(engine().settings(), n);
    ownPrice = identity.price(grading, nprice);
    if (conditionSell) conditionSell->text = item ? identityText(engine(), grading, identity, true) : "";
    if (ownPriceSell) ownPriceSell->text = item ? moneyText(ownPrice) : "";
    // Turned back on for a known weapon, since the panel may have shown an unknown one before.
    if (sellButton) sellButton->interactable = item != nullptr;
    if (weaponSell) weaponSell->text = item ? LanguageManager::getLanguageText(engine(), item->itemName) : "";
    if (raritySell) {
        // The level is the id's own, known or not; an unknown weapon names none.
        raritySell->text = item && isRarity(l) ? LanguageManager::getLanguageText(engine(), rarityNames[l]) : "";
        if (item && isRarity(l)) raritySell->color = rarityColors[l];
    }
    shared(engine()).iNum = n;
    if (sellPanel) sellPanel->setActive(true);
}

// Sells the entry shown, at the own price SellItem worked out from its condition, then loads scene
// 1.
void CasesSort::SellThisItem() {
    SettingsStore& s = engine().settings();
    std::string key = numberedKey("InvId", shared(engine()).iNum);
    // The entry must still hold the id the panel was filled with; if it has been sold or changed
    // since, the price shown no longer belongs to it and nothing happens.
    if (s.getString(key) != sName) return;
    // An entry that names no catalogue weapon has no price: the panel's would be another's.
    auto id = parseItemId(sName);
    if (!id || !weapon(id->caseIndex, id->level, id->weapon)) return;
    Inventory::sellEntry(s, shared(engine()).iNum, ownPrice);
    if (sellPanel) sellPanel->setActive(false);
    SceneManager::of(engine()).loadScene(1);
}

} // namespace cr
