/*
 * Fills a panel with one case's weapons, rarest level first, and the measured chance of each. The
 * catalogue decides which rows there are, and the measurement only supplies figures, so a case
 * without usable figures still lists its weapons, with dashes. Labels are written on the templates
 * and the templates then copied, so each fill has to come before its copy. The measurement is read
 * on the first valid showing and kept. A button on a case entry starts it all by passing the case
 * index it reads from an object's name.
 */
#include "game/OddsPanel.h"

#include "game/CasesSort.h"
#include "game/Rarity.h"
#include "game/SavedState.h"
#include "localisation/LanguageManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/ui/Graphics.h"

namespace cr {

// `content` and the level and weapon templates are required because ShowOdds dereferences them
// untested. The plain fields are tested before use, so a layout may leave them out; without
// conditionTemplate the weapon rows simply get no condition cells.
void OddsPanel::describe(Describe<OddsPanel>& d) {
    d.required("casesSort", &OddsPanel::casesSort);
    d.field("oddsFile", &OddsPanel::oddsFile);
    d.field("title", &OddsPanel::title);
    d.field("caseImage", &OddsPanel::caseImage);
    d.field("note", &OddsPanel::note);
    d.required("content", &OddsPanel::content);
    d.required("levelTemplate", &OddsPanel::levelTemplate);
    d.field("levelName", &OddsPanel::levelName);
    d.field("levelChance", &OddsPanel::levelChance);
    d.required("weaponTemplate", &OddsPanel::weaponTemplate);
    d.field("weaponStripe", &OddsPanel::weaponStripe);
    d.field("weaponPicture", &OddsPanel::weaponPicture);
    d.field("weaponName", &OddsPanel::weaponName);
    d.field("weaponPrice", &OddsPanel::weaponPrice);
    d.field("weaponChance", &OddsPanel::weaponChance);
    d.field("conditionTemplate", &OddsPanel::conditionTemplate);
    d.field("conditionName", &OddsPanel::conditionName);
    d.field("conditionChance", &OddsPanel::conditionChance);
    d.op("ShowOdds", &OddsPanel::ShowOdds);
}
CASEROLL_COMPONENT(OddsPanel);

void OddsButton::describe(Describe<OddsButton>& d) {
    d.required("openButton", &OddsButton::openButton);
    d.required("panel", &OddsButton::panel);
    d.op("ShowOdds", &OddsButton::ShowOdds);
}
CASEROLL_COMPONENT(OddsButton);

// The index is read from the name at each press, not stored, so it follows the entry's current
// name.
void OddsButton::ShowOdds() {
    if (panel && openButton) panel->ShowOdds(parsePiece(openButton->name));
}

namespace {

// 250000 -> "250,000".
std::string grouped(long n) {
    std::string digits = std::to_string(n);
    // Works from the right, so an inserted comma does not shift the places still to come: 1234567
    // becomes "1234,567" at 4, then "1,234,567" at 1. With three digits or fewer the loop does not
    // run.
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), 1, ',');
    return digits;
}

// Stands for an unknown share, so it cannot be mistaken for a measured share of zero.
constexpr const char* noFigure = "–";

} // namespace

// `loaded` is assigned once, so the returned reference and the records found through it stay good
// for later showings.
const OddsData& OddsPanel::odds() {
    if (!loaded) {
        try {
            loaded = OddsData::parse(engine().resources().readText(oddsFile), oddsFile);
        } catch (const std::exception& e) {
            engine().log().warn(std::string("OddsPanel: no measured odds: ") + e.what());
            // An empty measurement is stored after a failure too. It marks the read as done, so
            // the file is not tried, nor the warning logged, at each showing, and find then gives
            // null for the case asked for.
            loaded = OddsData();
        }
    }
    return *loaded;
}

