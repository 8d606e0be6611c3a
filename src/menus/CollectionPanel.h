#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/ui/Graphics.h"

namespace cr {

class CasesSort;

// A case's collection: every weapon of the case, rarest first, in colour where the player has
// kept it at least once and greyed where not, the count, and the completion reward with its
// claim. The weapon cells are filled from their template, then copied into `content`.
class CollectionPanel : public Component {
public:
    static constexpr const char* typeName = "CollectionPanel";
    static void describe(Describe<CollectionPanel>& d);

    Ref<CasesSort> casesSort;
    Ref<Text> title;
    Ref<Image> caseImage;
    Ref<Text> count;
    Ref<Text> reward;
    Ref<Object> claimButton; // while complete and not paid
    Ref<Object> content;
    Ref<Object> weaponTemplate;
    Ref<Image> weaponFrame;
    Ref<Image> weaponPicture;
    Ref<Text> weaponName;

    static constexpr const char* rewardText = "Complete it for {0} and a badge";
    static constexpr const char* paidText = "Complete: reward paid";
    static constexpr const char* claimedNotice = "Collection complete: {0}";

    void ShowCollection(int32_t caseIndex);
    void Claim();

private:
    int32_t shownCase = -1;
};

// On a case entry: shows that case's collection. The entry's open button carries the case
// index as its name.
class CollectionButton : public Component {
public:
    static constexpr const char* typeName = "CollectionButton";
    static void describe(Describe<CollectionButton>& d);

    Ref<Object> openButton;
    Ref<CollectionPanel> panel;

    void ShowCollection();
};

// The profile's badges: one for each case whose collection reward has been paid, with the
// case's picture, copied from the template each time the profile shows.
class CollectionBadges : public Component {
public:
    static constexpr const char* typeName = "CollectionBadges";
    static void describe(Describe<CollectionBadges>& d);

    Ref<CasesSort> casesSort;
    Ref<Object> badgeTemplate;
    Ref<Image> badgePicture;

    void onEnable() override;
};

} // namespace cr
