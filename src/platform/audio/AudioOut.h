#pragma once
// One-shot sound playback: fire and forget, overlapping plays mix.
#include "platform/resources/Asset.h"

namespace cr {

class AudioOut {
public:
    virtual ~AudioOut() = default;
    // volume from 0 to 1
    virtual void playOneShot(const SoundClip& clip, float volume) = 0;
    // Plays nothing: an engine's output while none is installed.
    static AudioOut& silent();
};

} // namespace cr
