/*
 * Shows how much of a case the player has collected, pays for a complete one and lists the paid
 * ones as badges. An entry's button passes its case index to the panel, which reads the stored
 * collection, fills one template cell per weapon and copies it. Claiming works on the case shown
 * last and then redraws the panel from the settings. The badges are rebuilt from the same paid
 * marks whenever their object is enabled.
 */
#include "menus/CollectionPanel.h"

#include "game/CasesSort.h"
#include "game/Collection.h"
#include "game/Rarity.h"
#include "game/SavedState.h"
#include "localisation/LanguageManager.h"
#include "menus/IAP_Rewarded.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/storage/SettingsStore.h"
#include "services/Notice.h"

namespace cr {

void CollectionPanel::describe(Describe<CollectionPanel>& d) {
    d.field("casesSort", &CollectionPanel::casesSort);
    d.field("title", &CollectionPanel::title);
    d.field("caseImage", &CollectionPanel::caseImage);
    d.field("count", &CollectionPanel::count);
    d.field("reward", &CollectionPanel::reward);
    d.field("claimButton", &CollectionPanel::claimButton);
    d.field("content", &CollectionPanel::content);
    d.field("weaponTemplate", &CollectionPanel::weaponTemplate);
    d.field("weaponFrame", &CollectionPanel::weaponFrame);
    d.field("weaponPicture", &CollectionPanel::weaponPicture);
    d.field("weaponName", &CollectionPanel::weaponName);
    d.op("ShowCollection", &CollectionPanel::ShowCollection);
    d.op("Claim", &CollectionPanel::Claim);
}
CASEROLL_COMPONENT(CollectionPanel);

namespace {

// The low alpha fades the picture of a missing weapon; a held one is tinted plain white, which
// leaves its colours unchanged.
constexpr Color missingTint{0.35f, 0.38f, 0.45f, 0.35f};
constexpr Color missingFrame{0x2a / 255.f, 0x32 / 255.f, 0x46 / 255.f, 1};
constexpr Color missingName{0x6b / 255.f, 0x74 / 255.f, 0x88 / 255.f, 1};
constexpr Color heldName{0xee / 255.f, 0xf2 / 255.f, 0xfa / 255.f, 1};

} // namespace

void CollectionPanel::ShowCollection(int32_t caseIndex) {
    Engine& e = engine();
    const CasesSort* cs = casesSort.get();
    // Tested before anything is changed, so a bad index leaves the panel showing what it did
    // before.
    if (!cs || caseIndex < 0 || caseIndex >= static_cast<int32_t>(cs->casesList.size()) || !content ||
        !weaponTemplate) {
        e.log().warn("CollectionPanel: no case " + std::to_string(caseIndex) + " in the catalogue");
        return;
    }
    // Claim() takes no argument and acts on this case.
    shownCase = caseIndex;
    const CasesSort::Case& c = cs->casesList[static_cast<size_t>(caseIndex)];
    // Read from the settings on every call, which is why Claim() can refresh the panel just by
    // calling this again.
    const Collection held = Collection::of(e.settings(), c, caseIndex);
    const bool paid = Collection::paid(e.settings(), caseIndex);
    if (title) title->text = c.caseName;
    if (caseImage) caseImage->sprite = c.caseImage;
    if (count) count->text = std::to_string(held.count()) + " / " + std::to_string(held.size());
    if (reward)
        reward->text = paid ? LanguageManager::getLanguageText(e, paidText)
                            : LanguageManager::getLanguageText(e, rewardText, moneyText(Collection::reward(c)));
    if (claimButton) claimButton->setActive(held.complete() && !paid);

    // The cells of the previous showing go first, or the new case's weapons would be added after
    // them.
    for (const auto& cell : content->children()) e.destroy(*cell);
    // An offset left from the previous case does not carry over to the new list.
    content->rect.position = {0, 0};
    // Levels run from 4 down to 0 for display only; has(), the frame colour and the cell's name
    // all use the real level number.
    for (int32_t l = 4; l >= 0; --l) {
        const auto& weapons = *c.level(l);
        for (size_t w = 0; w < weapons.size(); ++w) {
            const bool has = held.has(l, static_cast<int32_t>(w));
            // These views belong to the template, so each must be set for held and missing alike:
            // whatever one weapon leaves behind would show up in the next copy.
            if (weaponFrame) weaponFrame->color = has ? rarityColors[l] : missingFrame;
            if (weaponPicture) {
                weaponPicture->sprite = weapons[w].itemSprite;
                weaponPicture->color = has ? Color{1, 1, 1, 1} : missingTint;
            }
            if (weaponName) {
                weaponName->text = weapons[w].itemName;
                weaponName->color = has ? heldName : missingName;
            }
            Object* cell = e.instantiate(*weaponTemplate.get(), {0, 0}, content.get());
            // The name identifies the weapon by case, level and position within the level, so it
            // does not depend on where the cell stands in the list.
            cell->name = fillItemId(caseIndex, l, static_cast<int32_t>(w));
            cell->rect.scale = {1, 1};
        }
    }
    object().setActive(true);
    // The copies carry the catalogue's own texts: each showing puts them in the shown language.
    if (LanguageManager* m = LanguageManager::shared(e)._instance.get()) m->changeTextPart(object());
}

void CollectionPanel::Claim() {
    Engine& e = engine();
    const CasesSort* cs = casesSort.get();
    // shownCase is -1 until a case has been shown, so a claim before that does nothing.
    if (!cs || shownCase < 0 || shownCase >= static_cast<int32_t>(cs->casesList.size())) return;
    const CasesSort::Case& c = cs->casesList[static_cast<size_t>(shownCase)];
    // The stored collection decides, not the button's visibility: when claim() refuses, there is
    // no log line, notice or redraw. No money is added in this method itself.
    if (!Collection::claim(e.settings(), c, shownCase, e.clock().now())) return;
    e.log().line("CollectionPanel: case " + std::to_string(shownCase) + " complete, " +
                 moneyText(Collection::reward(c)) + " paid");
    // The same flag is raised after a daily reward is claimed.
    IAP_Rewarded::shared(e).checkBalance = true;
    Notice::post(e, LanguageManager::getLanguageText(e, claimedNotice, moneyText(Collection::reward(c))));
    // Redrawn after the claim, so the reward line and the claim button follow the new paid state.
    ShowCollection(shownCase);
}

void CollectionButton::describe(Describe<CollectionButton>& d) {
    d.required("openButton", &CollectionButton::openButton);
    d.required("panel", &CollectionButton::panel);
    d.op("ShowCollection", &CollectionButton::ShowCollection);
}
CASEROLL_COMPONENT(CollectionButton);

void CollectionButton::ShowCollection() {
    // The index is passed on unchecked; the panel does the range test.
    if (panel && openButton) panel->ShowCollection(parsePiece(openButton->name));
}

void CollectionBadges::describe(Describe<CollectionBadges>& d) {
    d.field("casesSort", &CollectionBadges::casesSort);
    d.required("badgeTemplate", &CollectionBadges::badgeTemplate);
    d.field("badgePicture", &CollectionBadges::badgePicture);
}
CASEROLL_COMPONENT(CollectionBadges);

void CollectionBadges::onEnable() {
    Engine& e = engine();
    // Cleared before the checks below, so without a catalogue or a template the list ends up
    // empty.
    for (const auto& badge : object().children()) e.destroy(*badge);
    const CasesSort* cs = casesSort.get();
    if (!cs || !badgeTemplate) return;
    for (size_t i = 0; i < cs->casesList.size(); ++i) {
        // Goes by the paid mark, not by completeness: a finished collection has no badge until its
        // reward is claimed.
        if (!Collection::paid(e.settings(), static_cast<int32_t>(i))) continue;
        if (badgePicture) badgePicture->sprite = cs->casesList[i].caseImage;
        Object* badge = e.instantiate(*badgeTemplate.get(), {0, 0}, &object());
        // The name is the case index, so the badge for the fourth case is "3" even when it is the
        // only one.
        badge->name = std::to_string(i);
        badge->rect.scale = {1, 1};
    }
}

} // namespace cr
