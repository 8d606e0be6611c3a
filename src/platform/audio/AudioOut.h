#pragma once
// One-shot sound playback: fire and forget, overlapping plays mix.
#include "platform/resources/Asset.h"

namespace cr {

class AudioOut {
public:
    virtual ~AudioOut() = default;
    // volume from 0 to 1
    virtual void playOneShot(const SoundClip& clip, float volume) = 0;
};

// The installed output; a silent one while none is installed.
AudioOut& audio();
// Does not take ownership; nullptr uninstalls.
void setAudio(AudioOut* out);

} // namespace cr
