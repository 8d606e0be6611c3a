#pragma once
#include <string>
#include <vector>

#include "platform/core/Engine.h"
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
    // One per run, kept by the engine: the player that started last; empty before that and
    // once it is gone.
    struct Shared {
        Ref<AudiosManager> instance;
    };
    static Shared& shared(Engine& e) { return e.shared<Shared>(); }

    void start() override;
    void PlayingSound(std::string _soundName);

    // Plays through that engine's instance; without one, does nothing.
    static void play(Engine& e, const std::string& soundName);

private:
    int32_t FindSound(const std::string& _soundName) const;
};

} // namespace cr
