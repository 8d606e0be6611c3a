#pragma once
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/ui/Graphics.h"

namespace cr {

// The drop card's entrance, on the drop panel. The card springs up, the winning tile gets a
// ring in its rarity's colour, the rarity is named in that colour and the price counts up to
// the drop's. Red and gold drops come with a flash and a pulsing aura around the card.
// The panel, the price label and the stored values are the roll's; this only presents them.
class Reveal : public Component {
public:
    static constexpr const char* typeName = "Reveal";
    static void describe(Describe<Reveal>& d);

    Ref<Object> card;
    Ref<Text> rarityLabel;
    Ref<Object> price;   // the roll's price label, hidden while the counter runs
    Ref<Text> counter;   // counts up in its place
    Ref<Object> highlight; // the ring: its images take the rarity's colour
    Ref<Image> aura;     // behind the card, red and gold only
    Ref<Image> flash;    // over the screen for a moment, red and gold only
    Ref<Object> title;   // the opening's "Opening..." gives way to the card

    void play(int32_t level, float amount, Object& tile);
    void update() override;

    static constexpr float springSeconds = 0.45f;
    // Whole beats at either pace (4 and 8 a 2π seconds), so the rest follows a crest.
    static constexpr float breathSeconds = 3.14159265f;
    static float countSeconds(bool strong) { return strong ? 1.6f : 0.8f; }

private:
    void colourRing(float alpha);
    bool playing = false;
    bool strong = false;
    float elapsed = 0;
    float amount = 0;
    Color colour;
};

} // namespace cr
