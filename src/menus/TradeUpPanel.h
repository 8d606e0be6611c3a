#pragma once
#include <cstdint>
#include <vector>

#include "game/TradeUp.h"
#include "platform/core/Component.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/ui/Graphics.h"

namespace cr {

class CasesSort;

// The trade-up contract's panel: the kept weapons of one rarity to pick ten from, every
// result the ten can give with its chance and price, the expected value against the ten's
// own prices, and the signature. Cells and rows are filled from their templates, then copied.
class TradeUpPanel : public Component {
public:
    static constexpr const char* typeName = "TradeUpPanel";
    static void describe(Describe<TradeUpPanel>& d);

    Ref<CasesSort> casesSort;
    std::vector<Ref<Image>> levelTabs; // blue to red: lit for the level shown
    Ref<Text> chosen;
    Ref<Text> summary;
    Ref<Object> signButton; // once ten are chosen
    Ref<Object> noneNote;   // when the inventory holds fewer than ten of the level
    Ref<Object> picks;
    Ref<Object> pickTemplate;
    Ref<Image> pickFrame;
    Ref<Image> pickPicture;
    Ref<Text> pickWear;
    Ref<Object> results;
    Ref<Object> resultTemplate;
    Ref<Image> resultPicture;
    Ref<Text> resultName;
    Ref<Text> resultChance;
    Ref<Text> resultPrice;

    static constexpr const char* chosenText = "{0} of 10 chosen";
    static constexpr const char* summaryText = "The ten: {0}";
    static constexpr const char* expectedText = "Expected: {0}";
    static constexpr const char* signedNotice = "{0} came from the contract";

    // Shows the panel on blue, with nothing chosen.
    void Show();
    void ShowLevel(int32_t level);
    void Toggle(int32_t entry);
    void Sign();

private:
    // The cells of the level's kept weapons, then what the choice among them gives.
    void buildPicks();
    void showChoice();
    std::vector<TradeUp::Input> chosenInputs() const;

    int32_t level = 0;
    std::vector<TradeUp::Input> candidates; // the level's kept weapons, cheapest first
    std::vector<int32_t> picked;            // entries, in the order chosen
};

// On a pick cell: its object's name is the entry it chooses.
class TradeUpPick : public Component {
public:
    static constexpr const char* typeName = "TradeUpPick";
    static void describe(Describe<TradeUpPick>& d);

    Ref<TradeUpPanel> panel;

    void Toggle();
};

} // namespace cr
