#pragma once
// A case battle against bots: every seat opens the same case once a round, each with draws of
// its own, and the seat whose drops make the best total takes every drop. Seat 0 is the
// player's; the bots are seats like it, with streams of the same kind.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/Condition.h"
#include "game/SavedState.h"

namespace cr {

class Random;

struct Battle {
    enum class Mode { High, Low }; // the highest total wins, or the lowest
    static constexpr int32_t maxBots = 3;
    static constexpr int32_t maxRounds = 5;

    struct Drop {
        ItemId id;
        DropIdentity identity;
        float price = 0; // its own: the catalogue's for its condition and variant
    };

    int32_t caseIndex = 0;
    int32_t bots = 1;
    int32_t rounds = 1;
    Mode mode = Mode::High;
    uint64_t seed = 0;
    std::vector<std::vector<Drop>> seats; // a drop per round played, by seat

    // 1 to maxBots bots and 1 to maxRounds rounds.
    bool valid() const;
    int32_t seatCount() const { return bots + 1; }
    // What the player pays: a key a round, for their own seat.
    int32_t keys() const { return rounds; }

    // The draws of seat `seat` in round `round` come from the stream seeded with
    // streamSeed(streamSeed(seed, seat), round): every opening of a battle has its own, and
    // the player's seat is drawn as the bots' are.
    uint64_t drawSeed(int32_t seat, int32_t round) const;
    // The tie-break's stream, streamSeed(seed, maxBots + 1): apart from every seat's.
    uint64_t tieBreakSeed() const;

    // The drops' own prices together.
    double total(int32_t seat) const;
    // The winning seat. Totals compare to the cent, as they are shown; among the seats tied
    // on the best, one wins by a roll of the tie-break stream, each with the same chance.
    int32_t winner() const;
    static int32_t winner(const std::vector<double>& totals, Mode mode, Random& tieBreak);

    static std::string_view modeName(Mode m) { return m == Mode::High ? "high" : "low"; }
    static std::optional<Mode> parseMode(std::string_view text);
};

// A battle whose keys are spent and whose winner has not taken the drops yet, as the store
// keeps it from the commit that spends the keys to the one that settles it: the setup, the
// seed and the journal rows of the player's openings, a round each, as plain decimals parted
// by single spaces: "case bots rounds high|low seed row...".
struct BattleUnderway {
    Battle battle; // its seats empty
    std::vector<size_t> rows;

    std::string text() const;
    // None unless the text is one text() writes of a valid battle with a row a round.
    static std::optional<BattleUnderway> parse(std::string_view text);
};

} // namespace cr
