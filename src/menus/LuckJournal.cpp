/*
 * Fills the statistics panel in one pass each time it is enabled. show() takes the journal's
 * figures for the stored balance, writes the number labels, then names the best drop through the
 * case catalogue, compares each rarity's share with the roll's expected one and draws the balance
 * line. The journal row of the best drop is looked up once and used twice, for its label and for
 * its mark on the chart. Labels and charts that are not set are skipped.
 */
#include "menus/LuckJournal.h"

#include <algorithm>

#include "game/CasesSort.h"
#include "game/DrawTable.h"
#include "game/Journal.h"
#include "game/Rarity.h"
#include "game/SavedState.h"
#include "localisation/LanguageManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/storage/SettingsStore.h"

namespace cr {

void LuckJournal::describe(Describe<LuckJournal>& d) {
    d.field("casesSort", &LuckJournal::casesSort);
    d.field("openings", &LuckJournal::openings);
    d.field("keysSpent", &LuckJournal::keysSpent);
    d.field("dropValue", &LuckJournal::dropValue);
    d.field("keptValue", &LuckJournal::keptValue);
    d.field("spentOnKeys", &LuckJournal::spentOnKeys);
    d.field("salesEarned", &LuckJournal::salesEarned);
    d.field("videosEarned", &LuckJournal::videosEarned);
    d.field("rewardsEarned", &LuckJournal::rewardsEarned);
    d.field("net", &LuckJournal::net);
    d.field("bestDrop", &LuckJournal::bestDrop);
    d.field("sinceRed", &LuckJournal::sinceRed);
    d.field("sinceGold", &LuckJournal::sinceGold);
    d.field("rarityChart", &LuckJournal::rarityChart);
    d.field("rarityCounts", &LuckJournal::rarityCounts);
    d.field("rarityExpected", &LuckJournal::rarityExpected);
    d.field("balanceChart", &LuckJournal::balanceChart);
    d.field("balanceHigh", &LuckJournal::balanceHigh);
    d.field("balanceLow", &LuckJournal::balanceLow);
    d.field("bestMark", &LuckJournal::bestMark);
    d.field("noOpenings", &LuckJournal::noOpenings);
}
CASEROLL_COMPONENT(LuckJournal);

namespace {

void setText(const Ref<Text>& label, const std::string& text) {
    if (label) label->text = text;
}

// Colour channels run from 0 to 1, so each hex byte is divided by 255: 0x7e is 126, about 0.49.
constexpr Color gainColor{0x7e / 255.f, 0xe0 / 255.f, 0x81 / 255.f, 1};
constexpr Color lossColor{0xff / 255.f, 0x6b / 255.f, 0x5e / 255.f, 1};

} // namespace

void LuckJournal::show() {
    Engine& e = engine();
    const SettingsStore& s = e.settings();
    const JournalTable& journal = JournalTable::of(e.settings());
    const JournalFigures f = journal.figures(storedBalance(s));
    setText(openings, std::to_string(f.openings));
    setText(keysSpent, std::to_string(f.keysSpent));
    // Sums without bound, in the short form from a thousand million on.
    setText(dropValue, shortMoneyText(dollarsOf(f.dropValue)));
    setText(keptValue, shortMoneyText(dollarsOf(f.keptValue)));
    setText(spentOnKeys, shortMoneyText(dollarsOf(f.money.spentOnKeys)));
    setText(salesEarned, shortMoneyText(dollarsOf(f.soldValue)));
    setText(videosEarned, shortMoneyText(dollarsOf(f.money.earnedFromVideos)));
    setText(rewardsEarned, shortMoneyText(dollarsOf(f.rewards)));
    if (net) {
        net->text = shortMoneyText(f.net());
        // A net of exactly zero takes the gain colour.
        net->color = f.net() < 0 ? lossColor : gainColor;
    }
    // Builds the wording first and translates it after; sinceText gets the optional itself, so the
    // case without a count is left to it.
    const auto since = [&](const std::optional<int32_t>& n) {
        return LanguageManager::getLanguageText(e, sinceText(n));
    };
    setText(sinceRed, since(f.sinceRed));
    setText(sinceGold, since(f.sinceGold));

    // bestDrop is the key of a journal row, not the row itself. The result is empty when there is
    // no best drop or the journal yields no row for it, and both cases leave the label at its "no
    // drop" text.
    const std::optional<JournalRow> found = f.bestDrop ? journal.row(*f.bestDrop) : std::nullopt;
    if (bestDrop) {
        // The empty state is written first and overwritten below when a row was found, so an
        // earlier drop's text and colour never linger.
        bestDrop->text = LanguageManager::getLanguageText(e, noDropText);
        bestDrop->color = Color{0xa5 / 255.f, 0xae / 255.f, 0xc2 / 255.f, 1};
        if (found) {
            const JournalRow& best = *found;
            const auto id = parseItemId(best.item);
            // The catalogue is asked only when the stored item id parses and a catalogue is set;
            // otherwise there is no weapon.
            const CasesSort::Item* w =
                id && casesSort ? casesSort->weapon(id->caseIndex, id->level, id->weapon) : nullptr;
            // An item the catalogue doesn't know is shown by its raw id, so the price still has
            // something beside it.
            const std::string name = w ? LanguageManager::getLanguageText(e, w->itemName) : best.item;
            bestDrop->text = name + "  " + moneyText(best.price);
            // The rarity comes from a stored row, so it is checked before it serves as an index; a
            // row that fails the check keeps the neutral colour.
            if (isRarity(best.rarity)) bestDrop->color = rarityColors[best.rarity];
        }
    }

    const auto expected = DrawTable::roll().shares();
    std::vector<float> shares, marks;
    // The loop covers five levels for the chart whatever the number of labels; the size checks
    // below let the panel have fewer labels than levels.
    for (size_t level = 0; level < 5; ++level) {
        const double share = f.share(level);
        shares.push_back(static_cast<float>(share));
        marks.push_back(static_cast<float>(expected[level]));
        if (level < rarityCounts.size())
            setText(rarityCounts[level],
                    std::to_string(f.perRarity[level]) + " · " + percentText(share, journalShareDecimals));
        if (level < rarityExpected.size())
            setText(rarityExpected[level], percentText(expected[level], journalShareDecimals));
    }
    if (rarityChart) {
        // With no openings the bars are left out, but the expected marks still show.
        rarityChart->values = f.openings ? shares : std::vector<float>{};
        rarityChart->marks = marks;
    }

    // The balance from the first opening on; before one there is no line to draw.
    const bool any = f.keysSpent > 0;
    // Only a change of the values makes the chart walk them again.
    if (balanceChart) balanceChart->values = any ? f.balances : std::vector<float>{};
    // Unlike the labels, the mark must be switched off when no row was found, or it would point at
    // a drop that is not there.
    if (bestMark) {
        // The balances are spread over the chart's width, the balance now at its right end.
        bestMark->setActive(found.has_value());
        if (found) {
            // Both anchors get the same x, the opening's place as a fraction of the keys spent: a
            // best drop at 3 of 12 puts the mark at 0.25 of the width. The division is in float,
            // since whole numbers would give 0.
            bestMark->rect.anchorMin.x = bestMark->rect.anchorMax.x =
                static_cast<float>(f.bestAt) / static_cast<float>(f.keysSpent);
            if (auto* line = bestMark->getComponent<Image>(); line && isRarity(found->rarity))
                line->color = rarityColors[found->rarity];
        }
    }
    // On an empty list both iterators are the end and must not be read, which is why the two
    // labels below read them only once keys were spent.
    const auto [low, high] = std::minmax_element(f.balances.begin(), f.balances.end());
    setText(balanceHigh, any ? shortMoneyText(*high) : "");
    setText(balanceLow, any ? shortMoneyText(*low) : "");
    if (noOpenings) noOpenings->setActive(!any);
}

} // namespace cr
