#pragma once
// The luck journal: one row per opening and per event of the modes, kept in the game's own
// table of the settings file and written in the store's commit with the settings; and what it
// says: the figures over its rows.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/storage/SettingsStore.h"

namespace cr {

// What became of an opening's drop: left (also an opening left before its drop), kept in the
// inventory, kept and later sold, or kept and later signed away in a trade-up contract.
enum class JournalFate { Left, Kept, Sold, Traded };
inline constexpr std::array<std::string_view, 4> journalFateNames{"left", "kept", "sold", "traded"};
std::optional<JournalFate> journalFateNamed(std::string_view name);

// What a row stands for: an opening (a key spent), or what a mode did: a trade-up contract
// signed (the weapon gained, the entries signed away), a daily reward or a collection's reward
// claimed (the coins paid), a bot's drop taken in a battle won (the weapon gained).
enum class JournalKind { Opening, TradeUp, Daily, Collection, Battle };
inline constexpr std::array<std::string_view, 5> journalKindNames{"opening", "trade-up", "daily", "collection",
                                                                  "battle"};
std::optional<JournalKind> journalKindNamed(std::string_view name);

// Sums of money in millionths of a dollar: whole numbers add up to the same sum in any order,
// so a sale counted when it happens equals a recount of the rows in their order. Adding
// saturates, far beyond any amount of play.
using MoneySum = int64_t;
MoneySum moneySum(double dollars);
void addMoney(MoneySum& sum, MoneySum amount);
inline double dollarsOf(MoneySum sum) { return static_cast<double>(sum) / 1e6; }

// An opening's row from the moment its key was spent; a mode's row from its event, with the
// weapon it gained in the drop's fields (none for a reward), "the key was spent" read as "it
// happened".
struct JournalRow {
    std::string time;      // local time the key was spent: "2026-12-23 21:55:30"
    int32_t caseIndex = 0; // -1 for a daily reward, which belongs to no case
    std::string item;      // the drop's item id; empty while there is no drop
    int32_t rarity = -1;   // the drop's level, -1 while there is no drop
    float price = 0;       // the drop's own price when it dropped (by its condition and variant)
    float balance = 0;     // the balance when the key was spent
    int32_t entry = -1;    // the inventory entry it was kept in, -1 when it was not kept
    JournalFate fate = JournalFate::Left;
    float wear = 0;       // the drop's wear, 0 while there is no drop
    bool tallied = false; // whether the drop is a tallied one
    JournalKind kind = JournalKind::Opening;
    MoneySum coins = 0;           // what a reward paid into the balance
    std::vector<int32_t> given{}; // the inventory entries a trade-up signed away
    friend bool operator==(const JournalRow&, const JournalRow&) = default;
};

using Journal = std::vector<JournalRow>;

// The layout of the journal's table; a file with another one keeps its journal untouched, but
// for version 1 (rows without wear and variant) and version 2 (openings only), which a game
// that writes the file takes up.
inline constexpr int journalSchemaVersion = 3;
// What a row written before rows had them reads as: a drop's wear is the one an inventory
// entry of that time reads as (its price was the catalogue price, which that wear keeps), not
// tallied; a row without a drop has wear 0.
float earlierRowWear(int32_t rarity);

// What the journal takes down beside the rows, at the moment it happens.
struct JournalMoney {
    MoneySum spentOnKeys = 0;      // the store's price of every key bought
    MoneySum earnedFromVideos = 0; // every video reward
    friend bool operator==(const JournalMoney&, const JournalMoney&) = default;
};

// The balance at each opening, folded into at most `most` spans of equal length (a power of
// two of openings) each kept by its least and greatest value: a long journal's line costs as
// much to keep and to draw as a short one's, and keeps every rise and fall a column can show.
struct BalanceLine {
    static constexpr size_t most = 512;
    struct Span {
        float low = 0;
        float high = 0;
        bool lowFirst = true; // the least came before the greatest
        friend bool operator==(const Span&, const Span&) = default;
    };
    uint64_t width = 1; // openings per span
    uint64_t folded = 0;
    std::vector<Span> spans;

