#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "app/Odds.h"
#include "game/Catalogue.h"
#include "support/ContentFolder.h"

namespace cr {
namespace {

OddsRun oddsRun(uint64_t seed, unsigned jobs) {
    OddsRun run;
    run.assets = CASEROLL_SOURCE_ASSETS;
    run.caseIndex = 1;
    run.openings = 150;
    run.seed = seed;
    run.jobs = jobs;
    return run;
}

// The openings go to whichever engine is free, so only streams seeded per opening make the
// table independent of the number of engines.
TEST(Odds, OneSeedGivesTheSameTableWhateverTheJobs) {
    const OddsMeasured one = measureOdds(oddsRun(7, 1));
    const std::string alone = oddsTable(one);
    EXPECT_NE(alone.find("150 openings"), std::string::npos) << alone;
    for (unsigned jobs : {2u, 5u, 16u}) {
        SCOPED_TRACE(jobs);
        const OddsMeasured many = measureOdds(oddsRun(7, jobs));
        EXPECT_EQ(oddsTable(many), alone);
        EXPECT_EQ(many.odds.json(), one.odds.json()) << "the conditions and variants too";
    }
    EXPECT_NE(oddsTable(measureOdds(oddsRun(8, 5))), alone);
}

TEST(Odds, ACaseTheCatalogueDoesNotHaveIsRefused) {
    OddsRun run = oddsRun(7, 2);
    run.caseIndex = 1000;
    EXPECT_THROW(measureOdds(run), std::invalid_argument);
}

// The cases come from the catalogue file alone: a folder with no scene to run still says how
// many there are.
TEST(Odds, TheCatalogueIsReadWithoutAScene) {
    test::ContentFolder folder;
    folder.write(
        Catalogue::shippedFile,
        test::ContentFolder::catalogue(nlohmann::json::array({test::ContentFolder::catalogueCase("Alpha")})).dump());
    OddsRun run = oddsRun(7, 1);
    run.assets = folder.dir.path;
    run.caseIndex = 1;
    try {
        measureOdds(run);
        ADD_FAILURE() << "measured";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "no case 1 (the catalogue has 1)");
    }
}

} // namespace
} // namespace cr
