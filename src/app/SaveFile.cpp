#include "app/SaveFile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/AssetsPath.h"
#include "app/CommandLine.h"
#include "app/Options.h"
#include "app/TargetFile.h"
#include "game/BattlePanel.h"
#include "game/CasesSort.h"
#include "game/Catalogue.h"
#include "game/Collection.h"
#include "game/Inventory.h"
#include "game/SavedState.h"
#include "game/TradeUp.h"
#include "menus/Achievement.h"
#include "menus/DailyReward.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/host/DevelopmentHost.h"
#include "platform/resources/Resources.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/SceneManager.h"
#include "platform/storage/DataFolderLock.h"
#include "platform/storage/SqliteSettingsStore.h"
#include "platform/text/JsonNesting.h"

namespace cr {
namespace fs = std::filesystem;
using nlohmann::json;

SaveRules SaveRules::fromContent(const fs::path& assets) {
    const Resources content(assets);
    const Catalogue catalogue = Catalogue::load(content, Catalogue::shippedFile);
    SaveRules rules;
    rules.grading = catalogue.grading;
    for (size_t i = 0; i < catalogue.cases.size(); ++i) {
        const CasesSort::Case& c = catalogue.cases[i];
        std::array<int32_t, 5> sizes{};
        for (int32_t level = 0; level < 5; ++level) {
            const std::vector<CasesSort::Item>& list = *c.level(level);
            sizes[level] = static_cast<int32_t>(list.size());
            for (size_t w = 0; w < list.size(); ++w)
                rules.weaponNames[fillItemId(static_cast<int32_t>(i), level, static_cast<int32_t>(w))] =
                    list[w].itemName;
        }
        rules.weaponsPerLevel.push_back(sizes);
    }
    ReadContext ctx;
    ctx.file = achievementsFile;
    ctx.resources = &content;
    std::vector<Achievement::achiev> achievements;
    FieldCodec<std::vector<Achievement::achiev>>::read(SceneLoader::readJson(content, achievementsFile), achievements,
                                                       ctx, "");
    rules.achievements = static_cast<int32_t>(achievements.size());
    return rules;
}

namespace {

// The shortest text that reads back as the same float, where the JSON reader (which reads
// doubles) gets the same float from it too; otherwise the float's exact double.
double floatNumber(float value) {
    // Example: for 0.1f the shortest text is "0.1", and the double read from it casts back to the
    // same float. The file then shows 0.1 rather than 0.10000000149011612.
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value);
    double shortest = 0;
    std::from_chars(text, written.ptr, shortest);
    return static_cast<float>(shortest) == value ? shortest : static_cast<double>(value);
}

constexpr int32_t int32Max = std::numeric_limits<int32_t>::max();

// json_pointer escapes special characters in the key: "a/b" becomes /settings/a~1b, so the place
// in the message stays unambiguous.
std::string pointerTo(const std::string& key) { return (json::json_pointer("/settings") / key).to_string(); }

// Keeps messages short when the refused value is a large object or text: beyond 60 bytes the first
// 57 and three dots remain.
std::string shown(const json& value) {
    std::string text = value.dump();
    if (text.size() > 60) text = text.substr(0, 57) + "...";
    return text;
}

// Marked noreturn because the checks below go on using a value right after the call, relying on a
// refusal to have left the function.
[[noreturn]] void refuse(const std::string& where, const std::string& expected, const json& got) {
    throw SaveFileError(where, "expected " + expected + ", got " + shown(got));
}

// The reader keeps a number without a sign as unsigned: its lower bound counts as much.
bool wholeInRange(const json& value, int32_t lo, int32_t hi) {
    if (!value.is_number_integer()) return false;
    if (!value.is_number_unsigned()) return value.get<int64_t>() >= lo && value.get<int64_t>() <= hi;
    const auto number = value.get<uint64_t>();
    return number <= static_cast<uint64_t>(hi) && (lo <= 0 || number >= static_cast<uint64_t>(lo));
}

int32_t wholeValue(const std::string& key, const json& value, int32_t lo, int32_t hi) {
    if (!wholeInRange(value, lo, hi))
        refuse(pointerTo(key), "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi), value);
    return static_cast<int32_t>(value.get<int64_t>());
}

// The float a JSON number reads as, the nearest one; none beyond the range of a float. The
// shortest text of the largest float reads as a double just above it, and is that float.
std::optional<float> nearestFloat(const json& value) {
    // Halfway between the largest float and the power of two above it: from there on a
    // number rounds to infinity.
    constexpr double limit = 0x1.ffffffp127;
    const double number = value.is_number() ? value.get<double>() : NAN;
    if (!std::isfinite(number) || std::fabs(number) >= limit) return std::nullopt;
    return static_cast<float>(std::clamp(number, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
}

float floatValue(const std::string& key, const json& value) {
    const std::optional<float> number = nearestFloat(value);
    if (!number) refuse(pointerTo(key), "a number within the range of a float", value);
    return *number;
}

std::string textValue(const std::string& key, const json& value, const std::string& expected) {
    if (!value.is_string()) refuse(pointerTo(key), expected, value);
    return value.get<std::string>();
}

bool inCatalogue(const std::string& id, const SaveRules& rules) {
    const std::optional<ItemId> parsed = parseItemId(id);
    if (!parsed || fillItemId(parsed->caseIndex, parsed->level, parsed->weapon) != id) return false;
    const auto c = static_cast<size_t>(parsed->caseIndex);
    return c < rules.weaponsPerLevel.size() && parsed->level >= 0 && parsed->level < 5 && parsed->weapon >= 0 &&
           parsed->weapon < rules.weaponsPerLevel[c][static_cast<size_t>(parsed->level)];
}

// One stored setting, checked as the game writes it; a drop's wear and variant come with version 3.
SettingsStore::Value checkSetting(const std::string& key, const json& value, const SaveRules& rules,
                                  bool withIdentity) {
    const auto cases = static_cast<int32_t>(rules.weaponsPerLevel.size());
    if (key == "Balance") return floatValue(key, value);
    if (key == "inv_count" || key == "CasesAll") return wholeValue(key, value, 0, int32Max);
    if (key == "nalto_gamecenter_day") return wholeValue(key, value, 1, 31);
    if (key == CasesSort::fastRollKey) return wholeValue(key, value, 0, 1);
    if (key == Inventory::orderKey) return wholeValue(key, value, 0, Inventory::OrderCount - 1);
    if (key == Inventory::arrangedKey) {
        static const std::string expected =
            "the inventory's arrangement: entry numbers parted by \",\", slots by \";\" (\"0,2;;5\"), each entry once, "
            "at most 500 slots";
        std::string text = textValue(key, value, expected);
        // Written back, it has to read the same: plain decimals, none twice, no empty piece in a slot.
        const auto slots = Inventory::parseArrangement(text);
        std::vector<int32_t> seen;
        std::string again;
        for (size_t k = 0; k < slots.size(); ++k) {
            again += k ? ";" : "";
            for (size_t i = 0; i < slots[k].size(); ++i) again += (i ? "," : "") + std::to_string(slots[k][i]);
            seen.insert(seen.end(), slots[k].begin(), slots[k].end());
        }
        std::sort(seen.begin(), seen.end());
        if (again != text || slots.size() > 500 || std::adjacent_find(seen.begin(), seen.end()) != seen.end())
            refuse(pointerTo(key), expected, value);
        return text;
    }
    if (key == DevelopmentHost::videoReadyKey) {
        static const std::string expected =
            "the moment the desktop's next rewarded video is ready, a local time \"YYYY-MM-DD hh:mm:ss\"";
        std::string text = textValue(key, value, expected);
        if (!momentOf(text)) refuse(pointerTo(key), expected, value);
        return text;
    }
    if (key == DailyStreak::dayKey) {
        std::string day = textValue(key, value, "a date \"YYYY-MM-DD\" of the calendar");
        if (!calendarDateOf(day)) refuse(pointerTo(key), "a date \"YYYY-MM-DD\" of the calendar", value);
        return day;
    }
    if (key == DailyStreak::streakKey) return wholeValue(key, value, 1, int32Max);
    if (key == BattlePanel::takenKey) return wholeValue(key, value, 0, int32Max);
    if (key == BattlePanel::underwayKey) {
        static const std::string expected =
            "a battle under way: \"case bots rounds high|low seed\" and a journal row a round, plain decimals "
            "parted by single spaces, of a case of the catalogue";
        std::string text = textValue(key, value, expected);
        const std::optional<BattleUnderway> underway = BattleUnderway::parse(text);
        if (!underway || underway->battle.caseIndex >= cases) refuse(pointerTo(key), expected, value);
        return text;
    }
    if (key == "SteamID") {
        std::string id = textValue(key, value, "a Steam ID of 17 digits");
        if (id.size() != 17 || !std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; }))
            refuse(pointerTo(key), "a Steam ID of 17 digits", value);
        return id;
    }
    if (auto n = keyNumber(key, "InvId")) {
        const std::string expected = std::string("the sold marker \"") + soldMarker +
                                     "\" or the item id case-level-weapon of a weapon in the catalogue";
        std::string id = textValue(key, value, expected);
        if (id != soldMarker && !inCatalogue(id, rules)) refuse(pointerTo(key), expected, value);
        return id;
    }
    if (withIdentity && keyNumber(key, wearPrefix)) {
        const float wear = floatValue(key, value);
        if (!(wear >= 0 && wear < 1)) refuse(pointerTo(key), "a wear value from 0 up to 1 (1 excluded)", value);
        return wear;
    }
    if (withIdentity && keyNumber(key, tallyPrefix)) return wholeValue(key, value, 0, int32Max);
    if (auto n = keyNumber(key, Collection::heldPrefix); n && *n < cases) {
        const std::string expected = "for each rarity level of case " + std::to_string(*n) +
                                     " a \"1\" or \"0\" per weapon, the levels parted by \"-\"";
        std::string text = textValue(key, value, expected);
        if (!Collection::parse(text, rules.weaponsPerLevel[static_cast<size_t>(*n)]))
            refuse(pointerTo(key), expected, value);
        return text;
    }
    if (auto n = keyNumber(key, Collection::paidPrefix); n && *n < cases) return wholeValue(key, value, 1, 1);
    if (auto n = keyNumber(key, "key"); n && *n < cases) return wholeValue(key, value, 0, int32Max);
    if (auto n = keyNumber(key, "achievement"); n && *n < rules.achievements)
        return wholeValue(key, value, 0, int32Max);
    throw SaveFileError(pointerTo(key), "not a setting the game stores (the catalogue has " + std::to_string(cases) +
                                            " cases, key0 to key" + std::to_string(cases - 1) + ", and " +
                                            std::to_string(rules.achievements) + " achievements)");
}

// The game appends entries 0, 1, 2 ... and counts them in "inv_count"; it never removes one.
void checkInventory(const SettingsStore::Values& state) {
    std::vector<int32_t> entries;
    for (const auto& [key, value] : state)
        if (auto n = keyNumber(key, "InvId")) entries.push_back(*n);
    std::sort(entries.begin(), entries.end());
    const auto stored = state.find("inv_count");
    const int32_t count = stored == state.end() ? 0 : std::get<int32_t>(stored->second);
    if (!entries.empty() && entries.back() >= count) {
        const std::string counted = stored == state.end() ? "is missing" : "is " + std::to_string(count);
        throw SaveFileError(pointerTo(numberedKey("InvId", entries.back())),
                            "an inventory entry beyond the count: \"inv_count\" " + counted);
    }
    int32_t next = 0;
    for (int32_t n : entries) {
        if (n != next) break;
        ++next;
    }
    if (next < count)
        throw SaveFileError(pointerTo("inv_count"), "counts " + std::to_string(count) + " inventory entries, but " +
                                                        numberedKey("InvId", next) + " is missing");
    // A wear or variant belongs to a weapon the entry holds.
    for (const auto& [key, value] : state)
        for (const char* prefix : {wearPrefix, tallyPrefix})
            if (auto n = keyNumber(key, prefix)) {
                const auto entry = state.find(numberedKey("InvId", *n));
                if (entry == state.end() || std::get<std::string>(entry->second) == soldMarker)
                    throw SaveFileError(pointerTo(key), "belongs to no weapon: " + numberedKey("InvId", *n) +
                                                            (entry == state.end() ? " is missing" : " is sold"));
            }
}

} // namespace

namespace {

// "2026-12-23 21:55:30", as the engine's clock writes a time.
bool isTimeText(const std::string& t) {
    // A 0 in the form stands for any digit; the other characters must match exactly. Only the
    // shape is checked, not whether such a date exists.
    static constexpr std::string_view form = "0000-00-00 00:00:00";
    if (t.size() != form.size()) return false;
    for (size_t i = 0; i < form.size(); ++i)
        if (form[i] == '0' ? t[i] < '0' || t[i] > '9' : t[i] != form[i]) return false;
    return true;
}

// A row of journal version 1 has the first eight; version 2 adds the drop's wear and variant,
// version 3 the row's kind and what a mode's row moved.
constexpr std::string_view journalMembers[] = {"time", "case", "item",    "rarity", "price", "balance", "entry",
                                               "fate", "wear", "tallied", "kind",   "coins", "given"};
constexpr size_t membersOfVersion[] = {0, 8, 10, std::size(journalMembers)};

// What the journal took down beside its rows, and a reward's coins: dollars, 0 or more.
constexpr double mostJournalMoney = 9e12;

MoneySum journalMoneyAt(const std::string& at, const json& v) {
    if (!v.is_number() || !(v.get<double>() >= 0 && v.get<double>() <= mostJournalMoney))
        refuse(at, "an amount of dollars from 0 to 9e12", v);
    return moneySum(v.get<double>());
}

// The ten entries a trade-up signed away: each one a different entry of the inventory that
// holds the sold marker, none the row's own.
std::vector<int32_t> checkGiven(const std::string& at, const json& given, const SettingsStore::Values& settings,
                                int32_t ownEntry) {
    if (!given.is_array() || given.size() != static_cast<size_t>(TradeUp::inputs))
        refuse(at, "an array of the ten inventory entries the contract signed away", given);
    std::vector<int32_t> entries;
    for (size_t i = 0; i < given.size(); ++i) {
        const json& v = given[i];
        const std::string where = at + "/" + std::to_string(i);
        if (!wholeInRange(v, 0, int32Max - 1)) refuse(where, "an inventory entry, a whole number from 0", v);
        const auto entry = static_cast<int32_t>(v.get<int64_t>());
        const auto stored = settings.find(numberedKey("InvId", entry));
        const auto* held = stored == settings.end() ? nullptr : std::get_if<std::string>(&stored->second);
        if (!held || *held != soldMarker || entry == ownEntry ||
            std::find(entries.begin(), entries.end(), entry) != entries.end())
            refuse(where, "an inventory entry of its own that holds the sold marker", v);
        entries.push_back(entry);
    }
    return entries;
}

JournalRow checkJournalRow(const std::string& at, const json& value, const SaveRules& rules,
                           const SettingsStore::Values& settings, int journalVersion = journalSchemaVersion) {
    if (!value.is_object()) refuse(at, "a journal row (an object)", value);
    // Each member found once, as the unknown ones are looked for, and read in place; the texts
    // of a refusal are built only when it refuses: an import checks a million rows.
    const auto membersEnd = std::begin(journalMembers) + membersOfVersion[journalVersion];
    std::array<const json*, std::size(journalMembers)> present{};
    for (auto it = value.begin(); it != value.end(); ++it) {
        const auto known = std::find(std::begin(journalMembers), membersEnd, it.key());
        if (known == membersEnd)
            throw SaveFileError(at + "/" + it.key(),
                                "not a member of a journal row" +
                                    (journalVersion == journalSchemaVersion
                                         ? std::string()
                                         : " of journal version " + std::to_string(journalVersion)));
        present[known - std::begin(journalMembers)] = &*it;
    }
    const auto find = [&](std::string_view name) {
        return present[std::find(std::begin(journalMembers), std::end(journalMembers), name) -
                       std::begin(journalMembers)];
    };
    const auto member = [&](const char* name) -> const json& {
        const json* found = find(name);
        if (!found) throw SaveFileError(at + "/" + name, "missing");
        return *found;
    };
    const auto whole = [&](const char* name, int32_t lo, int32_t hi) {
        const json& v = member(name);
        if (!wholeInRange(v, lo, hi))
            refuse(at + "/" + name, "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi), v);
        return static_cast<int32_t>(v.get<int64_t>());
    };
    const auto real = [&](const char* name) {
        const json& v = member(name);
        const std::optional<float> number = nearestFloat(v);
        if (!number) refuse(at + "/" + name, "a number within the range of a float", v);
        return *number;
    };
    const auto text = [&](const char* name, const char* expected) -> const std::string& {
        const json& v = member(name);
        if (!v.is_string()) refuse(at + "/" + name, expected, v);
        return v.get_ref<const std::string&>();
    };
    JournalRow row;
    // Absent: an opening, as every row of the versions before.
    if (const json* found = find("kind")) {
        const json& kind = *found;
        const std::optional<JournalKind> named =
            kind.is_string() ? journalKindNamed(kind.get_ref<const std::string&>()) : std::nullopt;
        if (!named)
            refuse(at + "/kind",
                   "a row kind the game writes: \"opening\", \"trade-up\", \"daily\", \"collection\" or \"battle\"",
                   kind);
        row.kind = *named;
    }
    const std::string kindName(journalKindNames[static_cast<size_t>(row.kind)]);
    const bool reward = row.kind == JournalKind::Daily || row.kind == JournalKind::Collection;
    const bool gained = row.kind == JournalKind::TradeUp || row.kind == JournalKind::Battle;
    const auto onlyFor = [&](const char* name, bool allowed) {
        if (!allowed && find(name))
            throw SaveFileError(at + "/" + name, "not a member of a journal row of kind \"" + kindName + "\"");
    };
    onlyFor("coins", reward);
    onlyFor("given", row.kind == JournalKind::TradeUp);
    row.time = text("time", "a local time \"YYYY-MM-DD hh:mm:ss\"");
    if (!isTimeText(row.time)) refuse(at + "/time", "a local time \"YYYY-MM-DD hh:mm:ss\"", value["time"]);
    // A daily reward belongs to no case; a reward brings no weapon, a mode's weapon row one
    // (a contract's of purple or higher).
    if (row.kind == JournalKind::Daily) row.caseIndex = whole("case", -1, -1);
    else
        row.caseIndex = whole("case", 0, static_cast<int32_t>(rules.weaponsPerLevel.size()) - 1);
    const int32_t leastRarity = !gained ? -1 : row.kind == JournalKind::TradeUp ? 1 : 0;
    row.rarity = whole("rarity", leastRarity, reward ? -1 : 4);
    row.item = text("item", "the item id of the drop, or \"\" for none");
    const std::optional<ItemId> id = parseItemId(row.item);
    if (row.rarity < 0 ? !row.item.empty()
                       : !inCatalogue(row.item, rules) || id->caseIndex != row.caseIndex || id->level != row.rarity)
        refuse(at + "/item",
               row.rarity < 0 ? std::string("\"\" for an opening without a drop (rarity -1)")
                              : "the item id of a weapon of case " + std::to_string(row.caseIndex) + " and rarity " +
                                    std::to_string(row.rarity) + " in the catalogue",
               value["item"]);
    row.price = real("price");
    if (row.price < 0) refuse(at + "/price", "a price of 0 or more", value["price"]);
    row.balance = real("balance");
    const std::string& fateName = text("fate", "\"left\", \"kept\", \"sold\" or \"traded\"");
    const std::optional<JournalFate> fate = journalFateNamed(fateName);
    if (!fate || (row.rarity < 0 && *fate != JournalFate::Left))
        refuse(at + "/fate",
               row.rarity < 0 ? "\"left\" for an opening without a drop" : "\"left\", \"kept\", \"sold\" or \"traded\"",
               value["fate"]);
    if (gained && *fate == JournalFate::Left)
        refuse(at + "/fate", "\"kept\", \"sold\" or \"traded\" for a weapon a " + kindName + " row gained",
               value["fate"]);
    row.fate = *fate;
    row.entry = whole("entry", -1, int32Max - 1);
    // A kept drop's entry holds it; a sold or traded one's holds the sold marker; a left one has none.
    if (row.fate == JournalFate::Left && row.entry != -1)
        refuse(at + "/entry", "-1 for a drop that was left", value["entry"]);
    if (row.fate != JournalFate::Left) {
        const std::string held = row.fate == JournalFate::Kept ? row.item : soldMarker;
        const auto stored = settings.find(numberedKey("InvId", row.entry));
        const auto* entry = stored == settings.end() ? nullptr : std::get_if<std::string>(&stored->second);
        if (!entry || *entry != held)
            refuse(at + "/entry",
                   "the inventory entry that holds " +
                       (row.fate == JournalFate::Kept ? "the drop" : std::string("the sold marker")),
                   value["entry"]);
    }
    if (journalVersion == 1) {
        row.wear = earlierRowWear(row.rarity);
        return row;
    }
    row.wear = real("wear");
    if (row.rarity < 0 ? row.wear != 0 : !(row.wear >= 0 && row.wear < 1))
        refuse(at + "/wear", row.rarity < 0 ? "0 for an opening without a drop" : "a wear from 0 up to 1, 1 excluded",
               value["wear"]);
    const json& tallied = member("tallied");
    if (!tallied.is_boolean() || (row.rarity < 0 && tallied.get<bool>()))
        refuse(at + "/tallied", row.rarity < 0 ? "false for an opening without a drop" : "true or false", tallied);
    row.tallied = tallied.get<bool>();
    if (reward) row.coins = journalMoneyAt(at + "/coins", member("coins"));
    if (row.kind == JournalKind::TradeUp) row.given = checkGiven(at + "/given", member("given"), settings, row.entry);
    return row;
}

// A member of an object, or null when it has none; read in place, as a copy of the journal
// or the settings would be the size of the file.
const json& memberOf(const json& object, const char* name) {
    static const json none;
    if (!object.is_object()) return none;
    const auto found = object.find(name);
    return found == object.end() ? none : *found;
}

// The rows of a journal, checked in turn; the first at fault refuses them all.
class JournalRowChecks {
public:
    JournalRowChecks(const SaveRules& rules, const SettingsStore::Values& settings, Journal& rows, int journalVersion)
        : rules(rules), settings(settings), rows(rows), journalVersion(journalVersion) {}

    void add(const json& value) {
        const size_t i = rows.size();
        const std::string at = "/journal/rows/" + std::to_string(i);
        rows.push_back(checkJournalRow(at, value, rules, settings, journalVersion));
        const int32_t entry = rows.back().entry;
        if (entry >= 0 && !entries.emplace(entry, i).second)
            throw SaveFileError(at + "/entry", "inventory entry " + std::to_string(entry) + " is also the one of row " +
                                                   std::to_string(entries[entry]));
    }

private:
    const SaveRules& rules;
    const SettingsStore::Values& settings;
    Journal& rows;
    const int journalVersion;
    std::map<int32_t, size_t> entries; // which row holds each inventory entry
};

// What the reader of a save took out of the document as it read it: the journal's rows,
// checked one by one against the settings read before them, and those settings.
struct StreamedRows {
    SettingsStore::Values settings;
    Journal rows;
    std::optional<SaveFileError> refused; // the first row at fault
};

// What the journal took down beside its rows (versions 2 and 3).
constexpr const char* journalMoneyMembers[] = {"spentOnKeys", "earnedFromVideos"};

MoneySum checkJournalMoney(const json& journal, const char* name) {
    const std::string at = std::string("/journal/") + name;
    if (!journal.contains(name)) throw SaveFileError(at, "missing");
    return journalMoneyAt(at, journal.at(name));
}

// The journal's version when it is one this game reads, else none.
std::optional<int> readableJournalVersion(const json& version) {
    if (!version.is_number_integer()) return std::nullopt;
    const int64_t v = version.get<int64_t>();
    if (v < 1 || v > journalSchemaVersion) return std::nullopt;
    return static_cast<int>(v);
}

void checkJournal(const json& journal, const SaveRules& rules, SaveState& state, StreamedRows* streamed) {
    if (!journal.is_object()) refuse("/journal", "an object with the journal's version and rows", journal);
    const json& version = memberOf(journal, "version");
    const std::optional<int> journalVersion = readableJournalVersion(version);
    if (!journalVersion)
        refuse("/journal/version",
               "1, 2 or " + std::to_string(journalSchemaVersion) + ", the journal versions this game reads", version);
    for (const auto& [member, ignored] : journal.items())
        if (member != "version" && member != "rows" &&
            (*journalVersion == 1 || std::find(std::begin(journalMoneyMembers), std::end(journalMoneyMembers),
                                               member) == std::end(journalMoneyMembers)))
            throw SaveFileError("/journal/" + member, "not a member of the journal");
    if (*journalVersion != 1)
        state.journalMoney = {checkJournalMoney(journal, "spentOnKeys"),
                              checkJournalMoney(journal, "earnedFromVideos")};
    const json& rows = memberOf(journal, "rows");
    if (!rows.is_array()) refuse("/journal/rows", "an array of journal rows", rows);
    if (streamed) {
        if (streamed->refused) throw *streamed->refused;
        state.journal = std::move(streamed->rows);
        return;
    }
    JournalRowChecks checks(rules, state.settings, state.journal, *journalVersion);
    for (const json& row : rows) checks.add(row);
}

// Each setting, then the inventory they make.
SettingsStore::Values checkSettings(const json& settings, const SaveRules& rules, bool withIdentity) {
    SettingsStore::Values out;
    for (const auto& [key, value] : settings.items()) out.emplace(key, checkSetting(key, value, rules, withIdentity));
    checkInventory(out);
    return out;
}

// The openings a battle under way paid for are rows of the journal, each of the battle's case,
// once, and not kept or sold: the battle's winner has not taken them yet.
void checkBattleUnderway(const SaveState& state) {
    const auto stored = state.settings.find(BattlePanel::underwayKey);
    if (stored == state.settings.end()) return;
    const BattleUnderway underway = *BattleUnderway::parse(std::get<std::string>(stored->second));
    std::set<size_t> seen;
    for (size_t row : underway.rows) {
        const bool paid = row < state.journal.size() && state.journal[row].kind == JournalKind::Opening &&
                          state.journal[row].caseIndex == underway.battle.caseIndex &&
                          state.journal[row].fate == JournalFate::Left;
        if (!paid || !seen.insert(row).second)
            throw SaveFileError(pointerTo(BattlePanel::underwayKey),
                                "journal row " + std::to_string(row) +
                                    " is no opening of the battle's case still waiting for its winner");
    }
}

// Checks in the order of checkSave; `streamed` holds the rows when the reader checked them.
SaveState checkSaveWith(const json& save, const SaveRules& rules, StreamedRows* streamed) {
    if (!save.is_object()) refuse("", "a JSON object", save);
    const json& version = memberOf(save, "version");
    const bool withJournal = version == 2 || version == 3;
    if (version != 1 && !withJournal) refuse("/version", "1, 2 or 3, the versions this game reads", version);
    for (const auto& [member, value] : save.items())
        if (member != "format" && member != "version" && member != "settings" && (member != "journal" || !withJournal))
            throw SaveFileError((json::json_pointer() / member).to_string(),
                                member == "journal" ? "not a member of a save file of version 1"
                                                    : "not a member of a save file");
    const json& format = memberOf(save, "format");
    if (format != saveFormatName) refuse("/format", std::string("\"") + saveFormatName + "\"", format);
    const json& settings = memberOf(save, "settings");
    if (!settings.is_object()) refuse("/settings", "an object of settings", settings);

    SaveState state;
    state.settings = streamed ? std::move(streamed->settings) : checkSettings(settings, rules, version == 3);
    if (withJournal) checkJournal(memberOf(save, "journal"), rules, state, streamed);
    checkBattleUnderway(state);
    return state;
}

} // namespace

nlohmann::ordered_json exportSettings(SettingsStore& store) {
    std::map<std::string, SettingsStore::Value> sorted(store.all().begin(), store.all().end());
    nlohmann::ordered_json settings = nlohmann::ordered_json::object();
    for (const auto& [key, value] : sorted) {
        if (const auto* number = std::get_if<int32_t>(&value)) settings[key] = *number;
        else if (const auto* real = std::get_if<float>(&value))
            settings[key] = floatNumber(*real);
        else
            settings[key] = std::get<std::string>(value);
    }
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    const JournalTable& journal = JournalTable::of(store);
    for (const JournalRow& row : journal.rows()) {
        nlohmann::ordered_json out = {{"time", row.time},
                                      {"case", row.caseIndex},
                                      {"item", row.item},
                                      {"rarity", row.rarity},
                                      {"price", floatNumber(row.price)},
                                      {"balance", floatNumber(row.balance)},
                                      {"entry", row.entry},
                                      {"fate", journalFateNames[static_cast<size_t>(row.fate)]},
                                      {"wear", floatNumber(row.wear)},
                                      {"tallied", row.tallied}};
        // An opening's row is written as before the kinds came.
        if (row.kind != JournalKind::Opening) out["kind"] = journalKindNames[static_cast<size_t>(row.kind)];
        if (row.kind == JournalKind::Daily || row.kind == JournalKind::Collection) out["coins"] = dollarsOf(row.coins);
        if (row.kind == JournalKind::TradeUp) out["given"] = row.given;
        rows.push_back(std::move(out));
    }
    const JournalMoney& money = journal.money();
    return {{"format", saveFormatName},
            {"version", saveFormatVersion},
            {"settings", settings},
            {"journal",
             {{"version", journalSchemaVersion},
              {"rows", rows},
              {"spentOnKeys", dollarsOf(money.spentOnKeys)},
              {"earnedFromVideos", dollarsOf(money.earnedFromVideos)}}}};
}

SaveState checkSave(const json& save, const SaveRules& rules) { return checkSaveWith(save, rules, nullptr); }

namespace {

// At most saveFileCap bytes, or a refusal: a FIFO or device is refused before a byte is read
// (it is opened without waiting for a writer), a file above the cap before it is read.
std::string readFile(const std::string& file) {
    const bool standardInput = file == "-";
    const std::string name = standardInput ? "standard input" : file;
    struct Descriptor {
        int fd;
        ~Descriptor() {
            if (fd > 0) ::close(fd);
        }
    } const opened{standardInput ? 0 : ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    const int fd = opened.fd;
    if (fd < 0) throw std::runtime_error("cannot read " + name + ": " + std::strerror(errno));
    const auto tooBig = [] {
        return SaveFileError("", "larger than " + std::to_string(saveFileCap >> 20) + " MiB, the most a save may hold");
    };
    struct stat info {};
    // Standard input is what the player piped in: any stream, read up to the cap.
    if (!standardInput) {
        if (fstat(fd, &info) != 0) throw std::runtime_error("cannot read " + name + ": " + std::strerror(errno));
        if (S_ISDIR(info.st_mode)) throw std::runtime_error("cannot read " + name + ": it is a folder");
        if (!S_ISREG(info.st_mode)) throw SaveFileError("", "not a regular file (a pipe, a device or a socket)");
        if (static_cast<std::uintmax_t>(info.st_size) > saveFileCap) throw tooBig();
    }
    // The file may still grow while it is read.
    std::string text(static_cast<size_t>(info.st_size) + 1, '\0');
    size_t got = 0;
    for (;;) {
        if (got == text.size()) {
            if (text.size() > saveFileCap) throw tooBig();
            text.resize(std::min<size_t>(text.size() * 2, saveFileCap + 1));
        }
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw std::runtime_error("cannot read " + name + ": " + std::strerror(errno));
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    text.resize(got);
    return text;
}

// The reader builds its tree without recursion, but the checks and the refusal's text walk
// it: a save nested beyond the limit is refused before it is parsed.
void checkNesting(const std::string& text) {
    if (auto at = jsonNestedBeyond(text, saveNestingLimit))
        throw SaveFileError("", "nested deeper than " + std::to_string(saveNestingLimit) + " levels at byte " +
                                    std::to_string(*at));
}

// Through a file beside it, so that a failed write leaves an earlier file as it was.
void writeFile(const std::string& file, const std::string& text) {
    // The temporary file lies in the same folder as the target, so the rename stays within one
    // file system.
    const std::string part = file + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error("cannot write " + file + ": " + std::strerror(errno));
        out << text;
        // Closed by hand so that an error while the last bytes are written, such as a full disk,
        // is seen by the test below. The destructor would swallow it.
        out.close();
        if (!out) {
            std::error_code ignored;
            fs::remove(part, ignored);
            throw std::runtime_error("cannot write " + file + ": " + std::strerror(errno));
        }
    }
    std::error_code error;
    fs::rename(part, file, error);
    if (error) {
        fs::remove(part, error);
        throw std::runtime_error("cannot write " + file + ": " + error.message());
    }
}

// The document of a save as the whole-tree reader builds it, but for the journal's rows: those
// are checked as they are read, one at a time, when the settings and the version came before
// them (as the game writes a save), and none is kept but as its JournalRow. A refusal found on
// the way waits for the end of the file, so that a fault of the JSON, or one checkSave finds
// first, is still the one given. A member written twice, where the last one counts, leaves
// the rows checked against what may not count: the file is then read again as a whole tree.
class SaveReader {
public:
    explicit SaveReader(const SaveRules& rules) : rules(rules) {}

    json document;
    bool readAgain = false;
    // The rows when they were checked while read.
    StreamedRows* streamed() { return rowsMode == Rows::Checked ? &rows : nullptr; }

    bool null() { return value(nullptr); }
    bool boolean(bool v) { return value(v); }
    bool number_integer(json::number_integer_t v) { return value(v); }
    bool number_unsigned(json::number_unsigned_t v) { return value(v); }
    bool number_float(json::number_float_t v, const std::string&) { return value(v); }
    bool string(std::string& v) { return value(std::move(v)); }
    bool binary(json::binary_t& v) { return value(std::move(v)); }
    bool start_object(std::size_t) { return open(json::value_t::object); }
    bool start_array(std::size_t) { return open(json::value_t::array); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool key(std::string& name) {
        if (path.size() == 1 || (path.size() == 2 && inJournal)) {
            std::set<std::string>& seen = path.size() == 1 ? topMembers : journalMembersSeen;
            if (!seen.insert(name).second) readAgain = true;
        }
        pendingKey = std::move(name);
        return true;
    }
    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& e) {
        throw e;
    }

private:
    enum class Rows { Kept, Checked, Dropped };

    bool atRow() const { return inRows && path.size() == 3; }

    // Where the value now read goes: its place in the open container, or a row of its own.
    json* place(json&& v) {
        if (atRow()) {
            row = std::move(v);
            return &row;
        }
        if (path.empty()) {
            document = std::move(v);
            return &document;
        }
        json& parent = *path.back();
        // One descent of the members' tree, where a look-up and then an insert took two; a
        // member written twice still keeps the last.
        if (parent.is_object())
            return &parent.get_ref<json::object_t&>()
                        .insert_or_assign(std::move(pendingKey), std::move(v))
                        .first->second;
        parent.push_back(std::move(v));
        return &parent.back();
    }

    bool value(json&& v) {
        const bool wholeRow = atRow();
        place(std::move(v));
        if (wholeRow) take();
        return true;
    }

    bool open(json::value_t type) {
        const bool journal = path.size() == 1 && pendingKey == "journal" && type == json::value_t::object;
        const bool journalRows = path.size() == 2 && inJournal && pendingKey == "rows" && type == json::value_t::array;
        path.push_back(place(json(type)));
        if (path.size() == 2) inJournal = journal;
        if (journalRows) beginRows();
        return true;
    }

    bool close() {
        const bool row = path.size() == 4 && inRows;
        path.pop_back();
        if (row) take();
        if (path.size() == 2) inRows = false;
        return true;
    }

    // The settings and the version read so far decide what becomes of the rows.
    void beginRows() {
        inRows = true;
        const json& version = memberOf(document, "version");
        const json& settings = memberOf(document, "settings");
        if (topMembers.count("version") == 0 || topMembers.count("settings") == 0 ||
            journalMembersSeen.count("version") == 0)
            return;
        // Refused before its rows are looked at, the file's rows need no keeping.
        rowsMode = Rows::Dropped;
        const std::optional<int> journalVersion = readableJournalVersion(memberOf(*path[1], "version"));
        if ((version != 2 && version != 3) || !settings.is_object() || !journalVersion) return;
        try {
            rows.settings = checkSettings(settings, rules, version == 3);
        } catch (const SaveFileError&) {
            return;
        }
        checks.emplace(rules, rows.settings, rows.rows, *journalVersion);
        rowsMode = Rows::Checked;
    }

    void take() {
        if (rowsMode == Rows::Kept) {
            path.back()->push_back(std::move(row));
        } else if (rowsMode == Rows::Checked && !rows.refused) {
            try {
                checks->add(row);
            } catch (const SaveFileError& e) {
                rows.refused = e;
            }
        }
        row = json();
    }

    const SaveRules& rules;
    std::vector<json*> path; // the containers open, outermost first
    std::string pendingKey;
    std::set<std::string> topMembers;
    std::set<std::string> journalMembersSeen;
    bool inJournal = false; // path[1] is the save's journal
    bool inRows = false;    // path[2] is its rows
    json row;
    Rows rowsMode = Rows::Kept;
    StreamedRows rows;
    std::optional<JournalRowChecks> checks;
};

SaveFileError notJson(const json::exception& e) {
    std::string why = e.what();
    if (const size_t end = why.find("] "); why.starts_with("[json.exception") && end != std::string::npos)
        why.erase(0, end + 2);
    return SaveFileError("", "not JSON: " + why);
}

// checkSave over the text of a save, without the whole tree of its journal.
SaveState readSave(const std::string& text, const SaveRules& rules) {
    checkNesting(text);
    SaveReader reader(rules);
    json whole;
    try { // a syntax error, or a number beyond a double
        json::sax_parse(text, &reader);
        if (reader.readAgain) whole = json::parse(text);
    } catch (const json::exception& e) {
        throw notJson(e);
    }
    return reader.readAgain ? checkSave(whole, rules) : checkSaveWith(reader.document, rules, reader.streamed());
}

} // namespace

ExportResult exportSave(const fs::path& settings, const std::string& file) {
    if (std::string refused = file == "-" ? "" : refusedTarget(file); !refused.empty())
        throw std::runtime_error(refused);
    Log log;
    const auto store = SqliteSettingsStore::open(settings, log, StoreMode::ReadOnly);
    const std::string text = exportSettings(*store).dump(2) + "\n";
    if (file != "-") writeFile(file, text);
    else if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
        throw std::runtime_error(std::string("cannot write to standard output: ") + std::strerror(errno));
    const JournalTable& journal = JournalTable::of(*store);
    return {store->size(), journal.size(), journal.failure()};
}

ImportResult importSave(const std::string& file, const fs::path& settings, const SaveRules& rules) {
    SaveState state = readSave(readFile(file), rules);
    const DataFolderLock folderLock(settings.parent_path());
    Log log;
    const auto store = SqliteSettingsStore::open(settings, log, StoreMode::Import);
    ImportResult done{store->backUp(), state.settings.size(), state.journal.size()};
    if (auto refused =
            JournalTable::replaceAll(*store, std::move(state.settings), std::move(state.journal), state.journalMoney))
        throw std::runtime_error("cannot write " + settings.string() + ": " + *refused +
                                 "; nothing changed (the previous state is also in " + done.backup.string() + ")");
    return done;
}

namespace {

CommandLine saveTransferCommandLine(std::string_view command, std::string& dataDir) {
    const bool out = command == "export";
    CommandLine c(std::string(command), "[OPTIONS] FILE",
                  out ? "Every stored setting and the luck journal as a save file, to FILE (- for standard\n"
                        "output), replacing it whole or leaving an earlier file as it was. A symbolic link, a\n"
                        "device or a folder at FILE is refused."
                      : "Replaces the stored settings and the luck journal with those of the save file FILE (-\n"
                        "for standard input), once all of it is checked; the state before is kept beside the\n"
                        "settings file. Close the game first.");
    c.value("data-dir", "DIR", "the game's data folder, as for the game", "a folder", textInto(dataDir));
    return c;
}

} // namespace

std::string saveTransferUsage(std::string_view command) {
    std::string unused;
    return saveTransferCommandLine(command, unused).usage();
}

int runSaveTransfer(int argc, char** argv) {
    const std::string command = argv[1];
    std::string dataDir = defaultDataDir();
    CommandLine c = saveTransferCommandLine(command, dataDir);
    const auto words = [&]() -> std::string {
        if (c.words.empty()) return "expects a FILE";
        return c.words.size() > 1 ? "unexpected argument " + c.words[1] : "";
    };
    if (auto exit = c.parseOrExit(argc, argv, 2, words)) return *exit;
    const std::string& file = c.words.front();
    // A save on standard output stays the save alone.
    std::FILE* said = command == "export" && file == "-" ? stderr : stdout;
    std::fprintf(said, "data folder: %s\n", dataDir.c_str());
    std::fflush(said);
    const fs::path settings = settingsFileIn(dataDir);
    if (command == "export") {
        const ExportResult done = exportSave(settings, file);
        // A journal the game cannot read stays in the settings file, as it was.
        if (!done.journalLeftOut.empty())
            std::fprintf(stderr, "caseroll export: the journal is left out: %s\n", done.journalLeftOut.c_str());
        std::fprintf(said, "exported %zu settings and %zu journal rows from %s to %s\n", done.settings,
                     done.journalRows, settings.c_str(), file == "-" ? "standard output" : file.c_str());
        return 0;
    }
    try {
        const ImportResult done = importSave(file, settings, SaveRules::fromContent(findAssets()));
        std::printf("kept the previous state in %s\nimported %zu settings and %zu journal rows from %s into %s\n",
                    done.backup.c_str(), done.settings, done.journalRows, file == "-" ? "standard input" : file.c_str(),
                    settings.c_str());
        return 0;
    } catch (const SaveFileError& e) {
        std::fprintf(stderr, "caseroll import: %s is refused, nothing changed: %s\n", file.c_str(), e.what());
        return 1;
    }
}

} // namespace cr
