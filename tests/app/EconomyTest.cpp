/*
 * Checks the balance of the shipped game data, reading the catalogue for prices, wear ranges and
 * grading, and the odds file for measured shares and returns. The first test establishes how
 * conditionShare splits a wear range among the conditions. The economy tests then build on it, one
 * to compute each case's mean return and compare it with the measured one, the other to find the
 * best condition a gold item can have.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "game/Catalogue.h"
#include "game/Condition.h"
#include "game/OddsData.h"
#include "platform/resources/Resources.h"

namespace cr {
namespace {

const Catalogue& shipped() {
    static const Catalogue c = Catalogue::load(Resources(CASEROLL_SOURCE_ASSETS), Catalogue::shippedFile);
    return c;
}

nlohmann::json shippedOdds() {
    std::ifstream in(std::string(CASEROLL_SOURCE_ASSETS) + "/" + OddsData::shippedFile);
    return nlohmann::json::parse(in);
}

TEST(Condition, SharesOfAWearRangeAddUpAndFollowTheBands) {
    const Grading& g = shipped().grading;
    for (auto [low, high] : {std::pair{0.f, 1.f}, {0.1f, 1.f}, {0.f, 0.7f}, {0.3f, 0.31f}}) {
        double all = 0;
        for (int32_t band = 0; band < static_cast<int32_t>(g.conditions.size()); ++band)
            all += conditionShare(g, band, low, high);
        // Whatever the range, its shares must total 1; the mean price factor computed further down
        // relies on that.
        EXPECT_NEAR(all, 1, 1e-9) << low << " " << high;
    }
    EXPECT_NEAR(conditionShare(g, 0, 0, 1), 0.10, 1e-6);
    // Exactly 0, not merely close to it: the search for an item's best band below compares with 0.
    EXPECT_EQ(conditionShare(g, 0, 0.1f, 1), 0) << "a range from 0.1 never comes in the best condition";
    EXPECT_EQ(conditionShare(g, 4, 0, 0.7f), 0) << "nor one up to 0.7 in the worst";
    EXPECT_NEAR(conditionShare(g, 2, 0.3f, 0.31f), 1, 1e-6);
}

// Every case pays back, on average, between 0.80 and 0.95 of its key: measured over the
// shipped openings, and as the drop shares, prices, conditions and variant make it exactly.
TEST(Economy, EveryCaseReturnsFourFifthsToNineTenthsOfItsKey) {
    const Catalogue& catalogue = shipped();
    const Grading& g = catalogue.grading;
    const nlohmann::json odds = shippedOdds();
    // With equal counts, no catalogue case is left out as long as the odds list each one once.
    ASSERT_EQ(odds["cases"].size(), catalogue.cases.size());
    for (const nlohmann::json& measured : odds["cases"]) {
        const auto& c = catalogue.cases.at(measured["case"].get<size_t>());
        SCOPED_TRACE(c.caseName);
        ASSERT_EQ(measured["name"], c.caseName);
        const double key = measured["keyPrice"].get<double>();
        EXPECT_NEAR(key, c.keyPrice, 0.005) << "remake the odds with caseroll odds --all --json";
        const double paid = measured["expectedReturn"].get<double>();
        EXPECT_GE(paid / key, 0.80);
        EXPECT_LE(paid / key, 0.95);

        double exact = 0;
        for (const nlohmann::json& level : measured["levels"])
            for (size_t w = 0; w < level["weapons"].size(); ++w) {
                // The weapon's position in the odds is also its position in the catalogue's level,
                // so both must keep the same order.
                const CasesSort::Item& item = c.level(level["level"].get<int32_t>())->at(w);
                // The mean price factor over the item's wear range: each condition's factor
                // weighted by its share.
                double factor = 0;
                for (int32_t band = 0; band < static_cast<int32_t>(g.conditions.size()); ++band)
                    factor += conditionShare(g, band, item.wearLow, item.wearHigh) *
                              g.conditions[static_cast<size_t>(band)].priceFactor;
                // A share s of drops is priced at f times the rest, so the mean is (1 - s) + s *
                // f, written here as 1 + s * (f - 1). With s = 0.1 and f = 3, say, it is 1.2.
                factor *= 1 + g.tallied.share * (g.tallied.priceFactor - 1);
                exact += level["weapons"][w]["share"].get<double>() * item.itemPrice * factor;
            }
        EXPECT_NEAR(paid, exact, 0.05 * exact) << "the measured mean strays from the odds";
        EXPECT_GE(exact / key, 0.80);
        EXPECT_LE(exact / key, 0.95);
    }
}

// Something to chase: in every case, the gold weapon that is worth the most in the best
// condition it comes in, tallied, pays at least 200 of the case's keys.
TEST(Economy, EveryCasesBestGoldDropIsWorthSeveralHundredKeys) {
    const Grading& g = shipped().grading;
    for (const CasesSort::Case& c : shipped().cases) {
        SCOPED_TRACE(c.caseName);
        float best = 0;
        for (const CasesSort::Item& item : c.caseWeaponYellow) {
            // Bands run from the best condition up, so the first with a share is the best this
            // item reaches. The loop ends because the shares add up to 1.
            int32_t band = 0;
            while (conditionShare(g, band, item.wearLow, item.wearHigh) == 0) ++band;
            DropIdentity d;
            // The lowest wear in the range must grade into that same band, which the assertion
            // confirms before the price is used.
            d.wear = item.wearLow;
            d.tallied = true;
            ASSERT_EQ(d.condition(g), band) << item.itemName;
            best = std::max(best, d.price(g, item.itemPrice));
        }
        EXPECT_GE(best / c.keyPrice, 200) << best;
    }
}

} // namespace
} // namespace cr