    void add(float balance);
    // Every balance while a span holds one; then each span's least and greatest, in their order.
    std::vector<float> points() const;
    friend bool operator==(const BalanceLine&, const BalanceLine&) = default;
};

// The luck figures count the openings' rows only; the modes' rows add their rewards.
struct JournalFigures {
    int32_t openings = 0;           // rows that reached a drop
    int32_t keysSpent = 0;          // every opening's row: each spends one key
    MoneySum dropValue = 0;         // the prices of every drop
    MoneySum keptValue = 0;         // the prices of the drops kept, sold later or not
    MoneySum soldValue = 0;         // the prices of the drops sold: what the sales earned
    JournalMoney money;             // not counted from the rows: what they took down
    std::optional<size_t> bestDrop; // the row of the dearest drop, the first of equals
    float bestPrice = 0;            // its price
    int32_t bestAt = 0;             // the openings before it: its place on the balance line
    MoneySum rewards = 0;           // the coins of the daily and the collections' rewards
    // Openings since the last red (level 3) and the last gold (level 4) drop; none: never.
    std::optional<int32_t> sinceRed;
    std::optional<int32_t> sinceGold;
    std::array<int32_t, 5> perRarity{};
    // The share of the drops that were of `level`; 0 before any drop.
    double share(size_t level) const { return openings ? static_cast<double>(perRarity[level]) / openings : 0; }
    // Sales, videos and rewards less the keys bought.
    double net() const {
        return dollarsOf(soldValue) + dollarsOf(money.earnedFromVideos) + dollarsOf(rewards) -
               dollarsOf(money.spentOnKeys);
    }
    BalanceLine balanceLine;
    // After close(): the balance line's points, then `balanceNow`.
    std::vector<float> balances;

    // Counts in the next row, `index`.
    void add(size_t index, const JournalRow& row);
    // Ends the figures with the balance now.
    void close(float balanceNow);
    friend bool operator==(const JournalFigures&, const JournalFigures&) = default;
};

JournalFigures journalFigures(const Journal& rows, float balanceNow);

// The figures kept in the file, as JSON; none from a text that is not such figures.
std::string journalFiguresText(const JournalFigures& f, size_t rows);
std::optional<std::pair<JournalFigures, size_t>> journalFiguresFrom(const std::string& text);

// The journal of one settings store: its rows stay in the store's database and are read when
// asked for, one or all in turn (a file without one gets an empty journal); its changes are
// written in the store's commits. A store without a database keeps the rows in memory only.
class JournalTable final : public StoreWriter {
public:
    explicit JournalTable(SettingsStore& store);
    static JournalTable& of(SettingsStore& store) { return store.table<JournalTable>(); }

    size_t size() const { return count; }
    // The row at `index`; none past the end or when the file refuses.
    std::optional<JournalRow> row(size_t index) const;
    // Hands every row to `take` with its index, oldest first, reading them as it goes.
    std::optional<std::string> each(const std::function<void(size_t, const JournalRow&)>& take) const;
    // Every row, oldest first, read into memory: for the commands that print or export them all.
    const Journal& rows() const;
    // The row of the opening that kept its drop in inventory entry `entry`, still kept.
    std::optional<size_t> keptRowOfEntry(int32_t entry) const;
    // Hands `take` the item of every row of case `caseIndex` whose drop was kept (and perhaps
    // sold since), each at least once. The file's rows are found through their entries, which
    // a drop left has none of, so a journal of drops left is not read row by row.
    std::optional<std::string> eachKeptItem(int32_t caseIndex,
                                            const std::function<void(const std::string&)>& take) const;
    // The figures over every row. The ones over all rows but the last are kept, in the file
    // too, and follow each change of a row, so that showing them reads one row.
    JournalFigures figures(float balanceNow) const;
    // The same figures counted again from every row, to check the kept ones by.
    JournalFigures recount(float balanceNow) const;
    // The store's price of a key bought and a video's reward, taken down when they happen.
    void keyBought(float price);
    void videoRewarded(float reward);
    const JournalMoney& money() const { return counted.money; }
    // Appends a row; returns its index.
    size_t add(JournalRow row);
    // Replaces the row at `index` (one add() returned).
    void set(size_t index, JournalRow row);
    // Why the rows are not saved: a journal of another layout, or the file's refusal, while
    // it lasts (the rows stay pending and the settings go in); empty while saving works.
    const std::string& failure() const { return refusal; }

