/*
 * Animates the card of a won drop: it springs in, counts its price up, and pulses a ring around
 * the winning tile, with an aura and a flash added for red and gold. play sets the texts and the
 * starting state, and update then derives each frame from the time elapsed until `playing` drops.
 * Leaving runs on a timer of its own, because a red or gold drop asks for a second press.
 */
#include "game/Reveal.h"

#include <algorithm>
#include <cmath>

#include "game/CasesSort.h"
#include "game/Condition.h"
#include "game/Rarity.h"
#include "game/SavedState.h"
#include "localisation/LanguageManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "services/AudiosManager.h"

namespace cr {

void Reveal::describe(Describe<Reveal>& d) {
    d.field("card", &Reveal::card);
    d.field("rarityLabel", &Reveal::rarityLabel);
    d.field("nameLabel", &Reveal::nameLabel);
    d.field("price", &Reveal::price);
    d.field("counter", &Reveal::counter);
    d.field("highlight", &Reveal::highlight);
    d.field("aura", &Reveal::aura);
    d.field("flash", &Reveal::flash);
    d.field("title", &Reveal::title);
    d.field("rollLeave", &Reveal::rollLeave);
    d.field("leaveLabel", &Reveal::leaveLabel);
    d.field("cases", &Reveal::cases);
    d.field("conditionLabel", &Reveal::conditionLabel);
    d.field("sellsForCaption", &Reveal::sellsForCaption);
    d.field("sellsForLabel", &Reveal::sellsForLabel);
    d.op("Leave", &Reveal::Leave);
}
CASEROLL_COMPONENT(Reveal);

namespace {

// Overshoots a little and settles at 1.
float springOut(float t) {
    // `c` sets the overshoot. The curve starts at 0, peaks near 1.12 at about t = 0.56 and comes
    // back to 1.
    const float c = 1.9f;
    float u = t - 1;
    return 1 + (c + 1) * u * u * u + c * u * u;
}

// Fast first, slow at the end: halfway through the time, 0.875 of the way is done.
float easeOut(float t) { return 1 - (1 - t) * (1 - t) * (1 - t); }

Color withAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }

} // namespace

// An unknown level gets a default colour and no rarity name. A null `identity` empties the
// condition and sale labels, so nothing stays from an earlier drop. The counter runs up to `won`,
// while the sale label shows the identity's own price.
void Reveal::play(int32_t level, float won, const std::string& name, Object& tile, const DropIdentity* identity,
                  const Grading& grading) {
    playing = true;
    strong = level == 3 || level == 4;
    elapsed = 0;
    amount = won;
    colour = isRarity(level) ? rarityColors[level] : Color{};
    if (title) title->setActive(false);
    if (rollLeave) rollLeave->setActive(false);
    if (rarityLabel) {
        rarityLabel->text = isRarity(level) ? LanguageManager::getLanguageText(engine(), rarityNames[level]) : "";
        rarityLabel->color = colour;
    }
    if (nameLabel) nameLabel->text = name.empty() ? "" : LanguageManager::getLanguageText(engine(), name);
    if (conditionLabel) conditionLabel->text = identity ? identityText(engine(), grading, *identity, false) : "";
    if (sellsForCaption)
        sellsForCaption->text = identity ? LanguageManager::getLanguageText(engine(), sellsForText) : "";
    if (sellsForLabel) sellsForLabel->text = identity ? moneyText(identity->price(grading, won)) : "";
    // Hidden while the counter runs; update swaps the two when the count is complete.
    if (price) price->setActive(false);
    if (counter) {
        counter->object().setActive(true);
        counter->text = moneyText(0);
    }
    if (Object* ring = highlight.get()) {
        RectF at = tile.worldRect();
        ring->setActive(true);
        // The ring is 28 larger than the tile each way: a tile of 200 by 150 gets one of 228 by
        // 178.
        ring->setSize({at.w + 28, at.h + 28});
        ring->setWorldPosition(at.center());
    }
    // Over the roll's "OpenCase": red and gold each sound like no other drop.
    if (strong) AudiosManager::play(engine(), level == 3 ? redSound : goldSound);
    if (aura) aura->object().setActive(strong);
    if (flash) flash->object().setActive(strong);
    // Applies time 0 at once, so the card is not seen at the scale or colours left from before.
    update();
}

// The ring is drawn by its children's images, so the colour goes to each of them and not to the
// ring object.
void Reveal::colourRing(float alpha) {
    Object* ring = highlight.get();
    if (!ring) return;
    for (auto& bar : ring->children())
        if (auto* image = bar->getComponent<Image>()) image->color = withAlpha(colour, alpha);
}

// An ordinary drop leaves at the first press. A strong one only arms, and a second press within
// leaveSeconds leaves.
void Reveal::Leave() {
    if (!strong || leaveArmed > 0) {
        if (cases) cases->CanselButton();
        return;
    }
    leaveArmed = leaveSeconds;
    if (leaveLabel) {
        // Saved only while unarmed, as an armed press returns above, so the saved text cannot be
        // the prompt itself.
        leaveText = leaveLabel->text;
        leaveLabel->text = LanguageManager::getLanguageText(engine(), leaveAgainText);
    }
}

void Reveal::update() {
    // Comes before the `playing` test because the prompt must still run out once the card is at
    // rest. Unscaled time keeps its length independent of the time scale.
    if (leaveArmed > 0) {
        leaveArmed -= engine().time().unscaledDeltaTime;
        if (leaveArmed <= 0 && leaveLabel) leaveLabel->text = leaveText;
    }
    if (!playing) return;
    // Taken before the frame's time is added, so the first call after play draws exactly time 0.
    float t = elapsed;
    elapsed += engine().time().deltaTime;

    float spring = std::min(t / springSeconds, 1.f);
    // A strong drop grows from a quarter of its size and peaks near 1.09, an ordinary one from
    // 0.55 and peaks near 1.05.
    float from = strong ? 0.25f : 0.55f;
    if (card) {
        float s = from + (1 - from) * springOut(spring);
        card->rect.scale = {s, s};
    }

    float count = std::min(t / countSeconds(strong), 1.f);
    // The counter switches itself off at the end, so this block, and the swap to the price, runs
    // no further.
    if (counter && counter->object().activeSelf()) {
        counter->text = moneyText(amount * easeOut(count));
        if (count >= 1) {
            counter->object().setActive(false);
            if (price) price->setActive(true);
        }
    }

    // The ring and the aura breathe for a while, then rest at full strength: a card left up
    // leaves the window idle.
    float beat = t < breathSeconds ? 0.5f + 0.5f * std::cos(t * (strong ? 8.f : 4.f)) : 1.f;
    colourRing(0.65f + 0.35f * beat);
    if (aura && strong) {
        aura->color = withAlpha(colour, 0.35f + 0.4f * beat);
        float grow = 1 + 0.03f * beat;
        aura->object().rect.scale = {grow, grow};
    }
    if (flash && strong) {
        // The flash fades evenly over 0.6 seconds: alpha 0.55 at the start, 0.275 at 0.3.
        float fade = std::max(0.f, 1 - t / 0.6f);
        flash->color = withAlpha(colour, 0.55f * fade);
        if (fade <= 0) flash->object().setActive(false);
    }
    // Both times must have passed. By then this same call has drawn the resting beat of 1 and the
    // full amount, so stopping here freezes neither halfway.
    if (t >= breathSeconds && t >= countSeconds(strong)) playing = false;
}

} // namespace cr
