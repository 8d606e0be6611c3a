/*
 * Prints a save's journal as a report for reading or as CSV. runJournal opens the store read-only,
 * stops if the journal could not be read, and passes the rows with the names and grading of
 * SaveRules to journalText or journalCsv. Both build their whole output as one string out of the
 * same small helpers, and both number the rows from 1 by their position. Rows of several kinds
 * share one type, so the helpers look at the rarity and the kind to decide which parts a row has.
 */
#include "app/JournalCommand.h"

#include <cstdio>

#include "app/AssetsPath.h"
#include "app/CommandLine.h"
#include "app/Options.h"
#include "game/Condition.h"
#include "game/DrawTable.h"
#include "game/Journal.h"
#include "game/Rarity.h"
#include "game/SavedState.h"
#include "platform/core/Log.h"
#include "platform/storage/SqliteSettingsStore.h"

namespace cr {
namespace fs = std::filesystem;

namespace {

// An item id that the rules do not name gives an empty text, so its row is still printed, with the
// id alone.
std::string weaponOf(const JournalRow& row, const SaveRules& rules) {
    const auto named = rules.weaponNames.find(row.item);
    return named == rules.weaponNames.end() ? std::string() : named->second;
}

// The check comes before the lookup because a row without a drop can hold a rarity that is no
// index into the names.
std::string rarityOf(const JournalRow& row) { return isRarity(row.rarity) ? rarityNames[row.rarity] : ""; }

// A row without a valid rarity had no drop, and its stored fate is passed over. Otherwise an entry
// of 0 or more is added, such as " (entry 7)"; a negative one means there is none.
std::string fateOf(const JournalRow& row) {
    if (!isRarity(row.rarity)) return "left before the drop";
    std::string fate(journalFateNames[static_cast<size_t>(row.fate)]);
    if (row.entry >= 0) fate += " (entry " + std::to_string(row.entry) + ")";
    return fate;
}

// Quotes inside are doubled and the whole is wrapped: a "b", c becomes "a ""b"", c". A field
// without a comma, quote or line break stays as it is.
std::string csvField(const std::string& field) {
    if (field.find_first_of(",\"\n") == std::string::npos) return field;
    std::string quoted = "\"";
    for (char c : field) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// Cuts by length, so moneyText has to end in exactly those two characters; another suffix there
// would cost digits here.
std::string plainAmount(float amount) {
    std::string text = moneyText(amount);
    return text.substr(0, text.size() - 2); // without " $"
}

// A wear of 0.3521 reads 0.352 with 3 decimals, as in the report, and 0.3521 with 4, as in the
// CSV. snprintf cuts off what does not fit the 16 bytes.
std::string wearText(const JournalRow& row, int decimals) {
    char wear[16];
    std::snprintf(wear, sizeof wear, "%.*f", decimals, static_cast<double>(row.wear));
    return wear;
}

// "Scuffed 0.352", then " Tallied" for a tallied drop.
std::string identityOf(const JournalRow& row, const Grading& g) {
    return g.conditions[static_cast<size_t>(conditionOf(g, row.wear))].name + " " + wearText(row, 3) +
           (row.tallied ? " " + g.tallied.name : "");
}

// Reward rows show coins where the others show a fate in the report, and they alone fill the CSV's
// coins column.
bool isReward(const JournalRow& row) { return row.kind == JournalKind::Daily || row.kind == JournalKind::Collection; }

// Entries 3, 8 and 12 become "3, 8, 12" in the report and "3 8 12" in the CSV, where the blank
// avoids a quoted field.
std::string givenText(const JournalRow& row, const char* between) {
    std::string text;
    for (int32_t entry : row.given) text += (text.empty() ? "" : between) + std::to_string(entry);
    return text;
}

} // namespace

std::string journalText(const Journal& rows, const JournalFigures& f, float balanceNow, const SaveRules& rules) {
    std::string out;
    out += "openings: " + std::to_string(f.openings) + "\n";
    out += "keys spent: " + std::to_string(f.keysSpent) + "\n";
    out += "value of all drops: " + shortMoneyText(dollarsOf(f.dropValue)) + "\n";
    out += "value kept: " + shortMoneyText(dollarsOf(f.keptValue)) + "\n";
    out += "spent on keys: " + shortMoneyText(dollarsOf(f.money.spentOnKeys)) + "\n";
    out += "earned from sales: " + shortMoneyText(dollarsOf(f.soldValue)) + "\n";
    out += "earned from videos: " + shortMoneyText(dollarsOf(f.money.earnedFromVideos)) + "\n";
    out += "earned from rewards: " + shortMoneyText(dollarsOf(f.rewards)) + "\n";
    out += "net: " + shortMoneyText(f.net()) + "\n";
    // bestDrop is an index into the rows that `f` was counted from, so it is compared with the
    // size of the rows passed here before use.
    if (f.bestDrop && *f.bestDrop < rows.size()) {
        const JournalRow& best = rows[*f.bestDrop];
        out += "best drop: " + weaponOf(best, rules) + " (" + rarityOf(best) + ", " + best.item + ", " +
               identityOf(best, rules.grading) + ") " + moneyText(best.price) + "\n";
    } else {
        out += "best drop: none yet\n";
    }
    out += "openings since the last red: " + sinceText(f.sinceRed) + "\n";
    out += "openings since the last gold: " + sinceText(f.sinceGold) + "\n";
    out += "drops per rarity (expected share):\n";
    const auto expected = DrawTable::roll().shares();
    for (size_t level = 0; level < 5; ++level) {
        const double share = f.share(level);
        out += "  " + std::string(rarityNames[level]) + ": " + std::to_string(f.perRarity[level]) + ", " +
               percentText(share, journalShareDecimals) + " (" + percentText(expected[level], journalShareDecimals) +
               ")\n";
    }
    out += "balance now: " + moneyText(balanceNow) + "\n";
    out += "rows:\n";
    for (size_t i = 0; i < rows.size(); ++i) {
        const JournalRow& row = rows[i];
        // An opening's line is the one it had before the modes wrote rows; theirs name their kind.
        out += "  " + std::to_string(i + 1) + "  " + row.time;
        if (row.kind != JournalKind::Opening)
            out +=
                "  " + std::string(journalKindNames[static_cast<size_t>(row.kind)]) + (isReward(row) ? " reward" : "");
        if (row.kind != JournalKind::Daily) out += "  case " + std::to_string(row.caseIndex);
        if (isReward(row)) out += "  +" + moneyText(static_cast<float>(dollarsOf(row.coins)));
        if (isRarity(row.rarity))
            out += "  " + row.item + " " + weaponOf(row, rules) + " (" + rarityOf(row) + ", " +
                   identityOf(row, rules.grading) + ") " + moneyText(row.price);
        out += "  balance " + moneyText(row.balance);
        if (!isReward(row)) out += "  " + fateOf(row);
        if (!row.given.empty()) out += "  for entries " + givenText(row, ", ");
        out += "\n";
    }
    return out;
}

// The header and the array below list the same 15 columns in the same order; a new column has to
// go into both.
std::string journalCsv(const Journal& rows, const SaveRules& rules) {
    std::string out = "number,time,case,item,weapon,rarity,price,balance,fate,entry,wear,tallied,kind,coins,given\n";
    for (size_t i = 0; i < rows.size(); ++i) {
        const JournalRow& row = rows[i];
        // Price, wear and tallied stay empty for a row without a drop, so that a stored zero does
        // not read as a measured value.
        const bool dropped = isRarity(row.rarity);
        const std::string fields[] = {std::to_string(i + 1),
                                      row.time,
                                      std::to_string(row.caseIndex),
                                      row.item,
                                      weaponOf(row, rules),
                                      rarityOf(row),
                                      dropped ? plainAmount(row.price) : "",
                                      plainAmount(row.balance),
                                      std::string(journalFateNames[static_cast<size_t>(row.fate)]),
                                      row.entry >= 0 ? std::to_string(row.entry) : "",
                                      dropped ? wearText(row, 4) : "",
                                      dropped ? (row.tallied ? "yes" : "no") : "",
                                      std::string(journalKindNames[static_cast<size_t>(row.kind)]),
                                      isReward(row) ? plainAmount(static_cast<float>(dollarsOf(row.coins))) : "",
                                      givenText(row, " ")};
        for (size_t f = 0; f < std::size(fields); ++f) out.append(f ? "," : "").append(csvField(fields[f]));
        out += "\n";
    }
    return out;
}

namespace {

struct JournalArgs {
    bool csv = false;
    std::string dataDir = defaultDataDir();
};

CommandLine journalCommandLine(JournalArgs& a) {
    CommandLine c("journal", "[OPTIONS]", "The luck journal's figures, then one line per row.");
    c.flag("csv", "the rows as CSV with a header (the data folder's\nname goes to standard error)", a.csv)
        .value("data-dir", "DIR", "the game's data folder, as for the game", "a folder", textInto(a.dataDir));
    return c;
}

} // namespace

std::string journalUsage() {
    JournalArgs unused;
    return journalCommandLine(unused).usage();
}

int runJournal(int argc, char** argv) {
    JournalArgs a;
    CommandLine c = journalCommandLine(a);
    const auto words = [&]() -> std::string { return c.words.empty() ? "" : "unexpected argument " + c.words.front(); };
    if (auto exit = c.parseOrExit(argc, argv, 2, words)) return *exit;
    const bool csv = a.csv;
    const std::string& dataDir = a.dataDir;
    // The CSV stays plain CSV: where it came from goes to the error stream.
    std::fprintf(csv ? stderr : stdout, "data folder: %s\n", dataDir.c_str());
    // Flushed so that this line comes out before whatever the steps below report on the error
    // stream.
    std::fflush(csv ? stderr : stdout);
    const fs::path settings = settingsFileIn(dataDir);
    Log log;
    log.setEcho(false);
    // `journal` below refers to a table obtained from this store, so the store has to live until
    // the text is built.
    const auto store = SqliteSettingsStore::open(settings, log, StoreMode::ReadOnly);
    // Figures of an empty journal would pass for the player's own.
    const JournalTable& journal = JournalTable::of(*store);
    if (!journal.failure().empty())
        throw std::runtime_error("the journal in " + settings.string() + " cannot be read: " + journal.failure());
    const SaveRules rules = SaveRules::fromContent(findAssets());
    const float balance = storedBalance(*store);
    std::string text;
    if (csv) {
        text = journalCsv(journal.rows(), rules);
    } else {
        // The figures the game keeps, checked against a count of every row; the count is shown.
        const JournalFigures counted = journal.recount(balance);
        // Both calls get the same balance, so the balance alone cannot make them differ. A
        // mismatch is only a warning: the exit code stays 0.
        if (journal.figures(balance) != counted)
            std::fprintf(stderr,
                         "caseroll journal: the figures kept in %s differ from a count of its rows; "
                         "the count is shown\n",
                         settings.c_str());
        text = journalText(journal.rows(), counted, balance, rules);
    }
    std::fputs(text.c_str(), stdout);
    return 0;
}

} // namespace cr
