#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/ui/Chart.h"
#include "platform/ui/Graphics.h"

namespace cr {

class CasesSort;

// The luck journal's panel: the figures over every opening recorded, what the keys cost and
// the sales, videos and rewards paid, the drops per rarity against the shares the roll is expected to
// give, and the balance over the openings with the best drop marked. Built afresh each time
// the panel shows, from the figures the journal keeps.
class LuckJournal : public Component {
public:
    static constexpr const char* typeName = "LuckJournal";
    static void describe(Describe<LuckJournal>& d);

    Ref<CasesSort> casesSort; // the catalogue, for the best drop's name
    Ref<Text> openings;
    Ref<Text> keysSpent;
    Ref<Text> dropValue;
    Ref<Text> keptValue;
    Ref<Text> spentOnKeys;
    Ref<Text> salesEarned;
    Ref<Text> videosEarned;
    Ref<Text> rewardsEarned; // the daily and the collections' rewards
    Ref<Text> net;
    Ref<Text> bestDrop;
    Ref<Text> sinceRed;
    Ref<Text> sinceGold;
    Ref<BarChart> rarityChart;
    std::vector<Ref<Text>> rarityCounts;   // per level: the drops and their share
    std::vector<Ref<Text>> rarityExpected; // per level: the expected share
    Ref<LineChart> balanceChart;
    Ref<Text> balanceHigh;
    Ref<Text> balanceLow;
    Ref<Object> bestMark;   // across the balance chart, at the best drop's opening
    Ref<Object> noOpenings; // shown instead of the charts' content before the first opening

    void onEnable() override { show(); }

    static constexpr const char* noDropText = "No drop yet";

private:
    void show();
};

} // namespace cr
