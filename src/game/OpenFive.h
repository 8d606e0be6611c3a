#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/Condition.h"
#include "game/StripRoll.h"
#include "platform/core/Component.h"
#include "platform/physics2d/Physics2D.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/ui/Graphics.h"

namespace cr {

class CasesSort;

// A case opened five times at once: five strips one under the other, each an opening of its
// own (its key, its counted opening, its journal row, its draws in turn, its deceleration).
// When the last strip stops, the five drops show together, each to keep or to sell; the
// choice is carried out for all five in one frame, so in one commit.
class OpenFive : public Component {
public:
    static constexpr const char* typeName = "OpenFive";
    static void describe(Describe<OpenFive>& d);

    static constexpr int32_t count = 5;
    static constexpr const char* openedKey = "achievement8"; // the times five were opened at once
    // How far up a marker looks for its strip's tile: not as far as the strip above.
    static constexpr float markerReach = 150;

    Ref<CasesSort> cases;
    Ref<Object> panel;               // the five strips, and the drops once they stop
    std::vector<Ref<Object>> strips; // filled with tiles and slid, each at its own speed
    std::vector<Ref<Object>> markers;
    Ref<Object> rolling; // what shows while the strips move
    Ref<Object> results; // the five drops with their choices
    // A drop's row: its Picture, Name, Rarity, Condition and Price, and the Choice button's Label.
    std::vector<Ref<Object>> rows;
    Ref<Text> totalText;

    static constexpr const char* fewKeysText = "Five keys open a case five times at once";
    static constexpr const char* totalFormat = "The five: {0}";
    static constexpr const char* keptNotice = "Kept: {0}";
    static constexpr const char* soldNotice = "Sold: {0}";
    static constexpr const char* keepText = "KEEP";
    static constexpr const char* sellText = "SELL";

    void update() override; // the strips' roll steps, three a frame when the fast roll is on
    void Open(int32_t caseIndex);
    void Choose(int32_t row); // a drop's choice between keeping and selling, keeping first
    void KeepAll();
    void SellAll();
    void Done(); // carries out the five choices
    bool open() const { return !openings.empty(); }

private:
    struct Opening {
        StripRoll roll;
        size_t journalRow = 0;
        DropIdentity identity;
        bool sell = false;
    };
    void showDrops();
    void showChoice(size_t row);
    std::vector<Opening> openings;
    bool shown = false;
};

// The five-at-once button of a case entry; the entry's open button names the case.
class OpenFiveButton : public Component {
public:
    static constexpr const char* typeName = "OpenFiveButton";
    static void describe(Describe<OpenFiveButton>& d);

    Ref<Object> openButton;
    Ref<OpenFive> openFive;
    Ref<Object> fewKeys; // over the button while the case has fewer than five keys

    void start() override;
    void OpenFiveCases();
};

} // namespace cr
