#pragma once
#include "platform/core/Component.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/ui/Graphics.h"

namespace cr {

class CasesSort;

// A closer look at the weapon on the sell panel: its big picture, name, rarity, price and
// when it dropped (or came from a contract or a battle), from the luck journal's row that kept it.
class ItemInspect : public Component {
public:
    static constexpr const char* typeName = "ItemInspect";
    static void describe(Describe<ItemInspect>& d);

    Ref<CasesSort> cases;
    Ref<Image> picture;
    Ref<Text> nameLabel;
    Ref<Text> rarityLabel;
    Ref<Text> priceLabel;
    Ref<Text> droppedLabel;

    static constexpr const char* droppedText = "Dropped {0}";
    static constexpr const char* contractText = "From a trade-up contract {0}";
    static constexpr const char* battleText = "Won in a battle {0}";
    static constexpr const char* unrecordedText = "Dropped before the luck journal kept openings";

    // Fills the view for the weapon the sell panel shows and shows it; does nothing for an
    // entry the catalogue does not have.
    void Show();
};

} // namespace cr
