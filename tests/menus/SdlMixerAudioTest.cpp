/*
 * Checks the SDL_mixer sound backend against real SDL audio, with the driver chosen through
 * SDL_AUDIODRIVER. The variable has to be set before SdlMixerAudio is built, because the device
 * opens in the background from then on. waitForDevice joins up with that opening and tells whether
 * it worked. After it the tests read channels and volumes straight from SDL_mixer, and the log for
 * what was reported.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdlib>
#include <set>
#include <string>

#include "platform/audio/SdlMixerAudio.h"
#include "platform/core/Log.h"
#include "platform/resources/Resources.h"

namespace cr {
namespace {

class MixerAudio : public ::testing::Test {
protected:
    MixerAudio() {
        const char* d = std::getenv("SDL_AUDIODRIVER");
        // Copied at once, because a later setenv may invalidate the pointer that getenv gave.
        previousDriver = d ? d : "";
        log.setEcho(false);
    }
    // Puts the driver back for later tests. An empty value and an unset variable are treated
    // alike: both end up unset.
    ~MixerAudio() override {
        if (previousDriver.empty()) unsetenv("SDL_AUDIODRIVER");
        else
            setenv("SDL_AUDIODRIVER", previousDriver.c_str(), 1);
    }
    long linesWith(const std::string& fragment) const {
        long n = 0;
        for (auto& l : log.lines()) n += l.find(fragment) != std::string::npos;
        return n;
    }
    Resources content{CASEROLL_SOURCE_ASSETS};
    Log log;
    std::string previousDriver;
};

TEST_F(MixerAudio, WithoutADeviceItSaysSoOnceAndStaysSilent) {
    setenv("SDL_AUDIODRIVER", "caseroll-no-such-driver", 1);
    SdlMixerAudio audio(content, log);
    audio.playOneShot(SoundClip::fromPath("sounds/Info.wav"), 1); // most likely while it opens
    EXPECT_FALSE(audio.waitForDevice());
    audio.playOneShot(SoundClip::fromPath("sounds/Info.wav"), 1);
    EXPECT_EQ(linesWith("audio is off"), 1);
    // Neither of the two sounds adds a line of its own.
    EXPECT_EQ(log.lines().size(), 1u);
}

// The device opens on a thread of its own; what is asked for before it is open plays once it
// is, as loud as asked.
TEST_F(MixerAudio, SoundsAskedForWhileItOpensPlayOnceItIsOpen) {
    // SDL's dummy driver opens without sound hardware, so this also runs on a machine that has
    // none.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SdlMixerAudio audio(content, log);
    audio.playOneShot(SoundClip::fromPath("sounds/Info.wav"), 0.5f);
    audio.playOneShot(SoundClip::fromPath("sounds/Info.wav"), 0.25f);
    ASSERT_TRUE(audio.waitForDevice());
    ASSERT_EQ(Mix_Playing(-1), 2);
    // A multiset, because which sound got which channel does not matter. With a MIX_MAX_VOLUME of
    // 128, 0.25 and 0.5 give 32 and 64.
    std::multiset<int> volumes;
    for (int channel = 0; channel < SdlMixerAudio::channels; ++channel)
        if (Mix_Playing(channel)) volumes.insert(Mix_Volume(channel, -1));
    EXPECT_EQ(volumes, (std::multiset<int>{MIX_MAX_VOLUME / 4, MIX_MAX_VOLUME / 2}));
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(MixerAudio, OpensEnoughChannelsAndReportsABadClipOnce) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SdlMixerAudio audio(content, log);
    ASSERT_TRUE(audio.waitForDevice());
    // An argument of -1 asks for the channel count without changing it.
    EXPECT_EQ(Mix_AllocateChannels(-1), SdlMixerAudio::channels);
    audio.playOneShot(SoundClip::fromPath("sounds/Info.wav"), 0.75f);
    audio.playOneShot(SoundClip::fromPath("sounds/Info.wav"), 0.75f);
    EXPECT_TRUE(log.lines().empty());
    audio.playOneShot(SoundClip::fromPath("sounds/missing.wav"), 1);
    audio.playOneShot(SoundClip::fromPath("sounds/missing.wav"), 1);
    EXPECT_EQ(linesWith("sounds/missing.wav"), 1);
}

TEST_F(MixerAudio, LeftToTheProcessEndItStopsEverySoundAndKeepsTheDeviceOpen) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    {
        SdlMixerAudio audio(content, log);
        ASSERT_TRUE(audio.waitForDevice());
        audio.playOneShot(SoundClip::fromPath("sounds/Info.wav"), 1);
        ASSERT_EQ(Mix_Playing(-1), 1);
        audio.leaveDeviceToProcessEnd();
    }
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    // Mix_QuerySpec returns how often the device has been opened, so 1 after the destructor means
    // it was not closed.
    EXPECT_EQ(Mix_QuerySpec(&frequency, &format, &channels), 1) << "the device is still open";
    EXPECT_EQ(Mix_Playing(-1), 0) << "and plays nothing";
    // The test closes what the backend left open, so that later tests do not inherit an open
    // device.
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

} // namespace
} // namespace cr
