// What arrives from outside the game, made hostile: each reader refuses it with a reason that
// says where, before it can crash, hang or allocate without end, and still takes what is sound.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/Config.h"
#include "menus/Navigation.h"
#include "platform/core/Log.h"
#include "platform/net/Url.h"
#include "platform/resources/MemoryPicture.h"
#include "platform/resources/Resources.h"
#include "platform/scene/SceneLoader.h"
#include "platform/storage/TempDir.h"
#include "support/Pictures.h"

namespace cr {
namespace {

namespace fs = std::filesystem;

std::string repeat(const std::string& piece, size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

// The real answer's shape with `inner` as the player's avatar.
std::string steamAnswer(const std::string& inner) {
    return R"({"response":{"players":[{"personaname":"Kai","avatarfull":)" + inner + "}]}}";
}

std::string steamRefusal(const std::string& body) {
    std::string refusal;
    Navigation::parseSteamAnswer(body, refusal);
    return refusal;
}

std::string configRefusal(std::string_view text) {
    Log log;
    log.setEcho(false);
    steamSettingsFromToml(text, "config.toml", log);
    return log.lines().empty() ? "" : log.lines()[0];
}

// A 4 x 3 JPEG whose frame header announces `w` x `h`, with `afterStart` put right after its
// start marker and `beforeFrame` right before its frame header.
std::string jpeg(int w, int h, const std::string& afterStart, const std::string& beforeFrame = "") {
    std::string bytes = test::numberedPictureFile(false);
    const size_t frame = bytes.find("\xFF\xC0");
    bytes[frame + 5] = char(h >> 8), bytes[frame + 6] = char(h & 0xFF);
    bytes[frame + 7] = char(w >> 8), bytes[frame + 8] = char(w & 0xFF);
    return bytes.insert(frame, beforeFrame).insert(2, afterStart);
}

std::string pictureRefusal(const std::string& bytes) {
    try {
        MemoryPicture::decode(bytes, "picture");
        return "";
    } catch (const OperationFailed& e) {
        return e.what();
    }
}

std::string fanOutRefusal() {
    // Twelve files, each including the next one twelve times: 12^8 copies if nothing stops it.
    test::TempDir assets;
    fs::create_directories(assets.path / "scenes");
    for (int level = 0; level < 8; ++level) {
        std::ofstream out(assets.path / ("scenes/f" + std::to_string(level) + ".json"));
        out << "[";
        for (int i = 0; i < 12; ++i) out << (i ? "," : "") << R"({"$include": "f)" << level + 1 << R"(.json"})";
        out << "]";
    }
    std::ofstream(assets.path / "scenes/f8.json") << R"({"name": "Leaf"})";
    std::ofstream(assets.path / "scenes/main.json")
        << R"({"objects": [{"name": "A", "children": {"$include": "f0.json"}}]})";
    try {
        SceneLoader::load(Resources(assets.path), "scenes/main.json");
        return "";
    } catch (const SceneError& e) {
        return e.what();
    }
}

struct Hostile {
    const char* what;
    std::function<std::string()> refusal; // empty: taken
    std::string expected;                 // in the refusal; empty for an input that must be taken
};

TEST(HostileInput, EachReaderRefusesWithItsReasonAndTakesWhatIsSound) {
    const std::string deepArrays = repeat("[", 200000) + repeat("]", 200000);
    const Hostile rows[] = {
        // The Steam answer: a copy of the parsed tree recursed once a level.
        {"a Steam answer 200,000 arrays deep", [&] { return steamRefusal(steamAnswer(deepArrays)); },
         // The answer's own four levels, then the 29th bracket.
         "nested deeper than 32 arrays and objects at byte " + std::to_string(steamAnswer("").size() - 4 + 28)},
        {"a Steam answer 100,000 objects deep",
         [] { return steamRefusal(steamAnswer(repeat(R"({"a":)", 100000) + "1" + repeat("}", 100000))); },
         "nested deeper than 32 arrays and objects"},
        {"a Steam answer at the limit", [] { return steamRefusal(steamAnswer(repeat("[", 28) + repeat("]", 28))); },
         ""},
        {"brackets inside a Steam string",
         [] { return steamRefusal(steamAnswer("\"" + repeat("[{\\\"", 5000) + "\"")); }, ""},
        {"a Steam answer that is not JSON", [] { return steamRefusal("<html>"); }, "not JSON"},
        // The config file: the TOML library recursed once a level, while reading and freeing.
        {"a dotted key 100,000 parts long", [] { return configRefusal("k" + repeat(".k", 100000) + " = 1\n"); },
         "config: config.toml line 1 nests deeper than 32 tables, keys and arrays"},
        {"a table header 100,000 parts long",
         [] { return configRefusal("[steam]\n[t" + repeat(".t", 100000) + "]\n"); }, "config.toml line 2 nests deeper"},
        {"arrays 100,000 deep", [] { return configRefusal("a = " + repeat("[", 100000) + "\n"); },
         "line 1 nests deeper"},
        {"inline tables with dotted keys",
         [] { return configRefusal("a = " + repeat("{ b.c = ", 20) + "1" + repeat("}", 20)); }, "line 1 nests deeper"},
        {"an array spread over lines", [] { return configRefusal("a = [\n" + repeat("[\n", 40)); },
         "line 33 nests deeper"},
        {"a broken string does not hide what follows it",
         [] { return configRefusal("a = \"x\\\nb = " + repeat("[", 40) + "\n\"\n"); }, "line 2 nests deeper"},
        {"line breaks inside a long string are counted",
         [] { return configRefusal("a = \"\"\"\\\n\\\\\n\"\"\"\nb = " + repeat("[", 40)); }, "line 4 nests deeper"},
        {"brackets and dots in strings and comments",
         [] {
             return configRefusal("[steam] # [[[[" + repeat(".", 100) + "\napi_key = \"" + repeat("[{.", 100) +
                                  "\"\napi_base = '''\n" + repeat("[", 100) + "\n'''\nx = \"\"\"" +
                                  repeat("{\\\"", 100) + "\"\"\"\"\ny = [[1, 2], [3]]\n");
         },
         ""},
        // Pictures: a restart marker after the start marker hid the frame size from the check.
        {"a JPEG with a restart marker before a 16000 x 16000 frame",
         [] { return pictureRefusal(jpeg(16000, 16000, "\xFF\xD0")); },
         "picture: the picture is 16000x16000 pixels, more than 4096 on a side"},
        {"a JPEG with restart markers and fill bytes before a 60000 x 60000 frame",
         [] { return pictureRefusal(jpeg(60000, 60000, "\xFF\xD7", "\xFF\xFF\xFF\xD3")); },
         "the picture is 60000x60000 pixels"},
        {"a JPEG with no frame before its scan",
         [] { return pictureRefusal(std::string("\xFF\xD8\xFF\xD0\xFF\xDA\x00\x02", 8)); },
         "the picture's header does not say its size"},
        {"a JPEG with a frame of no rows", [] { return pictureRefusal(jpeg(4, 0, "")); }, "gives it no pixels"},
        {"a JPEG with a restart marker after its start marker", [] { return pictureRefusal(jpeg(4, 3, "\xFF\xD0")); },
         ""},
        // Scenes: includes that fan out expanded for minutes.
        {"twelve files that include each other twelve times, eight deep", fanOutRefusal,
         ".json expands the scene past 256 included files or 16 MiB"},
    };
    for (const Hostile& row : rows) {
        const std::string refusal = row.refusal();
        if (!row.expected.empty())
            EXPECT_NE(refusal.find(row.expected), std::string::npos) << row.what << ": " << refusal;
        else
            EXPECT_EQ(refusal, "") << row.what;
    }
}

// A file that is not a file, or far larger than a config: refused by its place, unread.
TEST(HostileInput, TheConfigFileIsReadOnlyWhenItIsARegularFileOfAFewKilobytes) {
    test::TempDir dir;
    Log log;
    log.setEcho(false);
    const fs::path fifo = dir.path / "fifo.toml", big = dir.path / "big.toml", fine = dir.path / "fine.toml";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::ofstream(big) << "[steam]\napi_key = \"0123456789ABCDEF0123456789ABCDEF\"\n"
                       << std::string(configSizeLimit, '#');
    std::ofstream(fine) << "[steam]\napi_base = \"http://127.0.0.1:9\"\n" << std::string(configSizeLimit - 100, '#');
    const struct {
        fs::path file;
        std::string line;
    } rows[] = {
        {fifo, "config: " + fifo.string() + " is not a regular file; its settings are ignored"},
        {dir.path, "config: " + dir.path.string() + " is not a regular file; its settings are ignored"},
        {big, "config: " + big.string() + " is larger than 64 KiB; its settings are ignored"},
    };
    for (const auto& row : rows) {
        log.clear();
        SteamSettings s = loadSteamSettings(row.file, log); // a FIFO with no writer would block here
        EXPECT_EQ(s.steamApiKey, "");
        ASSERT_EQ(log.lines().size(), 1u) << row.file;
        EXPECT_EQ(log.lines()[0], row.line);
    }
    log.clear();
    EXPECT_EQ(loadSteamSettings(fine, log).steamApiBase, "http://127.0.0.1:9");
    EXPECT_TRUE(log.lines().empty());
}

// A base holding '?' and then '#': the key went after the fragment, where masking kept it.
TEST(HostileInput, AQueryGoesBeforeAFragmentAndEverySecretIsMasked) {
    const std::string key = "0123456789ABCDEF0123456789ABCDEF";
    const struct {
        const char* base;
        const char* url;
        const char* shown;
    } rows[] = {
        {"https://x/p?#", "https://x/p?key=K&steamids=7#", "https://x/p?key=***&steamids=7#"},
        {"https://x/p?a=1#frag", "https://x/p?a=1&key=K&steamids=7#frag", "https://x/p?a=1&key=***&steamids=7#frag"},
        {"https://x/p#?x=1&", "https://x/p?key=K&steamids=7#?x=1&", "https://x/p?key=***&steamids=7#?x=1&"},
    };
    for (const auto& row : rows) {
        const std::string url = urlWithQuery(row.base, {{"key", "K"}, {"steamids", "7"}});
        EXPECT_EQ(url, row.url) << row.base;
        EXPECT_EQ(maskedUrl(url), row.shown) << row.base;
        const std::string real = urlWithQuery(row.base, {{"key", key}, {"steamids", "7"}});
        EXPECT_EQ(maskedUrl(real).find(key), std::string::npos) << row.base;
    }
    // What a base may carry by itself, in its query or its fragment.
    const std::pair<const char*, const char*> carried[] = {
        {"https://x/p?a#b&key=S1", "https://x/p?a#b&key=***"},
        {"https://x/p?a=1#key=S1&token=S2", "https://x/p?a=1#key=***&token=***"},
        {"https://x/p#api_key=S1=S2", "https://x/p#api_key=***"},
        {"https://x/p?key=S1?secret=S2", "https://x/p?key=***?secret=***"},
    };
    for (const auto& [url, shown] : carried) EXPECT_EQ(maskedUrl(url), shown) << url;
}

} // namespace
} // namespace cr
