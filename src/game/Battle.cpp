#include "game/Battle.h"

#include <cmath>

#include "platform/core/Random.h"

namespace cr {

bool Battle::valid() const { return bots >= 1 && bots <= maxBots && rounds >= 1 && rounds <= maxRounds; }

uint64_t Battle::drawSeed(int32_t seat, int32_t round) const {
    return Random::streamSeed(Random::streamSeed(seed, static_cast<uint64_t>(seat)), static_cast<uint64_t>(round));
}

uint64_t Battle::tieBreakSeed() const { return Random::streamSeed(seed, maxBots + 1); }

double Battle::total(int32_t seat) const {
    double sum = 0;
    for (const Drop& d : seats[static_cast<size_t>(seat)]) sum += d.price;
    return sum;
}

int32_t Battle::winner() const {
    std::vector<double> totals;
    for (int32_t s = 0; s < static_cast<int32_t>(seats.size()); ++s) totals.push_back(total(s));
    Random tieBreak;
    tieBreak.seed(tieBreakSeed());
    return winner(totals, mode, tieBreak);
}

int32_t Battle::winner(const std::vector<double>& totals, Mode mode, Random& tieBreak) {
    // Low mode is high mode on the negated totals.
    const auto score = [&](size_t s) {
        const long long cents = std::llround(totals[s] * 100);
        return mode == Mode::High ? cents : -cents;
    };
    std::vector<int32_t> best;
    for (size_t s = 0; s < totals.size(); ++s) {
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

} // namespace cr
