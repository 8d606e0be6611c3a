#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/BattleCommand.h"
#include "app/Opener.h"
#include "game/OddsData.h"
#include "platform/core/Random.h"
#include "platform/resources/Resources.h"

namespace cr {
namespace {

const Catalogue& shipped() {
    static const Catalogue c = Catalogue::load(Resources(CASEROLL_SOURCE_ASSETS), Catalogue::shippedFile);
    return c;
}

Battle setup(int32_t caseIndex, int32_t bots, int32_t rounds, Battle::Mode mode, uint64_t seed) {
    Battle b;
    b.caseIndex = caseIndex;
    b.bots = bots;
    b.rounds = rounds;
    b.mode = mode;
    b.seed = seed;
    return b;
}

// `count` battles of one setup, battle i seeded with streamSeed(seed, i), on engines of their
// own, one a thread.
std::vector<Battle> playMany(const Battle& like, long count) {
    std::vector<Battle> battles(static_cast<size_t>(count), like);
    for (long i = 0; i < count; ++i)
        battles[static_cast<size_t>(i)].seed = Random::streamSeed(like.seed, static_cast<uint64_t>(i));
    const long jobs = std::clamp<long>(std::thread::hardware_concurrency(), 1, 8);
    std::vector<std::thread> threads;
    for (long j = 0; j < jobs; ++j)
        threads.emplace_back([&, j] {
            Opener opener(CASEROLL_SOURCE_ASSETS);
            for (long i = j; i < count; i += jobs) playBattle(opener, battles[static_cast<size_t>(i)]);
        });
    for (auto& t : threads) t.join();
    return battles;
}

// The mean price of a drop, as the shipped figures measured it (the odds panel's reader
// leaves it).
double shippedExpectedReturn(int32_t caseIndex) {
    std::ifstream in(std::string(CASEROLL_SOURCE_ASSETS) + "/" + OddsData::shippedFile);
    const nlohmann::json odds = nlohmann::json::parse(in);
    for (const nlohmann::json& c : odds["cases"])
        if (c["case"].get<int32_t>() == caseIndex) return c["expectedReturn"].get<double>();
    throw std::runtime_error("no figures for case " + std::to_string(caseIndex));
}

// Over many battles, every seat, the player's as each bot's, brings on average the case's
// measured return a round, and wins a fair battle once in K + 1: within 99.9 % intervals. The
// low mode ties often (many drops sell for a cent or two), so it tries the tie-break as well.
TEST(BattlePlayed, EverySeatReturnsTheCasesMeanAndWinsItsShare) {
    struct Case {
        int32_t caseIndex, bots, rounds;
        Battle::Mode mode;
        long battles;
    };
    for (const Case& c : {Case{0, 1, 2, Battle::Mode::High, 2000}, Case{3, 3, 1, Battle::Mode::Low, 2000}}) {
        SCOPED_TRACE(testing::Message() << "case " << c.caseIndex << ", " << c.bots << " bots");
        const std::vector<Battle> battles = playMany(setup(c.caseIndex, c.bots, c.rounds, c.mode, 2026), c.battles);
        const double expected = c.rounds * shippedExpectedReturn(c.caseIndex);
        const double n = static_cast<double>(c.battles);
        for (int32_t seat = 0; seat <= c.bots; ++seat) {
            SCOPED_TRACE(seat);
            double sum = 0, squares = 0;
            long wins = 0;
            for (const Battle& b : battles) {
                ASSERT_EQ(b.seats[static_cast<size_t>(seat)].size(), static_cast<size_t>(c.rounds));
                sum += b.total(seat);
                squares += b.total(seat) * b.total(seat);
                wins += b.winner() == seat;
            }
            const double mean = sum / n, sd = std::sqrt(squares / n - mean * mean);
            EXPECT_NEAR(mean, expected, 3.29 * sd / std::sqrt(n));
            const double share = 1.0 / (c.bots + 1);
            EXPECT_NEAR(static_cast<double>(wins) / n, share, 3.29 * std::sqrt(share * (1 - share) / n));
        }
    }
}

// A battle's every drop is the opening its own stream gives, whichever engine plays it and
// in whatever order: the same seed, the same battle.
TEST(BattlePlayed, EveryDropIsTheOpeningOfItsOwnStream) {
    Opener opener(CASEROLL_SOURCE_ASSETS), other(CASEROLL_SOURCE_ASSETS);
    Battle b = setup(2, 2, 3, Battle::Mode::High, 99);
    playBattle(opener, b);
    ASSERT_EQ(b.seats.size(), 3u);
    for (int32_t round = 2; round >= 0; --round)
        for (int32_t seat = 0; seat < 3; ++seat) {
            const Opened alone = other.open(2, b.drawSeed(seat, round));
            const Battle::Drop& d = b.seats[static_cast<size_t>(seat)][static_cast<size_t>(round)];
            ASSERT_TRUE(alone.id);
            EXPECT_EQ(fillItemId(d.id.caseIndex, d.id.level, d.id.weapon), alone.itemName);
            EXPECT_EQ(d.identity.wear, alone.identity.wear);
            EXPECT_EQ(d.price, alone.price);
        }
    Battle again = setup(2, 2, 3, Battle::Mode::High, 99);
    playBattle(other, again);
    EXPECT_EQ(battleJson(again, shipped()), battleJson(b, shipped()));
    Battle elsewhere = setup(2, 2, 3, Battle::Mode::High, 100);
    playBattle(other, elsewhere);
    EXPECT_NE(battleJson(elsewhere, shipped()), battleJson(b, shipped()));
}

TEST(BattlePlayed, ASetupOutsideTheLimitsIsRefused) {
    Opener opener(CASEROLL_SOURCE_ASSETS);
    for (auto [bots, rounds] : {std::pair{0, 1}, {4, 1}, {1, 0}, {1, 6}}) {
        Battle b = setup(0, bots, rounds, Battle::Mode::High, 1);
        EXPECT_THROW(playBattle(opener, b), std::invalid_argument) << bots << " bots, " << rounds << " rounds";
    }
}

// The JSON names every seat with its drops and a total that is theirs together, and the
// winner's index is the seat with the best total.
TEST(BattlePlayed, TheJsonHoldsTheSeatsTheirTotalsAndTheWinner) {
    Opener opener(CASEROLL_SOURCE_ASSETS);
    for (Battle::Mode mode : {Battle::Mode::High, Battle::Mode::Low}) {
        Battle b = setup(1, 3, 4, mode, 5);
        playBattle(opener, b);
        const nlohmann::json out = nlohmann::json::parse(battleJson(b, shipped()));
        EXPECT_EQ(out["mode"], Battle::modeName(mode));
        ASSERT_EQ(out["seats"].size(), 4u);
        std::vector<double> totals;
        for (size_t s = 0; s < 4; ++s) {
            const nlohmann::json& seat = out["seats"][s];
            EXPECT_EQ(seat["bot"], s > 0);
            ASSERT_EQ(seat["drops"].size(), 4u);
            double sum = 0;
            for (const nlohmann::json& d : seat["drops"]) {
                EXPECT_EQ(d["item"].get<std::string>().substr(0, 2), "1-");
                sum += d["price"].get<double>();
            }
            EXPECT_NEAR(seat["total"].get<double>(), sum, 0.02);
            totals.push_back(seat["total"].get<double>());
        }
        const auto best = mode == Battle::Mode::High ? std::max_element(totals.begin(), totals.end())
                                                     : std::min_element(totals.begin(), totals.end());
        EXPECT_EQ(totals[out["winner"].get<size_t>()], *best);
    }
}

} // namespace
} // namespace cr
