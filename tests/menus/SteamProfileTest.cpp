#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "menus/Navigation.h"
#include "menus/SteamSettings.h"
#include "platform/audio/RecordingAudio.h"
#include "platform/storage/SettingsStore.h"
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
    Navigation* nav = nullptr;

    SteamProfile() {
        world.add(profileScene);
        world.frames(1);
        nav = world.engine.findComponent<Navigation>();
    }
    long infoPlays() const {
        return std::count_if(sounds.plays.begin(), sounds.plays.end(),
                             [](const RecordingAudio::Play& p) { return p.clip.find("Info") != std::string::npos; });
    }
};

TEST_F(SteamProfile, OneRankPerFiftyRollsCappedAtTheLastPicture) {
    const std::pair<int32_t, int32_t> rows[] = {{0, 0}, {49, 0}, {50, 1}, {99, 1}, {120, 2}, {150, 3}, {1000, 3}};
    for (const auto& [rolls, rank] : rows) {
        world.engine.settings().setInt("CasesAll", rolls);
        nav->ProfilePanel();
        EXPECT_EQ(nav->currentRank, rank) << rolls << " rolls";
    }
}

TEST_F(SteamProfile, NoStoredIdPlaysInfoAndAsksNothing) {
    nav->ProfilePanel();
    EXPECT_EQ(infoPlays(), 1);
    EXPECT_TRUE(world.engine.http().inFlight().empty());
}

TEST_F(SteamProfile, WithoutAUsableKeyNothingIsSentAndTheLogSaysSoOnce) {
    world.engine.settings().setString("SteamID", "76561197960287930");
    SteamSettings::shared(world.engine).steamApiKey = "0123456789abcdef0123456789abcdef";
    nav->ProfilePanel();
    nav->ProfilePanel();
    EXPECT_TRUE(world.engine.http().inFlight().empty());
    EXPECT_TRUE(nav->steamInfo.empty());
    EXPECT_EQ(std::count_if(world.log().lines().begin(), world.log().lines().end(),
                            [](const std::string& l) { return l.find(SteamSettings::howToSetKey) != std::string::npos; }),
              1);
    EXPECT_EQ(world.engine.settings().getString("SteamID"), "76561197960287930");
}

} // namespace
} // namespace cr
