#pragma once
#include <cstdint>
#include <string>

#include "platform/core/Component.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/ui/Graphics.h"

namespace cr {

class CasesSort;
struct DropIdentity;
struct Grading;

// The drop card's entrance, on the drop panel. The card springs up, the winning tile gets a
// ring in its rarity's colour, the rarity is named in that colour and the price counts up to
// the drop's. Red and gold drops come with a flash and a pulsing aura around the card.
// The panel, the price label and the stored values are the roll's; this only presents them.
// Throwing a red or gold drop away takes a second tap within leaveSeconds: one stray tap
// must not cost such a weapon.
class Reveal : public Component {
public:
    static constexpr const char* typeName = "Reveal";
    static void describe(Describe<Reveal>& d);

    Ref<Object> card;
    Ref<Text> rarityLabel;
    Ref<Text> nameLabel;   // the weapon's name, in the shown language
    Ref<Object> price;     // the roll's price label, hidden while the counter runs
    Ref<Text> counter;     // counts up in its place
    Ref<Object> highlight; // the ring: its images take the rarity's colour
    Ref<Image> aura;       // behind the card, red and gold only
    Ref<Image> flash;      // over the screen for a moment, red and gold only
    Ref<Object> title;     // the opening's "Opening..." gives way to the card
    Ref<Object> rollLeave; // and so does the opening's own leave: the card has its own
    Ref<Text> leaveLabel;  // the card's leave button tells that a second tap leaves
    Ref<CasesSort> cases;
    Ref<Text> conditionLabel; // the drop's condition, wear and variant
    // What the drop sells for (its condition's price), under a caption, beside the card's price,
    // which is the weapon's catalogue price.
    Ref<Text> sellsForCaption;
    Ref<Text> sellsForLabel;

    // `identity` is none for a tile that names no catalogue weapon.
    void play(int32_t level, float amount, const std::string& name, Object& tile, const DropIdentity* identity,
              const Grading& grading);
    void update() override;
    // The card's leave button: at once for blue, purple and pink, on a second tap for the rest.
    void Leave();
    bool leaveAsked() const { return leaveArmed > 0; }

    static constexpr float springSeconds = 0.45f;
    // Whole beats at either pace (4 and 8 a 2π seconds), so the rest follows a crest.
    static constexpr float breathSeconds = 3.14159265f;
    static float countSeconds(bool strong) { return strong ? 1.6f : 0.8f; }
    static constexpr float leaveSeconds = 2.5f;
    static constexpr const char* redSound = "DropRed";
    static constexpr const char* goldSound = "DropGold";
    static constexpr const char* leaveAgainText = "TAP AGAIN TO LEAVE";
    static constexpr const char* sellsForText = "sells for";

private:
    void colourRing(float alpha);
    bool playing = false;
    bool strong = false;
    float elapsed = 0;
    float amount = 0;
    float leaveArmed = 0;  // seconds left for the second tap
    std::string leaveText; // the label's own text, back once the time is up
    Color colour;
};

} // namespace cr
