/*
 * Checks which clips the sound manager plays, at what volume, and the camera size it sets from the
 * screen. The fixture installs a recording audio output in an engine, and load() puts a JSON scene
 * into that engine and runs a frame, after which the manager can be reached through the engine's
 * shared instance. Tests then request sounds by name and compare the recorded plays, in order,
 * with what should be heard.
 */
#include <gtest/gtest.h>

#include "platform/audio/RecordingAudio.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/resources/Resources.h"
#include "platform/scene/SceneLoader.h"
#include "services/AudiosManager.h"

namespace cr {
namespace {

class AudiosManagerTest : public ::testing::Test {
protected:
    // Loads the objects, wakes them and lets them run their first step.
    AudiosManager* load(const std::string& json) {
        AudiosManager* found = nullptr;
        for (auto& root : SceneLoader::loadText(engine.resources(), "scenes/test.json", json)) {
            // The pointer is taken before the move below gives the object to the engine, and is
            // used afterwards to search it.
            Object* raw = root.get();
            std::vector<std::unique_ptr<Object>> one;
            one.push_back(std::move(root));
            engine.addRoots(std::move(one));
            if (!found) found = raw->getComponentInChildren<AudiosManager>();
        }
        // A step of zero length: the components run, but no time passes.
        engine.frame(0);
        return found;
    }

    // Members are destroyed in reverse order, so the installation goes first, then the engine, and
    // the recorder outlives both.
    RecordingAudio out;
    Engine engine{Resources(CASEROLL_SOURCE_ASSETS)};
    Engine::Installed outIn = engine.install(out);
};

// The first record has no volume, to show the default, and the third repeats the name "Info" with
// another clip, to show which one wins.
const char* threeSounds = R"({"objects": [{"name": "Audio", "components": [{"type": "AudiosManager", "musicClips": [
    {"soundName": "Info", "audioClip": "sounds/Info.wav"},
    {"soundName": "Roll", "audioClip": "sounds/Roll.wav", "volume": 0.3},
    {"soundName": "Info", "audioClip": "sounds/OpenCase.wav", "volume": 1}]}]}]})";

struct PlayCase {
    const char* name;
    bool mute;
    std::vector<std::string> requests;
    std::vector<std::pair<std::string, float>> heard;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of its raw bytes.
void PrintTo(const PlayCase& c, std::ostream* out) { *out << c.name; }

const PlayCase playCases[] = {
    {"UnsetVolumeIs0_75", false, {"Info"}, {{"sounds/Info.wav", 0.75f}}},
    {"SceneVolume", false, {"Roll"}, {{"sounds/Roll.wav", 0.3f}}},
    {"TwoPlaysInOneFrameBothHeard", false, {"Roll", "Roll"}, {{"sounds/Roll.wav", 0.3f}, {"sounds/Roll.wav", 0.3f}}},
    {"UnknownNamePlaysNothingAndTheCallerGoesOn", false, {"Nope", "Roll"}, {{"sounds/Roll.wav", 0.3f}}},
    {"NamesAreCaseSensitive", false, {"info"}, {}},
    {"MutedPlaysNothing", true, {"Info", "Nope"}, {}},
};

class AudiosManagerPlays : public AudiosManagerTest, public ::testing::WithParamInterface<PlayCase> {};

TEST_P(AudiosManagerPlays, ThroughTheSharedInstance) {
    const PlayCase& c = GetParam();
    AudiosManager* a = load(threeSounds);
    a->iMute = c.mute;
    // No frame runs between the requests, so repeated names really fall within one frame.
    for (auto& name : c.requests) AudiosManager::play(engine, name);
    std::vector<std::pair<std::string, float>> heard;
    for (auto& p : out.plays) heard.emplace_back(p.clip, p.volume);
    EXPECT_EQ(heard, c.heard);
}

// GoogleTest allows only letters, digits and underscores in these names, and they must be unique,
// hence "0_75" for 0.75.
INSTANTIATE_TEST_SUITE_P(Requests, AudiosManagerPlays, ::testing::ValuesIn(playCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudiosManagerTest, DuplicateNamePlaysTheFirstRecord) {
    load(threeSounds)->PlayingSound("Info");
    ASSERT_EQ(out.plays.size(), 1u);
    EXPECT_EQ(out.plays[0].clip, "sounds/Info.wav");
}

TEST_F(AudiosManagerTest, NoSharedPlayerBeforeTheFirstRunOrAfterItIsGone) {
    // Nothing is loaded yet, so this request has to be harmless and leave no play behind.
    AudiosManager::play(engine, "Info");
    AudiosManager* first = load(threeSounds);
    AudiosManager* second = load(threeSounds);
    // The manager loaded last takes over as the shared one.
    EXPECT_EQ(AudiosManager::shared(engine).instance.get(), second);
    engine.destroy(second->object());
    engine.frame(0);
    // The first manager was not destroyed, yet it does not take the shared place back, so this
    // request is silent too.
    AudiosManager::play(engine, "Info");
    EXPECT_TRUE(out.plays.empty());
    EXPECT_NE(first, nullptr);
}

TEST_F(AudiosManagerTest, ShippedFragmentHasEverySoundTheGamePlays) {
    AudiosManager* a = load(R"({"objects": [{"$include": "audio.json"}]})");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->object().name, "Audio");
    // The plays are recorded in the order of this list, which the indexes 0 and 3 below rely on.
    for (const char* name : {"ButtonSound", "Info", "Roll", "OpenCase"}) AudiosManager::play(engine, name);
    ASSERT_EQ(out.plays.size(), 4u);
    for (auto& p : out.plays) EXPECT_EQ(p.volume, 0.75f);
    EXPECT_EQ(out.plays[0].clip, "sounds/ButtonSound.wav");
    EXPECT_EQ(out.plays[3].clip, "sounds/OpenCase.wav");
}

struct CameraCase {
    int width, height;
    float orthographicSize;
};

class AudiosManagerCamera : public AudiosManagerTest, public ::testing::WithParamInterface<CameraCase> {};

TEST_P(AudiosManagerCamera, FromTheScreenInWholeNumbers) {
    // The screen size is set before loading, since the camera size is worked out when the manager
    // first runs.
    engine.setScreenSize(GetParam().width, GetParam().height);
    load(threeSounds);
    // The size is half of the truncated product: 3946 / 2 = 1973 and 776 / 2 = 388. Without the
    // truncation the second would be 776.25 / 2 = 388.125, and the exact comparison would fail.
    EXPECT_EQ(engine.camera().orthographicSize, GetParam().orthographicSize);
}

// (1920 + 300) * 1920 / 1080 = 3946 (truncated), and (1080 + 300) * 1080 / 1920 = 776.
INSTANTIATE_TEST_SUITE_P(Screens, AudiosManagerCamera,
                         ::testing::Values(CameraCase{1080, 1920, 1973.f}, CameraCase{1920, 1080, 388.f}));

} // namespace
} // namespace cr
