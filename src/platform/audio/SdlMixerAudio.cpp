#include "platform/audio/SdlMixerAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <stdexcept>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/core/RuntimeLibrary.h"
#include "platform/resources/Resources.h"

namespace cr {

// SDL_mixer is loaded when a sound device is wanted, not with the program: it brings some
// thirty decoder and sound-server libraries whose loading and start-up every headless run
// would pay for nothing.
struct Mixer {
    decltype(&::Mix_OpenAudio) OpenAudio;
    decltype(&::Mix_AllocateChannels) AllocateChannels;
    decltype(&::Mix_HaltChannel) HaltChannel;
    decltype(&::Mix_FreeChunk) FreeChunk;
    decltype(&::Mix_CloseAudio) CloseAudio;
    decltype(&::Mix_LoadWAV_RW) LoadWAV_RW;
    decltype(&::Mix_GroupAvailable) GroupAvailable;
    decltype(&::Mix_GroupOldest) GroupOldest;
    decltype(&::Mix_Volume) Volume;
    decltype(&::Mix_PlayChannelTimed) PlayChannelTimed;
};

namespace {

// Loaded once and kept for the process; throws with the reason when the library or one of its
// functions is missing.
const Mixer& mixer() {
    return loadedOnce<Mixer>("SDL_mixer", "libSDL2_mixer-2.0.so.0", [](RuntimeLibrary& lib, Mixer& m) {
        lib.find(m.OpenAudio, "Mix_OpenAudio");
        lib.find(m.AllocateChannels, "Mix_AllocateChannels");
        lib.find(m.HaltChannel, "Mix_HaltChannel");
        lib.find(m.FreeChunk, "Mix_FreeChunk");
        lib.find(m.CloseAudio, "Mix_CloseAudio");
        lib.find(m.LoadWAV_RW, "Mix_LoadWAV_RW");
        lib.find(m.GroupAvailable, "Mix_GroupAvailable");
        lib.find(m.GroupOldest, "Mix_GroupOldest");
        lib.find(m.Volume, "Mix_Volume");
        lib.find(m.PlayChannelTimed, "Mix_PlayChannelTimed");
    });
}

// ALSA writes its reasons for finding no device straight to stderr, eight lines of them where
// the log's one line says what matters. Its error handler is set in the library SDL is about to
// load (the same copy: a loaded library is loaded once), so they are shown only when verbose.
std::atomic<bool> alsaShown{false};

void alsaMessage(const char* file, int line, const char* function, int, const char* format, ...) {
    if (!alsaShown) return;
    std::va_list args;
    va_start(args, format);
    std::fprintf(stderr, "ALSA lib %s:%d:(%s) ", file, line, function);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
    va_end(args);
}

void quietAlsa(bool verbose) {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    alsaShown = verbose;
    void* alsa = SDL_LoadObject("libasound.so.2"); // kept: SDL uses this copy
    auto setHandler =
        alsa ? reinterpret_cast<int (*)(Handler)>(SDL_LoadFunction(alsa, "snd_lib_error_set_handler")) : nullptr;
    if (setHandler) setHandler(alsaMessage);
}

} // namespace

SdlMixerAudio::SdlMixerAudio(const Resources& c, Log& l) : content(c), log(l) {
    // SDL's start of a part is not made for two threads at once. The part that sound and video
    // both build on (events, with SDL's clock and desktop bus) starts here, on the main thread,
    // so the opener's start of the audio part finds it running and starts nothing shared.
    SDL_InitSubSystem(SDL_INIT_EVENTS);
    const auto open = [this] {
        Device outcome = openDevice();
        std::lock_guard hold(lock);
        device = outcome;
        if (device == Device::Open)
            for (auto& [clip, volume] : waiting) play(clip, volume);
        waiting.clear();
        settled.notify_all();
    };
    try {
        opener = std::thread([open] {
            open();
            // SDL keeps a block per thread (its error text) that only this frees on a thread SDL
            // did not make.
            SDL_TLSCleanup();
        });
    } catch (const std::system_error&) {
        open(); // a runtime without threads (the browser's) opens here
    }
}

SdlMixerAudio::Device SdlMixerAudio::openDevice() {
    try {
        mix = &mixer();
    } catch (const std::runtime_error& e) {
        log.warn(std::string("audio is off: ") + e.what());
        return Device::Off;
    }
    quietAlsa(log.verbose());
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log.warn(std::string("audio is off: SDL could not start its audio system: ") + SDL_GetError());
        return Device::Off;
    }
    if (mix->OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        log.warn(std::string("audio is off: no audio device could be opened: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return Device::Off;
    }
    mix->AllocateChannels(channels);
    std::lock_guard hold(lock);
    driverName = SDL_GetCurrentAudioDriver();
    return Device::Open;
}

bool SdlMixerAudio::waitForDevice() {
    std::unique_lock hold(lock);
    settled.wait(hold, [&] { return device != Device::Opening; });
    return device == Device::Open;
}

std::string SdlMixerAudio::driver() {
    waitForDevice();
    std::lock_guard hold(lock);
    return driverName;
}

SdlMixerAudio::~SdlMixerAudio() {
    if (opener.joinable()) opener.join();
    if (device == Device::Open) {
        // Once halted, the mixer thread touches no chunk, so they can go with the device running.
        mix->HaltChannel(-1);
        for (auto& [_, chunk] : chunks)
            if (chunk) mix->FreeChunk(chunk);
    }
    if (leaveDevice) return;
    if (device == Device::Open) {
        mix->CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

Mix_Chunk* SdlMixerAudio::chunkFor(const SoundClip& clip) {
    auto [it, fresh] = chunks.try_emplace(clip.record(), nullptr);
    if (fresh) {
        std::string file = content.resolve(clip.path()).string();
        it->second = mix->LoadWAV_RW(SDL_RWFromFile(file.c_str(), "rb"), 1);
        if (!it->second) log.warn("cannot load the sound " + file + ": " + SDL_GetError());
    }
    return it->second;
}

void SdlMixerAudio::playOneShot(const SoundClip& clip, float volume) {
    if (!clip) return;
    std::lock_guard hold(lock);
    if (device == Device::Opening) waiting.emplace_back(clip, volume);
    if (device == Device::Open) play(clip, volume);
}

void SdlMixerAudio::play(const SoundClip& clip, float volume) {
    Mix_Chunk* chunk = chunkFor(clip);
    if (!chunk) return;
    // Only the mixer thread frees channels, so one found free here stays free until we play
    // on it; with all busy the oldest sound gives way.
    int channel = mix->GroupAvailable(-1);
    if (channel < 0) channel = mix->GroupOldest(-1);
    if (channel < 0) return;
    mix->Volume(channel, static_cast<int>(std::lround(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME)));
    mix->PlayChannelTimed(channel, chunk, 0, -1);
}

} // namespace cr
