#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <thread>

#include "app/Odds.h"
#include "game/Catalogue.h"
#include "game/Condition.h"
#include "game/DrawTable.h"
#include "game/OddsData.h"
#include "platform/resources/Resources.h"

namespace cr {
namespace {

// The whole check may fail by chance at most this often, however many figures it compares.
constexpr double familyRisk = 0.01;

OddsData shipped() {
    Resources assets(CASEROLL_SOURCE_ASSETS);
    return OddsData::parse(assets.readText(OddsData::shippedFile), OddsData::shippedFile);
}

double logChoose(double n, double k) { return std::lgamma(n + 1) - std::lgamma(k + 1) - std::lgamma(n - k + 1); }

// Fisher's exact test of two counts, hits of n against hits of N openings: with the same share
// behind both, and given the hits of both together, the first count follows a hypergeometric
// law. The smaller of its two tails at the first count, doubled.
double twoSampleRisk(long hits, long n, long hitsAll, long nAll) {
    const long total = hits + hitsAll, pool = n + nAll;
    const long lo = std::max(0L, n - (pool - total)), hi = std::min(n, total);
    const double denominator = logChoose(static_cast<double>(pool), static_cast<double>(n));
    double below = 0, above = 0;
    for (long x = lo; x <= hi; ++x) {
        double p = std::exp(logChoose(static_cast<double>(total), static_cast<double>(x)) +
                            logChoose(static_cast<double>(pool - total), static_cast<double>(n - x)) - denominator);
        if (x <= hits) below += p;
        if (x >= hits) above += p;
    }
    return std::min(1.0, 2 * std::min(below, above));
}

// How far from the expected share a count of that many openings lies, in standard errors.
double deviation(long hits, long n, double expected) {
    return std::fabs(static_cast<double>(hits) - expected * static_cast<double>(n)) /
           std::sqrt(expected * (1 - expected) * static_cast<double>(n));
}

// The normal quantile whose two tails hold `risk`.
double zFor(double risk) {
    double lo = 0, hi = 10;
    for (int i = 0; i < 100; ++i) {
        double mid = (lo + hi) / 2;
        (std::erfc(mid / std::sqrt(2.0)) > risk ? lo : hi) = mid;
    }
    return hi;
}

size_t figures(const OddsData& d) {
    size_t m = 0;
    for (const CaseOdds& c : d.cases) {
        m += 5;
        for (const auto& list : c.weapons) m += list.size();
    }
    return m;
}

// A fresh sample of real openings of every case, with another seed than the shipped data's,
// agrees with it: each level's and each weapon's count lies inside its interval at
// 1 - 0.01/m, m being the number of figures compared (Bonferroni), so the whole test fails
// by chance in at most 1 % of seeds. A change of the roll, the draw table or the catalogue
// that the shipped data does not know shows here; remake the data as the README says.
TEST(OddsData, AFreshSampleAgreesWithTheShippedFigures) {
    const OddsData ship = shipped();
    OddsRun run;
    run.assets = CASEROLL_SOURCE_ASSETS;
    run.caseIndex = std::nullopt;
    run.openings = 1500;
    run.seed = ship.seed + 1;
    run.jobs = std::clamp(std::thread::hardware_concurrency(), 1u, 6u);
    const OddsData fresh = measureOdds(run).odds;

    ASSERT_EQ(ship.cases.size(), fresh.cases.size()) << "the shipped odds do not cover the catalogue";
    const double risk = familyRisk / static_cast<double>(figures(ship));
    for (const CaseOdds& now : fresh.cases) {
        SCOPED_TRACE(now.caseName);
        const CaseOdds* was = ship.find(now.caseIndex);
        ASSERT_NE(was, nullptr);
        ASSERT_EQ(was->caseName, now.caseName) << "the shipped odds are of another catalogue";
        for (int l = 0; l < 5; ++l) {
            const auto& weapons = now.weapons[static_cast<size_t>(l)];
            const auto& shippedWeapons = was->weapons[static_cast<size_t>(l)];
            ASSERT_EQ(weapons.size(), shippedWeapons.size()) << "level " << l;
            EXPECT_GE(twoSampleRisk(now.levelDrops[static_cast<size_t>(l)], now.openings,
                                    was->levelDrops[static_cast<size_t>(l)], was->openings),
                      risk)
                << "level " << l << ": " << now.levelDrops[static_cast<size_t>(l)] << " of " << now.openings
                << " against " << was->levelDrops[static_cast<size_t>(l)] << " of " << was->openings;
            for (size_t w = 0; w < weapons.size(); ++w) {
                ASSERT_EQ(weapons[w].name, shippedWeapons[w].name);
                EXPECT_GE(twoSampleRisk(weapons[w].drops, now.openings, shippedWeapons[w].drops, was->openings), risk)
                    << weapons[w].name << ": " << weapons[w].drops << " of " << now.openings << " against "
                    << shippedWeapons[w].drops << " of " << was->openings;
            }
        }
    }
}

// The strip's own odds: a drop's level is that of the latest fresh choice on the strip, so
// each level's share is its draws over the draws that choose, and within a level every weapon
// is equally likely. The shipped figures keep to both within a Bonferroni-corrected 99 %
// interval over all of them.
TEST(OddsData, TheShippedFiguresAreTheDrawTablesOdds) {
    const OddsData ship = shipped();
    EXPECT_NEAR(DrawTable::roll().share(0), 501.0 / 780, 1e-12);
    EXPECT_NEAR(DrawTable::roll().share(4), 9.0 / 780, 1e-12);
    const double z = zFor(familyRisk / static_cast<double>(figures(ship)));
    for (const CaseOdds& c : ship.cases) {
        SCOPED_TRACE(c.caseName);
        for (int l = 0; l < 5; ++l) {
            const long inLevel = c.levelDrops[static_cast<size_t>(l)];
            const double expected = DrawTable::roll().share(l);
            EXPECT_LE(deviation(inLevel, c.openings, expected), z)
                << "level " << l << ": " << inLevel << " of " << c.openings;
            const auto& weapons = c.weapons[static_cast<size_t>(l)];
            // A level of one weapon holds that weapon's drops whole.
            for (const CaseOdds::Weapon& w : weapons.size() > 1 ? weapons : std::vector<CaseOdds::Weapon>{})
                EXPECT_LE(deviation(w.drops, inLevel, 1.0 / static_cast<double>(weapons.size())), z)
                    << w.name << ": " << w.drops << " of " << inLevel;
        }
    }
}

// Of each weapon's shipped drops, the share in each condition is the share of its wear range
// that the condition's band covers, and the tallied share is the catalogue's: every figure
// within its Bonferroni-corrected 99 % interval. A band the range misses holds no drop.
TEST(OddsData, TheShippedConditionsAreTheCataloguesShares) {
    const OddsData ship = shipped();
    const Catalogue catalogue = Catalogue::load(Resources(CASEROLL_SOURCE_ASSETS), Catalogue::shippedFile);
    const Grading& g = catalogue.grading;
    size_t m = 0;
    for (const CaseOdds& c : ship.cases)
        for (const auto& list : c.weapons) m += list.size() * (g.conditions.size() + 1);
    const double z = zFor(familyRisk / static_cast<double>(m));
    for (const CaseOdds& c : ship.cases) {
        SCOPED_TRACE(c.caseName);
        const CasesSort::Case& inCatalogue = catalogue.cases.at(static_cast<size_t>(c.caseIndex));
        ASSERT_TRUE(c.describes(inCatalogue));
        for (int l = 0; l < 5; ++l)
            for (size_t w = 0; w < c.weapons[static_cast<size_t>(l)].size(); ++w) {
                const CaseOdds::Weapon& measured = c.weapons[static_cast<size_t>(l)][w];
                const CasesSort::Item& item = inCatalogue.level(l)->at(w);
                SCOPED_TRACE(item.itemName);
                ASSERT_EQ(measured.conditionDrops.size(), g.conditions.size());
                ASSERT_GT(measured.drops, 0);
                for (size_t k = 0; k < g.conditions.size(); ++k) {
                    const double expected = conditionShare(g, static_cast<int32_t>(k), item.wearLow, item.wearHigh);
                    const long hits = measured.conditionDrops[k];
                    if (expected == 0 || expected == 1)
                        EXPECT_EQ(static_cast<double>(hits), expected * static_cast<double>(measured.drops))
                            << g.conditions[k].name;
                    else
                        EXPECT_LE(deviation(hits, measured.drops, expected), z)
                            << g.conditions[k].name << ": " << hits << " of " << measured.drops << ", expected "
                            << expected;
                }
                EXPECT_LE(deviation(measured.talliedDrops, measured.drops, g.tallied.share), z)
                    << measured.talliedDrops << " tallied of " << measured.drops;
            }
    }
}

TEST(OddsData, WrittenFiguresReadBack) {
    const OddsData ship = shipped();
    EXPECT_EQ(OddsData::parse(ship.json(), "again").json(), ship.json());
}

// A file that breaks what every measurement keeps to is refused, naming where.
TEST(OddsData, AFileThatCannotBeAMeasurementIsRefused) {
    const std::string good = R"({"format": 2, "seed": 5, "cases": [{"case": 0, "name": "A", "openings": 3, "levels": [
        {"drops": 2, "weapons": [{"name": "a", "drops": 2, "conditionDrops": [1, 1], "talliedDrops": 1}]},
        {"drops": 1, "weapons": [{"name": "b", "drops": 1, "conditionDrops": [0, 1], "talliedDrops": 0}]},
        {"drops": 0, "weapons": []}, {"drops": 0, "weapons": []}, {"drops": 0, "weapons": []}]}]})";
    const OddsData read = OddsData::parse(good, "f");
    EXPECT_EQ(read.cases.at(0).weapons[1].at(0).drops, 1);
    EXPECT_EQ(read.cases.at(0).weapons[1].at(0).conditionDrops, (std::vector<long>{0, 1}));
    EXPECT_EQ(read.cases.at(0).weapons[0].at(0).talliedDrops, 1);
    const struct {
        std::string from, to, where;
    } bad[] = {
        {R"("format": 2)", R"("format": 1)", "f: /format: expected format 2"},
        {R"("conditionDrops": [1, 1])", R"("conditionDrops": [1, 2])",
         "f: /cases/0/levels/0/weapons/0: the drops per condition do not add up"},
        {R"("conditionDrops": [0, 1])", R"("conditionDrops": [-1, 2])",
         "f: /cases/0/levels/1/weapons/0/conditionDrops/0: expected a whole number"},
        {R"(, "conditionDrops": [0, 1])", "", "f: /cases/0/levels/1/weapons/0: missing \"conditionDrops\""},
        {R"("talliedDrops": 0)", R"("talliedDrops": 2)",
         "f: /cases/0/levels/1/weapons/0/talliedDrops: more tallied drops than drops"},
        {R"("openings": 3)", R"("openings": 4)", "f: /cases/0: the levels' drops do not add up"},
        {R"({"name": "a", "drops": 2, "conditionDrops": [1, 1])",
         R"({"name": "a", "drops": 1, "conditionDrops": [1, 0])", "f: /cases/0/levels/0: the weapons' drops"},
        {R"("drops": 1, "weapons")", R"("drops": -1, "weapons")",
         "f: /cases/0/levels/1/drops: expected a whole number"},
        {R"("name": "A")", R"("name": 7)", "f: /cases/0/name: expected a string"},
        {R"(, {"drops": 0, "weapons": []}]}]})", R"(]}]})", "f: /cases/0/levels: expected the 5 rarity levels"},
        {R"("seed": 5)", R"("seed": -5)", "f: /seed: expected a whole number"},
        {"]}]}", "]}]", "f: /: not valid JSON"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.to);
        std::string text = good;
        ASSERT_NE(text.find(b.from), std::string::npos);
        text.replace(text.find(b.from), b.from.size(), b.to);
        try {
            OddsData::parse(text, "f");
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind(b.where, 0), 0u) << e.what();
        }
    }
}

} // namespace
} // namespace cr
