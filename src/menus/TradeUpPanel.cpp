/*
 * Lets the player choose stored weapons of one level, previews what TradeUp makes of them and has
 * it sign the contract. ShowLevel rebuilds the candidates from the settings and Toggle edits the
 * choice; both end in showChoice, which derives the texts, frames and result rows from
 * chosenInputs. A choice is held as entry numbers, and each pick cell carries its number as its
 * name, which TradeUpPick turns back into a call to Toggle. Sign works on the stored settings and
 * then reloads the scene, so it leaves the lists here as they are.
 */
#include "menus/TradeUpPanel.h"

#include <algorithm>
#include <cstdio>

#include "game/CasesSort.h"
#include "game/Rarity.h"
#include "game/SavedState.h"
#include "localisation/LanguageManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/scene/SceneManager.h"
#include "platform/storage/SettingsStore.h"
#include "services/Notice.h"

namespace cr {

void TradeUpPanel::describe(Describe<TradeUpPanel>& d) {
    d.field("casesSort", &TradeUpPanel::casesSort);
    d.field("levelTabs", &TradeUpPanel::levelTabs);
    d.field("chosen", &TradeUpPanel::chosen);
    d.field("summary", &TradeUpPanel::summary);
    d.field("signButton", &TradeUpPanel::signButton);
    d.field("noneNote", &TradeUpPanel::noneNote);
    d.field("picks", &TradeUpPanel::picks);
    d.field("pickTemplate", &TradeUpPanel::pickTemplate);
    d.field("pickFrame", &TradeUpPanel::pickFrame);
    d.field("pickPicture", &TradeUpPanel::pickPicture);
    d.field("pickWear", &TradeUpPanel::pickWear);
    d.field("results", &TradeUpPanel::results);
    d.field("resultTemplate", &TradeUpPanel::resultTemplate);
    d.field("resultPicture", &TradeUpPanel::resultPicture);
    d.field("resultName", &TradeUpPanel::resultName);
    d.field("resultChance", &TradeUpPanel::resultChance);
    d.field("resultPrice", &TradeUpPanel::resultPrice);
    d.op("Show", &TradeUpPanel::Show);
    d.op("ShowLevel", &TradeUpPanel::ShowLevel);
    d.op("Toggle", &TradeUpPanel::Toggle);
    d.op("Sign", &TradeUpPanel::Sign);
}
CASEROLL_COMPONENT(TradeUpPanel);

namespace {

constexpr Color unpicked{0x2a / 255.f, 0x32 / 255.f, 0x46 / 255.f, 1};
constexpr Color tabOff{0x2a / 255.f, 0x32 / 255.f, 0x46 / 255.f, 1};

} // namespace

void TradeUpPanel::Show() {
    object().setActive(true);
    ShowLevel(0);
}

// A level out of range leaves the panel as it was. Otherwise the earlier choice is dropped, even
// when the same level is shown again, because picked may hold only entries that are among the
// candidates.
void TradeUpPanel::ShowLevel(int32_t shown) {
    if (shown < 0 || shown > TradeUp::highestInputLevel) return;
    Engine& e = engine();
    level = shown;
    picked.clear();
    candidates.clear();
    const CasesSort* cs = casesSort.get();
    if (cs)
        forEachStoredEntry(e.settings(), [&](int32_t n, const std::string& item) {
            // Entries whose id does not parse, or for which TradeUp::input gives nothing, are left
            // out, so the list can be shorter than the number of stored entries.
            if (const auto id = parseItemId(item); id && id->level == level)
                if (auto in = TradeUp::input(e.settings(), cs->casesList, cs->grading, n)) candidates.push_back(*in);
        });
    // The sort is stable, so weapons of equal price keep the order in which the entries were
    // visited.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const TradeUp::Input& a, const TradeUp::Input& b) { return a.price < b.price; });
    for (size_t l = 0; l < levelTabs.size(); ++l)
        if (levelTabs[l]) levelTabs[l]->color = static_cast<int32_t>(l) == level ? rarityColors[l] : tabOff;
    if (noneNote) noneNote->setActive(static_cast<int32_t>(candidates.size()) < TradeUp::inputs);
    buildPicks();
    showChoice();
}

// A chosen entry is taken out. Any other is added only while fewer than TradeUp::inputs are chosen
// and only if it is a candidate; with the choice full, a further pick changes nothing until one is
// taken out.
void TradeUpPanel::Toggle(int32_t entry) {
    const auto at = std::find(picked.begin(), picked.end(), entry);
    if (at != picked.end()) picked.erase(at);
    else if (static_cast<int32_t>(picked.size()) < TradeUp::inputs &&
             std::any_of(candidates.begin(), candidates.end(),
                         [&](const TradeUp::Input& c) { return c.entry == entry; }))
        picked.push_back(entry);
    showChoice();
}

// Gives the inputs in the order they were chosen, not by price. An entry without a candidate adds
// nothing.
std::vector<TradeUp::Input> TradeUpPanel::chosenInputs() const {
    std::vector<TradeUp::Input> in;
    for (int32_t entry : picked)
        for (const TradeUp::Input& c : candidates)
            if (c.entry == entry) in.push_back(c);
    return in;
}

void TradeUpPanel::buildPicks() {
    Engine& e = engine();
    const CasesSort* cs = casesSort.get();
    if (!cs || !picks || !pickTemplate) return;
    for (const auto& cell : picks->children()) e.destroy(*cell);
    picks->rect.position = {0, 0};
    // The template's frame is set before the copies are made, so each cell starts unpicked;
    // showChoice then colours the chosen ones.
    if (pickFrame) pickFrame->color = unpicked;
    for (const TradeUp::Input& c : candidates) {
        if (const CasesSort::Item* w = cs->weapon(c.id.caseIndex, c.id.level, c.id.weapon); w && pickPicture)
            pickPicture->sprite = w->itemSprite;
        if (pickWear) {
            char wear[16];
            // Three decimals, rounded: a wear of 0.07152 reads 0.072.
            std::snprintf(wear, sizeof wear, "%.3f", static_cast<double>(c.identity.wear));
            pickWear->text = std::string(wear) + "  " + moneyText(c.price);
        }
        Object* cell = e.instantiate(*pickTemplate.get(), {0, 0}, picks.get());
        // The name is the cell's only link to its entry. showChoice and TradeUpPick::Toggle both
        // read it back with parsePiece, so it must stay the plain number.
        cell->name = std::to_string(c.entry);
        cell->rect.scale = {1, 1};
    }
}

void TradeUpPanel::showChoice() {
    Engine& e = engine();
    const CasesSort* cs = casesSort.get();
    if (!cs || !picks || !results || !resultTemplate) return;
    const std::vector<TradeUp::Input> in = chosenInputs();
    // When this comes back empty, the expected value is left out of the summary, the sign button
    // is hidden and no result rows are made.
    const std::vector<TradeUp::Outcome> outcomes = TradeUp::outcomes(cs->casesList, cs->grading, in);
    if (chosen) chosen->text = LanguageManager::getLanguageText(e, chosenText, std::to_string(in.size()));
    if (summary) {
        summary->text =
            LanguageManager::getLanguageText(e, summaryText, moneyText(static_cast<float>(TradeUp::total(in))));
        if (!outcomes.empty())
            summary->text +=
                "   " + LanguageManager::getLanguageText(
                            e, expectedText, moneyText(static_cast<float>(TradeUp::expectedValue(outcomes))));
    }
    if (signButton) signButton->setActive(!outcomes.empty());

    // Only the frames change with a choice: a large inventory's cells are made once a level.
    for (const auto& cell : picks->children())
        if (Image* frame = cell->getComponent<Image>()) {
            const bool isPicked = std::find(picked.begin(), picked.end(), parsePiece(cell->name)) != picked.end();
            frame->color = isPicked ? rarityColors[level] : unpicked;
        }

    // Unlike the pick cells, the rows are made again for each choice, as the outcomes are worked
    // out from the whole set of inputs.
    for (const auto& row : results->children()) e.destroy(*row);
    for (const TradeUp::Outcome& o : outcomes) {
        const CasesSort::Item* w = cs->weapon(o.id.caseIndex, o.id.level, o.id.weapon);
        if (resultPicture && w) resultPicture->sprite = w->itemSprite;
        if (resultName && w) {
            resultName->text = w->itemName;
            resultName->color = rarityColors[o.id.level];
        }
        if (resultChance) resultChance->text = percentText(o.chance, 1);
        if (resultPrice) resultPrice->text = moneyText(o.price);
        Object* row = e.instantiate(*resultTemplate.get(), {0, 0}, results.get());
        row->name = fillItemId(o.id.caseIndex, o.id.level, o.id.weapon);
        row->rect.scale = {1, 1};
    }
    if (LanguageManager* m = LanguageManager::shared(e)._instance.get()) m->changeTextPart(object());
}

void TradeUpPanel::Sign() {
    Engine& e = engine();
    const CasesSort* cs = casesSort.get();
    if (!cs) return;
    // The inputs are collected afresh here, and TradeUp::sign has the last word: without an entry
    // number there is no notice and no reload, and the panel stays open with its choice.
    const std::optional<int32_t> made =
        TradeUp::sign(e.settings(), cs->casesList, cs->grading, chosenInputs(), e.random(), e.clock().now());
    if (!made) return;
    // The new weapon is read back from its stored entry to name it. If the id does not parse or
    // the weapon is not found, only the log line and the notice are skipped; the reload still
    // follows.
    if (const auto id = parseItemId(e.settings().getString(numberedKey("InvId", *made))))
        if (const CasesSort::Item* w = cs->weapon(id->caseIndex, id->level, id->weapon)) {
            e.log().line("TradeUpPanel: signed, " + fillItemId(id->caseIndex, id->level, id->weapon) +
                         " kept in entry " + std::to_string(*made));
            Notice::post(e, LanguageManager::getLanguageText(e, signedNotice, w->itemName));
        }
    // As a keep: the stored settings changed, every view is built again from them.
    SceneManager::of(e).loadScene(0);
}

void TradeUpPick::describe(Describe<TradeUpPick>& d) {
    d.required("panel", &TradeUpPick::panel);
    d.op("Toggle", &TradeUpPick::Toggle);
}
CASEROLL_COMPONENT(TradeUpPick);

void TradeUpPick::Toggle() {
    if (panel) panel->Toggle(parsePiece(object().name));
}

} // namespace cr
