#pragma once
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/audio/AudioOut.h"

struct Mix_Chunk;

namespace cr {

struct AssetRecord;
class Log;
struct Mixer;
class Resources;

// Plays one-shots through SDL_mixer. The device opens on a thread of its own: finding that
// there is none can take a tenth of a second of asking sound servers, which the first frame
// should not wait for. Sounds asked for meanwhile play once it is open. Without an audio
// device it stays silent: it says so once in the log and every play does nothing, so the
// game runs on.
class SdlMixerAudio final : public AudioOut {
public:
    // Clips are found below `content`; `log` takes the lines that say the sound is off.
    // Call it on the main thread, before the window starts SDL's video.
    SdlMixerAudio(const Resources& content, Log& log);
    ~SdlMixerAudio() override; // waits for the opening to end
    SdlMixerAudio(const SdlMixerAudio&) = delete;
    SdlMixerAudio& operator=(const SdlMixerAudio&) = delete;

    // Waits for the opening to end; whether a device is open.
    bool waitForDevice();
    // Waits for the opening to end; the SDL audio driver that plays, or "none".
    std::string driver();
    void playOneShot(const SoundClip& clip, float volume) override;
    // For the end of the process: destruction then stops every sound but leaves the device
    // open for the process's end to close. Closing it waits for the audio thread to finish
    // its current buffer, tens of milliseconds on the way out.
    void leaveDeviceToProcessEnd() { leaveDevice = true; }

    // Enough that the roll's ticks, a button and a jingle overlap without cutting each other.
    static constexpr int channels = 32;

private:
    enum class Device { Opening, Open, Off };
    Device openDevice(); // on the opener thread
    // With `lock` held and the device open.
    void play(const SoundClip& clip, float volume);
    Mix_Chunk* chunkFor(const SoundClip& clip);

    const Resources& content;
    Log& log;
    const Mixer* mix = nullptr; // SDL_mixer's functions; set before the device opens
    bool leaveDevice = false;
    std::mutex lock; // the fields below, shared with the opener thread
    std::condition_variable settled;
    Device device = Device::Opening;
    std::string driverName = "none";
    std::vector<std::pair<SoundClip, float>> waiting; // asked for while opening
    // Decoded once per clip; null for a clip that failed to load, so it is reported once.
    std::unordered_map<const AssetRecord*, Mix_Chunk*> chunks;
    std::thread opener; // last: it starts once the fields above are made
};

} // namespace cr
