#pragma once
#include <unordered_map>

#include "platform/audio/AudioOut.h"

struct Mix_Chunk;

namespace cr {

struct AssetRecord;
class Log;
class Resources;

// Plays one-shots through SDL_mixer. Without an audio device it stays silent: it says so
// once in the log and every play does nothing, so the game runs on.
class SdlMixerAudio final : public AudioOut {
public:
    // Clips are found below `content`; `log` takes the lines that say the sound is off.
    SdlMixerAudio(const Resources& content, Log& log);
    ~SdlMixerAudio() override;
    SdlMixerAudio(const SdlMixerAudio&) = delete;
    SdlMixerAudio& operator=(const SdlMixerAudio&) = delete;

    bool isOpen() const { return open; }
    void playOneShot(const SoundClip& clip, float volume) override;

    // Enough that the roll's ticks, a button and a jingle overlap without cutting each other.
    static constexpr int channels = 32;

private:
    Mix_Chunk* chunkFor(const SoundClip& clip);

    const Resources& content;
    Log& log;
    bool open = false;
    // Decoded once per clip; null for a clip that failed to load, so it is reported once.
    std::unordered_map<const AssetRecord*, Mix_Chunk*> chunks;
};

} // namespace cr
