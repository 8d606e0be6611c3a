#pragma once
#include <unordered_map>

#include "platform/audio/AudioOut.h"

struct Mix_Chunk;

namespace cr {

struct AssetRecord;
class Log;
struct Mixer;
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
    // For the end of the process: destruction then stops every sound but leaves the device
    // open for the process's end to close. Closing it waits for the audio thread to finish
    // its current buffer, tens of milliseconds on the way out.
    void leaveDeviceToProcessEnd() { leaveDevice = true; }

    // Enough that the roll's ticks, a button and a jingle overlap without cutting each other.
    static constexpr int channels = 32;

private:
    Mix_Chunk* chunkFor(const SoundClip& clip);

    const Resources& content;
    Log& log;
    const Mixer* mix; // SDL_mixer's functions; null when it could not be loaded
    bool open = false;
    bool leaveDevice = false;
    // Decoded once per clip; null for a clip that failed to load, so it is reported once.
    std::unordered_map<const AssetRecord*, Mix_Chunk*> chunks;
};

} // namespace cr
