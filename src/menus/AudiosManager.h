#pragma once
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/reflect/TypeInfo.h"

namespace cr {

// The scene's sound-effect player: named one-shots, played through the shared instance.
// On its first run it also sizes the main camera from the screen.
class AudiosManager : public Component {
public:
    static constexpr const char* typeName = "AudiosManager";
    static void describe(Describe<AudiosManager>& d);

    struct SoundGroup {
        static constexpr const char* typeName = "AudiosManager.SoundGroup";
        static void describe(Describe<SoundGroup>& d);
        std::string soundName;
        SoundClip audioClip;
        float volume = 0.75f;
    };

    bool iMute = false;
    std::vector<SoundGroup> musicClips;
    // The player that started last; empty before that and once it is gone.
    static Ref<AudiosManager> instance;

    void start() override;
    void PlayingSound(std::string _soundName);

    // Plays through the shared instance; without one, does nothing.
    static void play(const std::string& soundName);

private:
    int32_t FindSound(const std::string& _soundName) const;
};

} // namespace cr
