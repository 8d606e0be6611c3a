#pragma once
#include <optional>
#include <string>

#include "game/OddsData.h"
#include "platform/core/Component.h"
#include "platform/reflect/TypeInfo.h"

namespace cr {

class CasesSort;
class Image;
class Text;

// What is in a case and how likely each weapon is: the case's weapons by rarity, rarest
// first, each with its picture, price and the chance measured by real openings (the shipped
// measurement, read on the first showing), and under it, of that weapon's drops, the chance
// of each condition and of the tallied variant. The level headers and weapon rows are filled
// from their templates, then copied into `content`; a weapon row's condition cells are filled
// from theirs and copied into the row's child named conditionsChild.
class OddsPanel : public Component {
public:
    static constexpr const char* typeName = "OddsPanel";
    static void describe(Describe<OddsPanel>& d);

    Ref<CasesSort> casesSort;
    std::string oddsFile = OddsData::shippedFile; // below the assets
    Ref<Text> title;
    Ref<Image> caseImage;
    Ref<Text> note; // says where the chances come from
    Ref<Object> content;
    Ref<Object> levelTemplate;
    Ref<Text> levelName;
    Ref<Text> levelChance;
    Ref<Object> weaponTemplate;
    Ref<Image> weaponStripe;
    Ref<Image> weaponPicture;
    Ref<Text> weaponName;
    Ref<Text> weaponPrice;
    Ref<Text> weaponChance;
    Ref<Object> conditionTemplate;
    Ref<Text> conditionName;
    Ref<Text> conditionChance;

    static constexpr const char* measuredNote = "Measured from the game's own roll over {0} openings.";
    static constexpr const char* unmeasuredNote = "The odds of this case have not been measured yet.";

    void ShowOdds(int32_t caseIndex);

    // The panel's shares have two decimals; a weapon's conditions, of far fewer drops, one.
    static constexpr int shareDecimals = 2;
    static constexpr int conditionDecimals = 1;
    static constexpr const char* conditionsChild = "Conditions";

private:
    const OddsData& odds();
    // The cells of one weapon row: `measured` is null where its figures are not known.
    void addConditionCells(Object& row, const Grading& grading, const CaseOdds::Weapon* measured);
    std::optional<OddsData> loaded;
};

// On a case entry's picture: shows that case's odds. The entry's open button carries the
// case index as its name.
class OddsButton : public Component {
public:
    static constexpr const char* typeName = "OddsButton";
    static void describe(Describe<OddsButton>& d);

    Ref<Object> openButton;
    Ref<OddsPanel> panel;

    void ShowOdds();
};

} // namespace cr
