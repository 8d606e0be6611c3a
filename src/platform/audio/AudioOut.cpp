#include "platform/audio/AudioOut.h"

namespace cr {
namespace {
class SilentAudio final : public AudioOut {
public:
    void playOneShot(const SoundClip&, float) override {}
};

AudioOut* installed = nullptr;
} // namespace

AudioOut& audio() {
    static SilentAudio silent;
    return installed ? *installed : silent;
}

void setAudio(AudioOut* out) { installed = out; }

} // namespace cr
