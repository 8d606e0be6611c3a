/*
 * Derives a battle's random streams from its one seed, picks the winning seat from the drops, and
 * turns a battle under way into text and back. The same seed and drops give the same winner, ties
 * included. BattleUnderway::parse accepts just what text() would write, so the two have to change
 * together.
 */
#include "game/Battle.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/core/Random.h"

namespace cr {

bool Battle::valid() const { return bots >= 1 && bots <= maxBots && rounds >= 1 && rounds <= maxRounds; }

uint64_t Battle::drawSeed(int32_t seat, int32_t round) const {
    // The inner call splits the seed by seat, the outer one by round; changing the nesting would
    // change the draws that a stored seed stands for.
    return Random::streamSeed(Random::streamSeed(seed, static_cast<uint64_t>(seat)), static_cast<uint64_t>(round));
}

// Seats run from 0 to maxBots, that is 0 to 3, so index 4 is free for the tie-break.
uint64_t Battle::tieBreakSeed() const { return Random::streamSeed(seed, maxBots + 1); }

double Battle::total(int32_t seat) const {
    double sum = 0;
    for (const Drop& d : seats[static_cast<size_t>(seat)]) sum += d.price;
    return sum;
}

int32_t Battle::winner() const {
    std::vector<double> totals;
    for (int32_t s = 0; s < static_cast<int32_t>(seats.size()); ++s) totals.push_back(total(s));
    // Seeded afresh on each call, so asking again names the same seat even after a tie.
    Random tieBreak;
    tieBreak.seed(tieBreakSeed());
    return winner(totals, mode, tieBreak);
}

int32_t Battle::winner(const std::vector<double>& totals, Mode mode, Random& tieBreak) {
    // Low mode is high mode on the negated totals.
    const auto score = [&](size_t s) {
        // Rounding to whole cents makes 10.004 and 9.996 both 1000, a tie, where the raw doubles
        // would differ.
        const long long cents = std::llround(totals[s] * 100);
        return mode == Mode::High ? cents : -cents;
    };
    std::vector<int32_t> best;
    for (size_t s = 0; s < totals.size(); ++s) {
        // A worse seat is passed over, a better one empties the list, an equal one joins it. In
        // high mode 5, 7, 7 leaves seats 1 and 2.
        if (!best.empty() && score(s) < score(static_cast<size_t>(best.front()))) continue;
        if (!best.empty() && score(s) > score(static_cast<size_t>(best.front()))) best.clear();
        best.push_back(static_cast<int32_t>(s));
    }
    if (best.size() == 1) return best.front();
    return best[static_cast<size_t>(tieBreak.range(0, static_cast<int32_t>(best.size())))];
}

std::optional<Battle::Mode> Battle::parseMode(std::string_view text) {
    if (text == "high") return Mode::High;
    if (text == "low") return Mode::Low;
    return std::nullopt;
}

std::string BattleUnderway::text() const {
    std::string out = std::to_string(battle.caseIndex) + " " + std::to_string(battle.bots) + " " +
                      std::to_string(battle.rounds) + " " + std::string(Battle::modeName(battle.mode)) + " " +
                      std::to_string(battle.seed);
    for (size_t row : rows) out += " " + std::to_string(row);
    return out;
}

std::optional<BattleUnderway> BattleUnderway::parse(std::string_view text) {
    std::vector<std::string_view> words;
    // Two spaces in a row, or one at the end, give an empty word, which number() then refuses.
    for (size_t at = 0; at <= text.size();) {
        const size_t space = std::min(text.find(' ', at), text.size());
        words.push_back(text.substr(at, space - at));
        at = space + 1;
    }
    if (words.size() < 5) return std::nullopt;
    const auto number = [](std::string_view w, auto& into) {
        // The whole word must be used up and fit the type, so "12x" and an overflowing number both
        // fail.
        const auto [end, error] = std::from_chars(w.data(), w.data() + w.size(), into);
        return error == std::errc() && end == w.data() + w.size();
    };
    BattleUnderway u;
    const std::optional<Battle::Mode> mode = Battle::parseMode(words[3]);
    if (!number(words[0], u.battle.caseIndex) || !number(words[1], u.battle.bots) ||
        !number(words[2], u.battle.rounds) || !mode || !number(words[4], u.battle.seed))
        return std::nullopt;
    u.battle.mode = *mode;
    for (size_t w = 5; w < words.size(); ++w)
        if (!number(words[w], u.rows.emplace_back())) return std::nullopt;
    // Read back, it must be written as it stands: no sign, no leading zero, nothing else.
    if (u.battle.caseIndex < 0 || !u.battle.valid() || u.rows.size() != static_cast<size_t>(u.battle.rounds) ||
        u.text() != text)
        return std::nullopt;
    return u;
}

} // namespace cr
