#include "platform/audio/SdlMixerAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/resources/Resources.h"

namespace cr {

SdlMixerAudio::SdlMixerAudio(const Resources& c, Log& l) : content(c), log(l) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log.line(std::string("audio is off: SDL could not start its audio system: ") + SDL_GetError());
        return;
    }
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        log.line(std::string("audio is off: no audio device could be opened: ") + Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_AllocateChannels(channels);
    open = true;
}

SdlMixerAudio::~SdlMixerAudio() {
    if (!open) return;
    Mix_HaltChannel(-1);
    for (auto& [_, chunk] : chunks)
        if (chunk) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlMixerAudio::chunkFor(const SoundClip& clip) {
    auto [it, fresh] = chunks.try_emplace(clip.record(), nullptr);
    if (fresh) {
        std::string file = content.resolve(clip.path()).string();
        it->second = Mix_LoadWAV(file.c_str());
        if (!it->second) log.line("cannot load the sound " + file + ": " + Mix_GetError());
    }
    return it->second;
}

void SdlMixerAudio::playOneShot(const SoundClip& clip, float volume) {
    if (!open || !clip) return;
    Mix_Chunk* chunk = chunkFor(clip);
    if (!chunk) return;
    // Only the mixer thread frees channels, so one found free here stays free until we play
    // on it; with all busy the oldest sound gives way.
    int channel = Mix_GroupAvailable(-1);
    if (channel < 0) channel = Mix_GroupOldest(-1);
    if (channel < 0) return;
    Mix_Volume(channel, static_cast<int>(std::lround(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME)));
    Mix_PlayChannel(channel, chunk, 0);
}

} // namespace cr
