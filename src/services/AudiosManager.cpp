/*
 * Plays sounds by name through one shared player. start registers this component as the engine's
 * instance; the static play passes a name to it, and PlayingSound finds the entry in musicClips
 * and hands its clip and volume to the engine's audio.
 */
#include "services/AudiosManager.h"

#include "platform/audio/AudioOut.h"
#include "platform/core/Engine.h"

namespace cr {

void AudiosManager::SoundGroup::describe(Describe<SoundGroup>& d) {
    d.field("soundName", &SoundGroup::soundName);
    d.field("audioClip", &SoundGroup::audioClip);
    d.field("volume", &SoundGroup::volume);
}

void AudiosManager::describe(Describe<AudiosManager>& d) {
    d.field("iMute", &AudiosManager::iMute);
    d.field("musicClips", &AudiosManager::musicClips);
    d.op("PlayingSound", &AudiosManager::PlayingSound);
}
CASEROLL_COMPONENT(AudiosManager);

void AudiosManager::start() {
    Engine& e = engine();
    // The division truncates before the cast: 1080 wide by 1920 high gives 2220 * 1920 / 1080 =
    // 3946, so a size of 1973.
    int h = e.screenHeight(), w = e.screenWidth();
    // (H + 300) x H / W in whole numbers: the height enters twice.
    if (w > 0) e.camera().orthographicSize = static_cast<float>((h + 300) * h / w) * 0.5f;
    shared(e).instance = this;
}

// Returns the first match when names repeat, and musicClips.size() when none matches, which
// callers must test before indexing.
int32_t AudiosManager::FindSound(const std::string& _soundName) const {
    int32_t i = 0;
    for (; i < static_cast<int32_t>(musicClips.size()); ++i)
        if (musicClips[static_cast<size_t>(i)].soundName == _soundName) break;
    return i;
}

void AudiosManager::PlayingSound(std::string _soundName) {
    if (iMute) return;
    size_t i = static_cast<size_t>(FindSound(_soundName));
    if (i >= musicClips.size()) return; // no such sound: nothing to play
    engine().audio().playOneShot(musicClips[i].audioClip, musicClips[i].volume);
}

void AudiosManager::play(Engine& e, const std::string& soundName) {
    if (AudiosManager* a = shared(e).instance.get()) a->PlayingSound(soundName);
}

} // namespace cr
