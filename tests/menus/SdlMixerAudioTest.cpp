#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdlib>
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
        previousDriver = d ? d : "";
        log.setEcho(false);
    }
    ~MixerAudio() override {
        if (previousDriver.empty())
            unsetenv("SDL_AUDIODRIVER");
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
    EXPECT_FALSE(audio.isOpen());
    audio.playOneShot(SoundClip::fromPath("sounds/Info.wav"), 1);
    audio.playOneShot(SoundClip::fromPath("sounds/Info.wav"), 1);
    EXPECT_EQ(linesWith("audio is off"), 1);
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(MixerAudio, OpensEnoughChannelsAndReportsABadClipOnce) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SdlMixerAudio audio(content, log);
    ASSERT_TRUE(audio.isOpen());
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
        ASSERT_TRUE(audio.isOpen());
        audio.playOneShot(SoundClip::fromPath("sounds/Info.wav"), 1);
        ASSERT_EQ(Mix_Playing(-1), 1);
        audio.leaveDeviceToProcessEnd();
    }
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    EXPECT_EQ(Mix_QuerySpec(&frequency, &format, &channels), 1) << "the device is still open";
    EXPECT_EQ(Mix_Playing(-1), 0) << "and plays nothing";
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

} // namespace
} // namespace cr
