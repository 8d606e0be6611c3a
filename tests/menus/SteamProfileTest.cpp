/*
 * Checks the Steam profile in Navigation, from the request to the greeting, avatar and stored ID.
 * RequestSteam asks for a player by ID, and ProfilePanel does so for the stored one; the answer
 * arrives in a later frame and may start a second fetch for the avatar. Failures are tested with a
 * scripted backend that stays silent until told to answer, while pictures and names come over real
 * HTTP from a local server. The derived fixtures add that server and wire the labels or the image
 * that their tests read. Tests on the local server use settle, and scripted ones count frames.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "menus/Navigation.h"
#include "menus/SteamSettings.h"
#include "platform/audio/RecordingAudio.h"
#include "platform/net/CurlHttp.h"
#include "platform/net/Http.h"
#include "platform/render/NullPainter.h"
#include "platform/storage/SettingsStore.h"
#include "support/LoopbackServer.h"
#include "support/Pictures.h"
#include "support/ScriptedHttp.h"
#include "support/TestWorld.h"

namespace cr {
namespace {

// The navigation with its four rank pictures and a sound player; no Steam key unless a test sets one.
constexpr const char* profileScene = R"({"objects": [
  {"name": "Audio", "components": [{"type": "AudiosManager", "musicClips": [
    {"soundName": "Info", "audioClip": "sounds/Info.wav"}]}]},
  {"name": "Nav", "components": [{"type": "Navigation", "rankSprites": ["sprites/ranks/rank0.svg",
    "sprites/ranks/rank1.svg", "sprites/ranks/rank2.svg", "sprites/ranks/rank3.svg"]}]}]})";

struct SteamProfile : ::testing::Test {
    test::TestWorld world;
    RecordingAudio sounds;
    Engine::Installed soundsIn = world.engine.install(sounds);
    CurlHttp curl;
    // Installs the real HTTP client for the fixture. Tests that script their answers install
    // another backend over it.
    Engine::Installed curlIn = world.engine.install(curl);
    Navigation* nav = nullptr;

    SteamProfile() {
        world.add(profileScene);
        world.frames(1);
        nav = world.engine.findComponent<Navigation>();
    }
    // Runs frames until every fetch has answered (2.5 s at most), then one more.
    void settle() {
        for (int i = 0; i < 500 && !world.engine.http().inFlight().empty(); ++i) {
            world.frames(1);
            // Curl works in real time, so frames alone would run out before a local answer
            // arrives. 500 rounds of 5 ms give the 2.5 s limit.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Runs after a timeout too, so settle by itself does not prove that an answer came; the
        // checks after it have to.
        world.frames(1);
    }
    long infoPlays() const {
        return std::count_if(sounds.plays.begin(), sounds.plays.end(),
                             [](const RecordingAudio::Play& p) { return p.clip.find("Info") != std::string::npos; });
    }
};

TEST_F(SteamProfile, OneRankPerFiftyRollsCappedAtTheLastPicture) {
    // Whole fifties count: 120 / 50 gives rank 2. 1000 / 50 would be 20, but there are four
    // pictures, so the rank stops at 3.
    const std::pair<int32_t, int32_t> rows[] = {{0, 0}, {49, 0}, {50, 1}, {99, 1}, {120, 2}, {150, 3}, {1000, 3}};
    for (const auto& [rolls, rank] : rows) {
        world.engine.settings().setInt("CasesAll", rolls);
        nav->ProfilePanel();
        EXPECT_EQ(nav->currentRank, rank) << rolls << " rolls";
    }
}

TEST_F(SteamProfile, NoStoredIdPlaysInfoAndAsksNothing) {
    nav->ProfilePanel();
    // With no ID to look up, the info sound is the sign to the player, and no request is made.
    EXPECT_EQ(infoPlays(), 1);
    EXPECT_TRUE(world.engine.http().inFlight().empty());
}

TEST_F(SteamProfile, WithoutAUsableKeyNothingIsSentAndTheLogSaysSoOnce) {
    world.engine.settings().setString("SteamID", "76561197960287930");
    // The same length as the keys accepted in later tests, but in lower case, which is enough to
    // make it unusable.
    SteamSettings::shared(world.engine).steamApiKey = "0123456789abcdef0123456789abcdef";
    nav->ProfilePanel();
    // Opened twice so that the count below can tell a message given once from one given at each
    // opening.
    nav->ProfilePanel();
    EXPECT_TRUE(world.engine.http().inFlight().empty());
    EXPECT_TRUE(nav->steamInfo.empty());
    EXPECT_EQ(
        std::count_if(world.log().lines().begin(), world.log().lines().end(),
                      [](const std::string& l) { return l.find(SteamSettings::howToSetKey) != std::string::npos; }),
        1);
    // A missing key is no reason to forget the player: the stored ID stays.
    EXPECT_EQ(world.engine.settings().getString("SteamID"), "76561197960287930");
}

TEST_F(SteamProfile, AnUnreachableSteamKeepsThePlayerAndPlaysInfoAsLogOutDoes) {
    SteamSettings& steam = SteamSettings::shared(world.engine);
    steam.steamApiKey = "0123456789ABCDEF0123456789ABCDEF";
    steam.steamApiBase = "http://127.0.0.1:1"; // nothing listens there
    world.engine.settings().setString("SteamID", "76561197960287930");
    nav->ProfilePanel();
    settle();
    // One play for the failed look-up. The ID survives it, and goes only with LogOut, which plays
    // the sound a second time.
    EXPECT_EQ(infoPlays(), 1);
    EXPECT_EQ(world.engine.settings().getString("SteamID"), "76561197960287930");
    nav->LogOut();
    EXPECT_EQ(infoPlays(), 2);
    EXPECT_FALSE(world.engine.settings().hasKey("SteamID"));
}

// Each way the profile look-up can end, against a scripted backend: what the player sees and
// keeps, and that nothing changes while Steam does not answer.
TEST_F(SteamProfile, TheLookUpShowsHowSteamAnsweredAndNothingWhileItStalls) {
    test::ScriptedHttp steamApi;
    // Declared after the backend it installs, so it is destroyed before it. The same holds for the
    // scripted page further down.
    auto steamIn = world.engine.install(steamApi);
    SteamSettings& steam = SteamSettings::shared(world.engine);
    steam.steamApiKey = "0123456789ABCDEF0123456789ABCDEF";
    steam.steamApiBase = "https://steam.test";
    world.add(R"({"objects": [{"name": "Status", "components": [{"type": "Text"}]},
                              {"name": "Nick", "components": [{"type": "Text"}]}]})");
    // The profile scene has no such labels, so they are added and wired by hand before the first
    // request.
    nav->steamStatus = world.engine.findByName("Status")->getComponent<Text>();
    nav->nickName = world.engine.findByName("Nick")->getComponent<Text>();
    struct Row {
        const char* steamId;
        void (*answer)(test::ScriptedHttp&, const std::string& url);
        const char* status; // the status line; empty when hidden
        bool kept;          // the ID is stored as the player's
    };
    // Each row has an ID of its own, so its URL is unique and the scripted answer cannot reach the
    // request of another row. The success comes first, so the two failures can show that the name
    // it set stays.
    const Row rows[] = {
        {"76561197960287931",
         [](test::ScriptedHttp& b, const std::string& u) {
             b.reply(u, 200,
                     R"({"response":{"players":[{"personaname":"Kai","avatarfull":"https://steam.test/a.png"}]}})");
         },
         "", true},
        {"76561197960287932", [](test::ScriptedHttp& b, const std::string& u) { b.reply(u, 403, "Forbidden"); },
         "Steam refused the request (HTTP 403)", false},
        {"76561197960287933", [](test::ScriptedHttp& b, const std::string& u) { b.fail(u, "Could not resolve host"); },
         "Steam is not reachable", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.steamId);
        // Removes what an earlier row stored, so a key found at the end was written by this row.
        world.engine.settings().deleteKey("SteamID");
        // Read anew for each row, because the success also fetches an avatar and so adds a request
        // of its own.
        const size_t asked = steamApi.requests().size();
        const long plays = infoPlays();
        const std::string statusBefore = nav->steamStatus->text;
        nav->RequestSteam(row.steamId);
        // Three frames without an answer: the status, the stored ID and the sounds must be as
        // before. The ID is therefore not stored when asked for, but once Steam has confirmed it.
        world.frames(3);
        ASSERT_EQ(steamApi.requests().size(), asked + 1);
        const std::string url = steamApi.requests().back().url;
        EXPECT_NE(url.find(std::string("steamids=") + row.steamId), std::string::npos) << url;
        EXPECT_EQ(nav->steamStatus->text, statusBefore) << "stalled: nothing to say yet";
        EXPECT_FALSE(world.engine.settings().hasKey("SteamID"));
        EXPECT_EQ(infoPlays(), plays);

        row.answer(steamApi, url);
        // One frame is enough to deliver the scripted answer.
        world.frames(1);
        EXPECT_EQ(nav->steamStatus->object().activeSelf(), *row.status != 0);
        if (*row.status) {
            EXPECT_EQ(nav->steamStatus->text, row.status);
        }
        EXPECT_EQ(world.engine.settings().hasKey("SteamID"), row.kept);
        // The info sound goes with a failure; a success is silent.
        EXPECT_EQ(infoPlays(), plays + (row.kept ? 0 : 1));
    }
    // The name came from the first row, and two failed look-ups after it have not cleared it.
    EXPECT_NE(nav->nickName->text.find("Kai"), std::string::npos) << nav->nickName->text;
    EXPECT_EQ(steamApi.waiting(), std::vector<std::string>{"https://steam.test/a.png"})
        << "the avatar, still on its way";
}

// In a page the key stays with the page's server: the request carries none, and the
// server's 503 (no key of its own) reads as that, while Steam's own refusals read as before.
TEST_F(SteamProfile, AKeyHeldByThePagesServerIsNeitherNeededNorSent) {
    test::ScriptedHttp page;
    auto pageIn = world.engine.install(page);
    SteamSettings& steam = SteamSettings::shared(world.engine);
    steam.steamApiBase = "https://page.test/steam-api";
    // No steamApiKey is set in this test. With this flag the look-up is sent all the same, and the
    // log does not ask for a key.
    steam.keyAtServer = true;
    world.add(R"({"objects": [{"name": "Status", "components": [{"type": "Text"}]}]})");
    nav->steamStatus = world.engine.findByName("Status")->getComponent<Text>();
    struct Row {
        const char* steamId;
        long status;
        std::string shown;
    };
    const Row rows[] = {
        {"76561197960287931", 503, SteamSettings::serverNeedsKey},
        {"76561197960287932", 403, "Steam refused the request (HTTP 403)"},
    };
    for (const auto& [steamId, status, shown] : rows) {
        SCOPED_TRACE(status);
        nav->RequestSteam(steamId);
        world.frames(1);
        ASSERT_FALSE(page.requests().empty());
        const std::string url = page.requests().back().url;
        // Compares the whole URL rather than searching in it, so an added key parameter, even an
        // empty one, would fail here.
        EXPECT_EQ(url,
                  std::string("https://page.test/steam-api/ISteamUser/GetPlayerSummaries/v0002/?steamids=") + steamId);
        page.reply(url, status, R"({"error": "..."})");
        world.frames(1);
        EXPECT_EQ(nav->steamStatus->text, shown);
    }
    EXPECT_FALSE(world.log().contains(SteamSettings::howToSetKey));
}

// A picture whose bottom-left 140 x 140 is white and the rest black, or one smaller than that.
std::string avatarFile(int w, int h) {
    std::shared_ptr<SDL_Surface> s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32),
                                   SDL_FreeSurface);
    // Rows count from the top, so the bottom-left square of a 200 x 180 picture is rows 40 to 179
    // and columns 0 to 139. At 100 x 80 the row limit is negative and the whole picture is white.
    // The pitch is in bytes, and dividing it by 4 gives the row length in 32-bit pixels.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] = x < 140 && y >= h - 140
                                                                        ? SDL_MapRGBA(s->format, 255, 255, 255, 255)
                                                                        : SDL_MapRGBA(s->format, 0, 0, 0, 255);
    return test::pictureFile(s.get(), true);
}

// The ID's last digit picks the avatar file: 1 big, 2 small, 3 none; 4 answers with an
// avatar nested 200,000 arrays deep.
struct SteamAvatar : SteamProfile {
    test::LoopbackServer server;
    SteamAvatar() {
        server.http.set_keep_alive_max_count(1); // else stopping waits out curl's open connection
        server.http.Get("/big.png", [](const httplib::Request&, httplib::Response& r) {
            r.set_content(avatarFile(200, 180), "image/png");
        });
        server.http.Get("/small.png", [](const httplib::Request&, httplib::Response& r) {
            r.set_content(avatarFile(100, 80), "image/png");
        });
        server.http.Get("/ISteamUser/GetPlayerSummaries/v0002/",
                        [this](const httplib::Request& q, httplib::Response& r) {
                            // The request must carry a steamids value, since back() on an empty
                            // string is undefined.
                            const char digit = q.get_param_value("steamids").back();
                            if (digit == '4') {
                                // Built as text, since the arrays are not meant to be parsed by
                                // the server, only by the game.
                                r.set_content(R"({"response":{"players":[{"personaname":"Kai","avatarfull":)" +
                                                  std::string(200000, '[') + std::string(200000, ']') + "}]}}",
                                              "application/json");
                                return;
                            }
                            // Indexed by the digit, so an ID here must end in 1, 2 or 3. No
                            // handler is registered for missing.png, so that fetch gets a 404.
                            const char* files[] = {"", "big.png", "small.png", "missing.png"};
                            std::string file = files[digit - '0'];
                            r.set_content(R"({"response":{"players":[{"personaname":"Kai","avatarfull":")" +
                                              server.url("/" + file) + R"("}]}})",
                                          "application/json");
                        });
        // Started after the handlers are registered, so no request can come before them.
        server.start();
        SteamSettings& steam = SteamSettings::shared(world.engine);
        steam.steamApiKey = "0123456789ABCDEF0123456789ABCDEF";
        steam.steamApiBase = server.url("");
        world.add(R"({"objects": [{"name": "Avatar", "components": [{"type": "Image"}]}]})");
        world.frames(1);
        nav->userAvatar = world.engine.findByName("Avatar")->getComponent<Image>();
    }
    // Returns after both the profile and the avatar it names have been answered, or after settle
    // gives up.
    void lookUp(const std::string& steamId) {
        nav->RequestSteam(steamId);
        settle();
    }
};

TEST_F(SteamAvatar, TheAvatarIsTheBottomLeftCornerOrTheWholeOfASmallerPicture) {
    struct Row {
        const char* steamId;
        int w, h;
    };
    // 200 x 180 is larger than the cut in both directions and gives 140 x 140. 100 x 80 is smaller
    // in both and keeps its own size.
    for (const Row& row : {Row{"76561197960287931", 140, 140}, Row{"76561197960287932", 100, 80}}) {
        lookUp(row.steamId);
        const AssetRecord* shown = nav->userAvatar->sprite.record();
        // Asserted before the pixels are read, so a picture that never arrived fails here instead
        // of crashing below.
        ASSERT_TRUE(shown && shown->pixels) << row.steamId;
        EXPECT_EQ(shown->pixels->w, row.w) << row.steamId;
        EXPECT_EQ(shown->pixels->h, row.h) << row.steamId;
        EXPECT_EQ(shown->pivot.x, 0) << row.steamId;
        EXPECT_EQ(shown->pivot.y, 0) << row.steamId;
        // The big picture's corner is white all over, its rest black: the cut's top-left pixel
        // is white only when the region starts at the bottom-left.
        SDL_Surface* px = shown->pixels.get();
        Uint8 r, g, b, a;
        // In the big picture this pixel comes from row 40, the first white one; a cut from the top
        // would start at row 0, which is black. The small picture is white throughout, so for it
        // the size checks are the ones that count.
        SDL_GetRGBA(static_cast<Uint32*>(px->pixels)[0], px->format, &r, &g, &b, &a);
        EXPECT_EQ(r, 255) << row.steamId;
    }
}

TEST_F(SteamAvatar, AFailedPictureFetchLeavesTheAvatarAsItWas) {
    lookUp("76561197960287931");
    Sprite before = nav->userAvatar->sprite;
    ASSERT_TRUE(before);
    // The profile answer is good and only its picture is missing. The new ID is therefore stored,
    // while the sprite of the first look-up stays in place.
    lookUp("76561197960287933");
    EXPECT_EQ(world.engine.settings().getString("SteamID"), "76561197960287933");
    EXPECT_TRUE(nav->userAvatar->sprite == before);
}

// Copying a parsed answer recursed once a level: one nested deep enough took the game down.
// It is refused as an answer of the wrong shape is, with the place in the log.
TEST_F(SteamAvatar, AnAnswerNestedTooDeepChangesNothing) {
    // A good look-up first, so there is an ID and an answer that the refused one could overwrite.
    lookUp("76561197960287931");
    ASSERT_EQ(world.engine.settings().getString("SteamID"), "76561197960287931");
    const std::string greeting = nav->nickName ? nav->nickName->text : "";
    world.engine.log().clear();
    lookUp("76561197960287934");
    EXPECT_EQ(world.engine.settings().getString("SteamID"), "76561197960287931");
    // The parsed answer is still the one from the first look-up, so the refusal came before
    // anything was replaced.
    EXPECT_NE(nav->itemData["response"]["players"][0]["avatarfull"].get<std::string>().find("big.png"),
              std::string::npos);
    const auto& lines = world.engine.log().lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        // The text before the arrays is 58 bytes long and leaves four levels open. Another 28
        // arrays reach the limit of 32 at bytes 58 to 85, counted from 0, so the first one too
        // many opens at byte 86.
        return l.find("Steam profile: the answer is refused: nested deeper than 32 arrays and objects at byte 86") !=
               std::string::npos;
    })) << "no refusal in the log";
}

// The stand-in answers every ID with the persona name the test sets.
struct SteamGreeting : SteamProfile {
    test::LoopbackServer server;
    // Read when the request is handled, so a test has to set it before calling RequestSteam.
    std::string personaName;
    Text* greeting = nullptr;
    SteamGreeting() {
        server.http.set_keep_alive_max_count(1);
        server.http.Get("/ISteamUser/GetPlayerSummaries/v0002/", [this](const httplib::Request&, httplib::Response& r) {
            // Building the answer as JSON escapes the name, so tags and quotes in it cannot break
            // the answer. The picture has no handler and fails to load, which leaves the greeting
            // alone.
            nlohmann::json player = {{"personaname", personaName}, {"avatarfull", server.url("/none.png")}};
            r.set_content(nlohmann::json{{"response", {{"players", {player}}}}}.dump(), "application/json");
        });
        server.start();
        SteamSettings& steam = SteamSettings::shared(world.engine);
        steam.steamApiKey = "0123456789ABCDEF0123456789ABCDEF";
        steam.steamApiBase = server.url("");
        world.add(R"({"objects": [{"name": "Greeting", "components": [{"type": "Text", "fontSize": 40}]}]})");
        world.frames(1);
        greeting = world.engine.findByName("Greeting")->getComponent<Text>();
        nav->nickName = greeting;
    }
};

TEST_F(SteamGreeting, ThePersonaNameShowsAsWrittenInTheGreetingsRedCutTo32Characters) {
    std::string sizeTags;
    // 5000 tags of 10 characters each, 50,000 in all, every one asking for a huge font if it were
    // obeyed.
    for (int i = 0; i < 5000; ++i) sizeTags += "<size=999>";
    struct Row {
        std::string name, shown;
    } rows[] = {
        {"Kaira", "Kaira"},
        {"<size=999>Big</size>", "<size=999>Big</size>"},
        {"</color><color=lime>Evil", "</color><color=lime>Evil"},
        {std::string(10000, 'W'), std::string(31, 'W') + "…"},
        {sizeTags, "<size=999><size=999><size=999><…"},
    };
    const Color white{1, 1, 1, 1}, red{1, 0, 0, 1}, yellow = *colorByName("yellow");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shown);
        personaName = row.name;
        nav->RequestSteam("76561197960287930");
        settle();
        EXPECT_EQ(greeting->text, "Hello, " + row.shown + " \nID:76561197960287930");
        NullPainter painter;
        // Draws into a painter that records its items, because the text alone does not show
        // whether tags inside the name were obeyed.
        greeting->draw(painter, {0, 0, 400, 200});
        ASSERT_EQ(painter.items.size(), 1u);
        // The name has to come out as one red span at the label's own size of 40, tags included.
        // If its markup were read, the span would split, change size or colour, or lose
        // characters. The spans after it check that a closing tag in the name does not spill into
        // the ID.
        EXPECT_EQ(std::get<TextRun>(painter.items[0]).spans,
                  (std::vector<TextSpan>{{"Hello,", 65, white},
                                         {" ", 40, white},
                                         {row.shown, 40, red},
                                         {" \n", 40, white},
                                         {"ID:", 65, white},
                                         {"76561197960287930", 65, yellow}}));
    }
}

} // namespace
} // namespace cr
