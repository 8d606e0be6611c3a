#include "platform/audio/AudioOut.h"

namespace cr {
namespace {
class SilentAudio final : public AudioOut {
public:
    void playOneShot(const SoundClip&, float) override {}
};
} // namespace

AudioOut& AudioOut::silent() {
    static SilentAudio none; // holds nothing, so engines may share it
    return none;
}

} // namespace cr
