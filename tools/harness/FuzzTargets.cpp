// The fuzz targets: each takes any bytes and says which of its rules they broke.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <regex>
#include <sstream>

#include "app/Config.h"
#include "channel/NativeAdDescription.h"
#include "game/CasesSort.h"
#include "game/SavedState.h"
#include "harness/Fuzz.h"
#include "harness/GameSession.h"
#include "menus/Navigation.h"
#include "platform/core/Log.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/scene/SceneLoader.h"
#include "platform/text/Markup.h"

namespace cr {
namespace {

// A scene file is read whole or refused with an error that names it.
std::string sceneTarget(const FuzzInput& in) {
    static const Resources content = GameSession::content();
    const std::string file = "scenes/" + in.origin;
    const std::string name = std::filesystem::path(file).filename().string();
    try {
        SceneLoader::loadText(content, file, in.bytes);
    } catch (const SceneError& e) {
        if (std::string(e.what()).find(name) == std::string::npos)
            return "a scene error that does not name the file: " + std::string(e.what());
    } catch (const std::exception& e) {
        return "an error that is not a scene error: " + std::string(e.what());
    }
    return "";
}

// Objects must go before the process ends: the handle tables are per thread, and go first.
std::vector<std::unique_ptr<Object>> catalogueRoots;

const CasesSort& shippedCatalogue() {
    if (catalogueRoots.empty()) catalogueRoots = SceneLoader::load(GameSession::content(), "scenes/odds.json");
    const CasesSort* screen = catalogueRoots.at(0)->getComponentInChildren<CasesSort>();
    if (!screen) throw std::runtime_error("scenes/odds.json has no CasesSort");
    return *screen;
}

// Item ids come from the settings file, which anyone can edit: any text splits, parses and
// looks up without harm, and what the game writes reads back as it was.
std::string itemIdTarget(const FuzzInput& in) {
    const std::string& text = in.bytes;
    auto pieces = splitItemId(text);
    std::string joined, dashless;
    for (const auto& p : pieces) {
        if (p.empty() || p.find('-') != std::string::npos) return "splitItemId gave the piece \"" + p + "\"";
        joined += p;
    }
    for (char c : text)
        if (c != '-') dashless += c;
    if (joined != dashless) return "splitItemId lost or added characters";

    auto id = parseItemId(text);
    if (id.has_value() != (pieces.size() >= 3)) return "parseItemId disagrees with the pieces it has";
    for (const auto& p : pieces) {
        int32_t v = parsePiece(p);
        if (parsePiece(std::to_string(v)) != v) return "parsePiece does not read back " + std::to_string(v);
    }
    if (!id) return "";
    if (id->caseIndex != parsePiece(pieces[0]) || id->level != parsePiece(pieces[1]) ||
        id->weapon != parsePiece(pieces[2]))
        return "parseItemId does not take the first three pieces";
    auto again = parseItemId(fillItemId(id->caseIndex, id->level, id->weapon));
    if (!again || again->caseIndex != id->caseIndex || again->level != id->level || again->weapon != id->weapon)
        return "fillItemId does not read back: " + fillItemId(id->caseIndex, id->level, id->weapon);

    const CasesSort& screen = shippedCatalogue();
    const auto* w = screen.weapon(id->caseIndex, id->level, id->weapon);
    bool inside = id->caseIndex >= 0 && id->caseIndex < static_cast<int32_t>(screen.casesList.size()) &&
                  id->level >= 0 && id->level < 5 && id->weapon >= 0 &&
                  id->weapon < static_cast<int32_t>(
                                   screen.casesList[static_cast<size_t>(id->caseIndex)].level(id->level)->size());
    if ((w != nullptr) != inside)
        return "the catalogue lookup of " + fillItemId(id->caseIndex, id->level, id->weapon) + " is wrong";
    return "";
}

// Every finite amount shows as digits, a point, two decimals and " $", within half a cent.
std::string moneyTarget(const FuzzInput& in) {
    std::vector<float> amounts;
    std::string text = in.bytes; // a terminated copy for strtof
    amounts.push_back(std::strtof(text.c_str(), nullptr));
    if (in.bytes.size() >= 4) {
        float bits = 0;
        std::memcpy(&bits, in.bytes.data(), 4);
        amounts.push_back(bits);
    }
    static const std::regex shape("-?[0-9]+\\.[0-9]{2} \\$");
    for (float f : amounts) {
        std::string s = moneyText(f);
        if (!std::isfinite(f)) continue;
        if (!std::regex_match(s, shape)) return "moneyText(" + std::to_string(f) + ") is \"" + s + "\"";
        if (std::fabs(std::strtod(s.c_str(), nullptr) - static_cast<double>(f)) > 0.005000001)
            return "moneyText(" + std::to_string(f) + ") is \"" + s + "\", more than half a cent off";
    }
    return "";
}

// The length of a piece of `text` at `i` that has the form of a tag (what the parser may
// take out), or 0.
size_t tagFormAt(const std::string& text, size_t i) {
    if (text[i] != '<') return 0;
    size_t close = text.find_first_of("<>", i + 1);
    if (close == std::string::npos || text[close] != '>') return 0;
    std::string body;
    for (size_t k = i + 1; k < close; ++k) body += char(std::tolower(static_cast<unsigned char>(text[k])));
    auto valueAfter = [&](const std::string& head, const char* allowed) {
        return body.size() > head.size() && body.compare(0, head.size(), head) == 0 &&
               body.find_first_not_of(allowed, head.size()) == std::string::npos;
    };
    bool tag = body == "/size" || body == "/color" || valueAfter("size=", "0123456789") ||
               valueAfter("color=", "#0123456789abcdefghijklmnopqrstuvwxyz");
    return tag ? close + 1 - i : 0;
}

bool isSubsequence(const std::string& part, const std::string& whole) {
    size_t at = 0;
    for (char c : part) {
        at = whole.find(c, at);
        if (at == std::string::npos) return false;
        ++at;
    }
    return true;
}

// Label markup: the spans are not empty, neighbours differ in style, sizes and colours are in
// range; what shows is taken from the text in order, and everything that has no tag form shows.
std::string markupTarget(const FuzzInput& in) {
    const Color base{0.2f, 0.4f, 0.6f, 1};
    const auto spans = parseMarkup(in.bytes, 36, base);
    std::string shown;
    for (size_t i = 0; i < spans.size(); ++i) {
        const TextSpan& s = spans[i];
        if (s.text.empty()) return "an empty span";
        if (i > 0 && spans[i - 1].size == s.size && spans[i - 1].color == s.color) return "two neighbours of one style";
        if (!(s.size == 36 || (s.size >= 1 && s.size <= 1000 && s.size == std::floor(s.size))))
            return "a span of size " + std::to_string(s.size);
        for (float c : {s.color.r, s.color.g, s.color.b, s.color.a})
            if (!(c >= 0 && c <= 1)) return "a colour component of " + std::to_string(c);
        shown += s.text;
    }
    if (!isSubsequence(shown, in.bytes)) return "characters that are not in the text, or out of order";
    std::string untagged;
    for (size_t i = 0; i < in.bytes.size();) {
        size_t tag = tagFormAt(in.bytes, i);
        if (tag == 0) untagged += in.bytes[i];
        i += std::max<size_t>(tag, 1);
    }
    if (!isSubsequence(untagged, shown)) return "characters outside any tag were dropped";
    return "";
}

// A native advert description: every key is a whole non-empty piece before the first "," of
// an entry, every value the piece after it up to the next ",", each as written; of a repeated
// key the last entry counts, and an entry without "," or without a key is left out. Checked
// against a plain split of the text at every ";".
std::string nativeTarget(const FuzzInput& in) {
    const auto got = NativeAdDescription::parse(in.bytes).entries();
    std::map<std::string, std::string> want;
    std::string entry;
    std::istringstream entries(in.bytes);
    while (std::getline(entries, entry, ';')) {
        const size_t comma = entry.find(',');
        if (comma == std::string::npos || comma == 0) continue;
        want[entry.substr(0, comma)] = entry.substr(comma + 1, entry.find(',', comma + 1) - comma - 1);
    }
    for (const auto& [key, value] : got) {
        if (key.empty()) return "an empty key";
        if (key.find_first_of(";,") != std::string::npos) return "a key holding a separator: " + key.substr(0, 80);
        if (value.find_first_of(";,") != std::string::npos)
            return "a value holding a separator: " + value.substr(0, 80);
    }
    if (got != want) return "entries that the text does not hold as written";
    return "";
}

// The deepest arrays and objects go in `j`, walked with a stack of its own.
int nesting(const Json& j) {
    int deepest = 0;
    std::vector<std::pair<const Json*, int>> open{{&j, 1}};
    while (!open.empty()) {
        auto [at, depth] = open.back();
        open.pop_back();
        if (!at->is_structured()) continue;
        deepest = std::max(deepest, depth);
        for (const Json& child : *at) open.push_back({&child, depth + 1});
    }
    return deepest;
}

// A Steam answer is parsed, or refused as not JSON or as nested too deep with the byte where
// it went past; what is taken nests no deeper than the limit and reads back as itself.
std::string steamTarget(const FuzzInput& in) {
    std::string refusal;
    const Json answer = Navigation::parseSteamAnswer(in.bytes, refusal);
    if (refusal == "not JSON") return Json::accept(in.bytes) ? "valid JSON refused as not JSON" : "";
    if (!refusal.empty())
        return refusal.rfind("nested deeper than 32 arrays and objects at byte ", 0) == 0
                   ? ""
                   : "a refusal of another form: " + refusal.substr(0, 120);
    if (answer.is_discarded()) return "not JSON, taken without a refusal";
    if (nesting(answer) > Navigation::steamAnswerNesting) return "an answer deeper than the limit was taken";
    const Json copy = answer; // what the component keeps is copied with it
    if (Json::parse(copy.dump()) != answer) return "the answer does not read back as itself";
    return "";
}

// A config file is read, or refused with one log line that names its place and never its
// contents, leaving the defaults.
std::string configTarget(const FuzzInput& in) {
    Log log;
    log.setEcho(false);
    const SteamSettings s = steamSettingsFromToml(in.bytes, "config.toml", log);
    if (log.lines().size() > 1) return "more than one log line";
    if (log.lines().empty()) return "";
    static const std::regex place(
        R"(config: config\.toml line [0-9]+ (column [0-9]+ is not valid TOML|nests deeper than 32 tables, keys and arrays); its settings are ignored)");
    if (!std::regex_match(log.lines()[0], place)) return "a log line of another form: " + log.lines()[0].substr(0, 160);
    if (s.steamApiKey != SteamSettings{}.steamApiKey || s.steamApiBase != SteamSettings{}.steamApiBase)
        return "a refused file still set a setting";
    return "";
}

// The game the scenario lines run on: kept across inputs, a fresh one now and then, and gone
// before the process ends.
std::unique_ptr<GameSession> game;
const std::filesystem::path data =
    std::filesystem::temp_directory_path() / ("caseroll-fuzz-scenario-" + std::to_string(getpid()));

// Scenario lines run on the real game; a line may fail, but with a message that says what
// was wrong, not a library's bare word.

std::string scenarioTarget(const FuzzInput& in) {
    static int uses = 0;
    if (!game || ++uses > 20 || game->engine().quitRequested()) {
        game.reset();
        std::filesystem::remove_all(data);
        game = std::make_unique<GameSession>(data, 0, 1);
        uses = 0;
    }
    std::istringstream lines(in.bytes);
    std::string line;
    for (int number = 1; std::getline(lines, line) && !game->engine().quitRequested(); ++number) {
        try {
            game->scenario().run(line);
        } catch (const std::exception& e) {
            std::string what = e.what();
            if (what.find(' ') == std::string::npos)
                return "line " + std::to_string(number) + " \"" + line.substr(0, 80) +
                       "\" failed with the bare message \"" + what + "\"";
        }
    }
    return "";
}

} // namespace

const std::vector<FuzzTarget>& fuzzTargets() {
    static const std::vector<FuzzTarget> targets = {
        {"scene",
         "scene files: loaded whole or refused with an error naming the file",
         {"assets/scenes", "tools/harness/corpus/scene"},
         {"[", "]", "{", "}", "\"$include\": ", "{\"$include\": \"catalogue.json\"}", "\"@Canvas#Navigation\"",
          "\"objects\": ", "\"components\": ", "\"children\": ", "\"type\": ", "\"name\": ", "\"#ff00ff80\"", "null",
          "true", "1e999", "//", "/*", "\\u0000"},
         10,
         sceneTarget,
         {}},
        {"itemid",
         "item ids: split, parsed, filled and looked up",
         {"tools/harness/corpus/itemid"},
         {"-", "e-e-e", "0-0-0", "2147483647", "-2147483648", "99999999999", "+", " ", "\xef\xbc\x91"},
         5,
         itemIdTarget,
         [] { catalogueRoots.clear(); }},
        {"money",
         "money texts of any amount",
         {"tools/harness/corpus/money"},
         {"e38", "e-45", ".", "-", "nan", "inf", "0x1p", "999999"},
         5,
         moneyTarget,
         {}},
        {"markup",
         "label text with size and colour markup",
         {"tools/harness/corpus/markup"},
         {"<size=", "</size>", "<color=", "</color>", "<color=red>", "<color=#ff000080>", "<size=1000>", "<size=1001>",
          "#", "=", "<", ">", "/", "\n", "\xe5\xae\x9d"},
         10,
         markupTarget,
         {}},
        {"native",
         "native advert descriptions from the channel host",
         {"tools/harness/corpus/native"},
         {";", ",", "clickBnText,", "logo,", "img,", "icon,", "http://127.0.0.1:1/a.png", ".jpg", ".JPG", " ",
          "\xe5\xae\x9d", std::string(1, '\0')},
         5,
         nativeTarget,
         {}},
        {"steam",
         "Steam Web API answers, as the profile reads them",
         {"tools/harness/corpus/steam"},
         {"{", "}", "[", "]", ":", ",", "\"", "\\", "\"response\"", "\"players\"", "\"personaname\"", "\"avatarfull\"",
          "null", "1e999", "\"\\u0000\""},
         5,
         steamTarget,
         {}},
        {"config",
         "config.toml files, as the game reads its Steam settings",
         {"tools/harness/corpus/config"},
         {"[steam]", "[[",  "]]", "[",   "]",      "{",  "}", "api_key", "api_base", " = ",   ".",
          ",",       "\"",  "'",  "'''", "\"\"\"", "\\", "#", "\n",      "\r\n",     "a.b.c", "1979-05-27T07:32:00Z",
          "inf",     "0x1F"},
         5,
         configTarget,
         {}},
        {"scenario",
         "scenario lines on the running game",
         {"tests/e2e", "tools/harness/corpus/scenario"},
         {"frames ",      "wait ",
          "click ",       "press ",
          "tap ",         "back\n",
          "type ",        "set-text ",
          "host ",        "setting ",
          "reload ",      "expect-setting ",
          "expect-text ", "wait-visible ",
          "remember ",    "key Enter\n",
          "date ",        "**/",
          "../",          "@CasesSort.caseContent/",
          "${inv_count}", "${",
          " int ",        " float ",
          " string ",     "inv_count",
          "InvId0",       "key0",
          "Balance",      "\n"},
         30,
         scenarioTarget,
         [] {
             game.reset();
             std::filesystem::remove_all(data);
         }},
    };
    return targets;
}

} // namespace cr