void OddsPanel::addConditionCells(Object& row, const Grading& grading, const CaseOdds::Weapon* measured) {
    Object* cells = row.find(conditionsChild);
    if (!cells || !conditionTemplate) return;
    // A measurement of other conditions than the catalogue's says nothing of these.
    if (measured && measured->conditionDrops.size() != grading.conditions.size()) measured = nullptr;
    // An empty share gives the dash. The template's own labels are rewritten for each cell, and
    // the copy takes them as they stand at that moment.
    const auto cell = [&](const std::string& name, std::optional<double> share) {
        if (conditionName) conditionName->text = name;
        if (conditionChance) conditionChance->text = share ? percentText(*share, conditionDecimals) : noFigure;
        Object* copy = engine().instantiate(*conditionTemplate.get(), {0, 0}, cells);
        copy->name = name; // a script finds a weapon's cell by its condition
        copy->rect.scale = {1, 1};
    };
    // k indexes both lists, which the size check above makes safe to do: with four measured
    // conditions against five in the catalogue, `measured` is null by now and all the cells show
    // dashes, the tallied one included.
    for (size_t k = 0; k < grading.conditions.size(); ++k)
        cell(grading.conditions[k].name, measured ? std::optional(measured->conditionShare(k)) : std::nullopt);
    cell(grading.tallied.name, measured ? std::optional(measured->talliedShare()) : std::nullopt);
}

// A bad index leaves the panel as it was, since nothing is touched before the check. After it, a
// missing or outdated measurement costs only the figures.
void OddsPanel::ShowOdds(int32_t caseIndex) {
    Engine& e = engine();
    const CasesSort* cs = casesSort.get();
    if (!cs || caseIndex < 0 || caseIndex >= static_cast<int32_t>(cs->casesList.size())) {
        e.log().warn("OddsPanel: no case " + std::to_string(caseIndex) + " in the catalogue");
        return;
    }
    const CasesSort::Case& c = cs->casesList[static_cast<size_t>(caseIndex)];
    const CaseOdds* measured = odds().find(caseIndex);
    // Shares are looked up below by level and position in the catalogue's lists. Were the weapons
    // in another order, figures would land on the wrong rows; were there fewer, the lookup would
    // run past the end.
    if (measured && !measured->describes(c)) {
        e.log().warn("OddsPanel: the measured odds of case " + std::to_string(caseIndex) +
                     " are of other weapons; remake them with caseroll odds --all --json");
        measured = nullptr;
    }
    if (title) title->text = c.caseName;
    if (caseImage) caseImage->sprite = c.caseImage;
    if (note)
        note->text = measured ? LanguageManager::getLanguageText(e, measuredNote, grouped(measured->openings))
                              : LanguageManager::getLanguageText(e, unmeasuredNote);

    // Clears the rows of the previous showing and undoes its scrolling, so the new case starts at
    // the top of its list.
    for (const auto& row : content->children()) e.destroy(*row);
    content->rect.position = {0, 0};
    // Counts down from gold (4) to blue (0). The header is copied before its weapons because the
    // order of copying is the order in `content`.
    for (int l = 4; l >= 0; --l) {
        if (levelName) {
            levelName->text = rarityNames[l];
            levelName->color = rarityColors[l];
        }
        if (levelChance) {
            levelChance->text = measured ? percentText(measured->levelShare(l), shareDecimals) : noFigure;
            levelChance->color = rarityColors[l];
        }
        e.instantiate(*levelTemplate.get(), {0, 0}, content.get())->rect.scale = {1, 1};
        const auto& weapons = *c.level(l);
        for (size_t w = 0; w < weapons.size(); ++w) {
            if (weaponStripe) weaponStripe->color = rarityColors[l];
            if (weaponPicture) weaponPicture->sprite = weapons[w].itemSprite;
            if (weaponName) weaponName->text = weapons[w].itemName;
            if (weaponPrice) weaponPrice->text = moneyText(weapons[w].itemPrice);
            if (weaponChance)
                weaponChance->text = measured ? percentText(measured->weaponShare(l, w), shareDecimals) : noFigure;
            Object* row = e.instantiate(*weaponTemplate.get(), {0, 0}, content.get());
            // The name is the item id made of case, level and position, so a row can be found by
            // the weapon it shows.
            row->name = fillItemId(caseIndex, l, static_cast<int32_t>(w));
            row->rect.scale = {1, 1};
            addConditionCells(*row, cs->grading, measured ? &measured->weapons[static_cast<size_t>(l)][w] : nullptr);
        }
    }
    object().setActive(true);
    // The copies carry the catalogue's own texts: each showing puts them in the shown language.
    if (LanguageManager* m = LanguageManager::shared(e)._instance.get()) m->changeTextPart(object());
}

} // namespace cr
