#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "game/Battle.h"
#include "platform/core/Random.h"

namespace cr {
namespace {

// The seats that may win, from the totals alone: one for a clear best, every tied one else.
TEST(Battle, TheBestTotalWinsAndATieGoesToATiedSeat) {
    struct Case {
        const char* what;
        std::vector<double> totals;
        Battle::Mode mode;
        std::set<int32_t> winners;
    };
    const Case cases[] = {
        {"the highest of two", {1.50, 2.25}, Battle::Mode::High, {1}},
        {"the lowest of two", {1.50, 2.25}, Battle::Mode::Low, {0}},
        {"the player first", {9.10, 0.03, 4.00, 9.09}, Battle::Mode::High, {0}},
        {"the lowest of four", {9.10, 0.03, 4.00, 9.09}, Battle::Mode::Low, {1}},
        {"the last seat", {0.10, 0.20, 0.30, 0.40}, Battle::Mode::High, {3}},
        {"two tied on the best", {3.00, 1.00, 3.00}, Battle::Mode::High, {0, 2}},
        {"a tie on the worst does not count", {3.00, 1.00, 1.00}, Battle::Mode::High, {0}},
        {"two tied on the lowest", {3.00, 1.00, 1.00}, Battle::Mode::Low, {1, 2}},
        {"every seat tied", {2.00, 2.00, 2.00, 2.00}, Battle::Mode::High, {0, 1, 2, 3}},
        {"equal to the cent is a tie", {1.001, 1.004, 0.99}, Battle::Mode::High, {0, 1}},
        {"a cent apart is no tie", {1.004, 1.006}, Battle::Mode::High, {1}},
        {"sums that differ in the last bit", {0.1 + 0.2, 0.3}, Battle::Mode::Low, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::set<int32_t> won;
        for (uint64_t seed = 0; seed < 200; ++seed) {
            Random tieBreak;
            tieBreak.seed(seed);
            won.insert(Battle::winner(c.totals, c.mode, tieBreak));
        }
        EXPECT_EQ(won, c.winners);
    }
}

// The roll among tied seats gives each the same chance: over many tie-break streams, every
// seat of a four-way tie wins a quarter of them, within a 99.9 % interval.
TEST(Battle, ATieBreakFavoursNoSeat) {
    const int n = 8000;
    std::map<int32_t, int> wins;
    for (uint64_t seed = 0; seed < n; ++seed) {
        Random tieBreak;
        tieBreak.seed(Random::streamSeed(seed, 5));
        ++wins[Battle::winner({5.0, 5.0, 5.0, 5.0}, Battle::Mode::Low, tieBreak)];
    }
    const double sd = std::sqrt(n * 0.25 * 0.75);
    for (int32_t seat = 0; seat < 4; ++seat) {
        SCOPED_TRACE(seat);
        EXPECT_NEAR(wins[seat], n / 4.0, 3.29 * sd);
    }
}

Battle withDrops(const std::vector<std::vector<float>>& prices, Battle::Mode mode, uint64_t seed) {
    Battle b;
    b.bots = static_cast<int32_t>(prices.size()) - 1;
    b.rounds = static_cast<int32_t>(prices.front().size());
    b.mode = mode;
    b.seed = seed;
    for (const auto& seat : prices) {
        b.seats.emplace_back();
        for (float p : seat) b.seats.back().push_back({ItemId{}, DropIdentity{}, p});
    }
    return b;
}

// A seat's total is its drops' prices together over the rounds; a battle's own tie-break
// stream decides a tie, the same way every time it is asked, and not always for the same seat.
TEST(Battle, TotalsAddTheRoundsAndABattleDecidesItsTieAlike) {
    const Battle clear = withDrops({{1.25f, 0.50f, 3.00f}, {4.00f, 0.25f, 0.25f}}, Battle::Mode::High, 1);
    EXPECT_NEAR(clear.total(0), 4.75, 1e-6);
    EXPECT_NEAR(clear.total(1), 4.50, 1e-6);
    EXPECT_EQ(clear.winner(), 0);
    std::set<int32_t> won;
    for (uint64_t seed = 0; seed < 64; ++seed) {
        const Battle tied = withDrops({{2.0f, 1.0f}, {1.0f, 2.0f}, {0.5f, 0.5f}}, Battle::Mode::High, seed);
        const int32_t winner = tied.winner();
        EXPECT_EQ(tied.winner(), winner);
        won.insert(winner);
    }
    EXPECT_EQ(won, (std::set<int32_t>{0, 1}));
}

// Every opening of a battle and its tie-break draw from streams of their own.
TEST(Battle, EveryOpeningHasItsOwnStream) {
    Battle b;
    b.seed = 42;
    std::set<uint64_t> seeds{b.tieBreakSeed()};
    for (int32_t seat = 0; seat <= Battle::maxBots; ++seat)
        for (int32_t round = 0; round < Battle::maxRounds; ++round) seeds.insert(b.drawSeed(seat, round));
    EXPECT_EQ(seeds.size(), static_cast<size_t>((Battle::maxBots + 1) * Battle::maxRounds + 1));
    Battle other = b;
    other.seed = 43;
    EXPECT_NE(other.drawSeed(0, 0), b.drawSeed(0, 0));
}

TEST(Battle, SetupsOutsideTheLimitsAreNotValid) {
    struct Case {
        int32_t bots, rounds;
        bool valid;
    };
    for (const Case& c : {Case{1, 1, true}, Case{3, 5, true}, Case{0, 1, false}, Case{4, 1, false}, Case{1, 0, false},
                          Case{1, 6, false}, Case{-1, -1, false}}) {
        Battle b;
        b.bots = c.bots;
        b.rounds = c.rounds;
        EXPECT_EQ(b.valid(), c.valid) << c.bots << " bots, " << c.rounds << " rounds";
    }
    EXPECT_EQ(Battle::parseMode("high"), Battle::Mode::High);
    EXPECT_EQ(Battle::parseMode("low"), Battle::Mode::Low);
    EXPECT_EQ(Battle::parseMode("High"), std::nullopt);
}

// The stored form of a battle under way reads back only as the game writes it.
TEST(Battle, ABattleUnderWayReadsBackOnlyAsWritten) {
    BattleUnderway u;
    u.battle.caseIndex = 7;
    u.battle.bots = 3;
    u.battle.rounds = 2;
    u.battle.mode = Battle::Mode::Low;
    u.battle.seed = UINT64_MAX;
    u.rows = {41, 0};
    ASSERT_EQ(u.text(), "7 3 2 low 18446744073709551615 41 0");
    const std::optional<BattleUnderway> back = BattleUnderway::parse(u.text());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->battle.caseIndex, 7);
    EXPECT_EQ(back->battle.bots, 3);
    EXPECT_EQ(back->battle.rounds, 2);
    EXPECT_EQ(back->battle.mode, Battle::Mode::Low);
    EXPECT_EQ(back->battle.seed, UINT64_MAX);
    EXPECT_EQ(back->rows, (std::vector<size_t>{41, 0}));
    EXPECT_TRUE(BattleUnderway::parse("0 1 1 high 0 3"));
    for (const char* bad :
         {"", "0 1 1 high 0", "0 1 1 high 0 3 4", "0 1 2 high 0 3", "0 0 1 high 0 3", "0 4 1 high 0 3",
          "0 1 6 high 0 3 3 3 3 3 3", "0 1 1 middle 0 3", "-1 1 1 high 0 3", "+0 1 1 high 0 3", "00 1 1 high 0 3",
          "0 1 1 high 18446744073709551616 3", "0 1 1 high 0 -3", "0  1 1 high 0 3", "0 1 1 high 0 3 ",
          " 0 1 1 high 0 3", "0 1 1 HIGH 0 3", "0 1 1 high 0x1 3"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(BattleUnderway::parse(bad));
    }
}

} // namespace
} // namespace cr