    // Replaces the store's settings with `state` and the journal with `rows` in one
    // transaction, for an import; refused, neither changes (see SettingsStore::replaceAll).
    static std::optional<std::string> replaceAll(SettingsStore& store, SettingsStore::Values state, Journal rows,
                                                 JournalMoney money = {});

    bool hasChanges() const override { return clearAll || !changed.empty() || figuresChanged; }
    std::optional<std::string> write(StoreTables& tables) override;
    void settled(const std::optional<std::string>& refused) override;
    void clear() override;

private:
    std::optional<std::string> load(StoreTables& tables);
    // A journal of layout version 1 or 2 brought to this one; read as if it were, when the
    // file is only read.
    std::optional<std::string> takeUp(StoreTables& tables, int version);
    std::optional<JournalRow> stored(size_t index) const;
    // The figures over rows 0 to count - 2 from every row, into `counted`.
    std::optional<std::string> countAgain() const;
    // The kept figures into the file: the summary, and the balance line's spans that changed
    // since the file last took them.
    std::optional<std::string> writeFigures(StoreTables& tables) const;
    void settledFigures() const; // the file holds them
    // each() reading only `columns` (the id first), made into rows by `decode`.
    std::optional<std::string> each(const char* columns, JournalRow (*decode)(const StoreTables::Row&),
                                    const std::function<void(size_t, const JournalRow&)>& take) const;

    SettingsStore& store;
    StoreTables* file = nullptr;          // where the rows are; none: all of them in `kept`
    Journal kept;                         // without a file: every row
    size_t count = 0;                     // rows, saved or not
    size_t inFile = 0;                    // rows 0 to inFile - 1 are in the file, unless changed since
    bool clearAll = false;                // every row goes first
    std::map<size_t, JournalRow> changed; // then these rows, added or replaced
    Journal replacing;                    // while replaceAll() writes: every row, before `changed`
    mutable Journal everyRow;             // what rows() read last
    const char* columns;                  // the columns of a row, as the file holds them
    const char* figureColumns;            // those that the figures read
    // The figures over rows 0 to count - 2, the last row's drop and fate still to come;
    // with `money`. Stale: to be counted again from the rows (a row changed in a way they
    // cannot follow).
    mutable JournalFigures counted;
    mutable bool stale = false;
    mutable bool figuresChanged = false; // not yet in the file
    mutable size_t spansInFile = 0;      // of the balance line, as the file holds them
    mutable uint64_t widthInFile = 0;    // their width; 0: unknown, all of them to be written
    std::string refusal;
    // Why the file's journal is left alone (a layout of another version); none while it is used.
    std::optional<std::string> unusable;
};

// Applies `change` to the journal's row `index`, when there is such a row.
template <class Change>
void changeJournalRow(SettingsStore& s, std::optional<size_t> index, Change change) {
    JournalTable& journal = JournalTable::of(s);
    std::optional<JournalRow> row = index ? journal.row(*index) : std::nullopt;
    if (!row) return;
    change(*row);
    journal.set(*index, std::move(*row));
}

// The journal's shares have one decimal.
inline constexpr int journalShareDecimals = 1;

// "12" or, for none, "never".
std::string sinceText(const std::optional<int32_t>& openings);

} // namespace cr
