#pragma once
// Lists every play instead of making a sound: for tests.
#include <string>
#include <vector>

#include "platform/audio/AudioOut.h"

namespace cr {

class RecordingAudio final : public AudioOut {
public:
    struct Play {
        std::string clip; // path below assets/
        float volume;
    };
    std::vector<Play> plays;

    void playOneShot(const SoundClip& clip, float volume) override { plays.push_back({clip.path(), volume}); }
};

} // namespace cr
