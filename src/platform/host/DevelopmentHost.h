#pragma once
// The channel host of the desktop build: a layer drawn above the scene that stands in for
// the phone's adverts, toasts, pages and game centre, and answers through the same
// callbacks a phone's host sends.
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/host/ChannelHost.h"

namespace cr {

enum class VideoOutcome { Complete, Close, Fail };
// "complete", "close" or "fail".
std::optional<VideoOutcome> videoOutcomeFromName(std::string_view name);

struct DevelopmentHostConfig {
    int32_t adMode = 2;       // the answer to "getGGtype"
    int32_t languageType = 1; // the answer to "getLanguageType"
    VideoOutcome video = VideoOutcome::Complete;
    // Interstitials as the full-screen placeholder with its Close button (for working on the
    // advert flow) instead of a small card at the top that closes by itself.
    bool fullScreenInterstitials = false;
    // Banner and interstitial placeholders drawn. Off, the calls are taken, logged and
    // answered alike, and nothing covers the game: a desktop player has no advert network.
    bool drawAdverts = true;
    // Puts the host's own texts (a pattern's "{0}" filled after) in the game's language; none
    // leaves them as written.
    std::function<std::string(const std::string&)> translate;
    std::string hostClass = "com.game.common.MorvaMainActivity"; // the only class it takes calls on
};

class DevelopmentLayer;
class PictureServer;

class DevelopmentHost final : public ChannelHost {
public:
    // Builds its layer in `engine`: a root object "DevelopmentHost" that survives scene
    // loads, with a Canvas above every other one. The engine draws and updates it like any
    // root; nothing else needs to drive it. Install it with engine.install().
    explicit DevelopmentHost(Engine& engine, DevelopmentHostConfig config = {});
    ~DevelopmentHost() override;
    DevelopmentHost(const DevelopmentHost&) = delete;
    DevelopmentHost& operator=(const DevelopmentHost&) = delete;

    // Read at each call, so it may change while the game runs.
    DevelopmentHostConfig config;

    void callStatic(const std::string& className, const std::string& method, const std::vector<HostArg>& args) override;
    int32_t queryActivity(const std::string& method) override;
    void holdCover(bool held) override;

    // The layer's root; its children "Banner", "Interstitial" (full screen), "AdCard" (the
    // small interstitial), "Video", "Page", "GameCentre", "Notice" and "Toast" show while
    // their placeholder is up.
    Object* layer() const;

    static constexpr int32_t sortOrder = 30000;
    static constexpr float videoSeconds = 5;
    // Rewarded videos come as an advert network fills them: one ready at a time, the next
    // videoFillSeconds of the engine's clock after one is shown. The moment it comes is stored
    // under videoReadyKey (the clock's text), so a restart brings none early.
    static constexpr int32_t videoFillSeconds = 20 * 60;
    static constexpr const char* videoReadyKey = "VideoReadyAt";
    // Seconds until the next video is ready, 0 while one is (the answer to videoWaitQuery). A
    // clock set back waits no longer than one fill.
    int32_t videoWait() const;
    static constexpr float toastSeconds = 2;
    static constexpr float adCardSeconds = 3;

    // A native advert is described this long after it is asked for, as an advert network
    // takes a moment to answer a phone.
    static constexpr float nativeAnswerSeconds = 0.5f;
    // The button text of the native advert this host describes.
    static constexpr const char* nativeButtonText = "Play free";

private:
    DevelopmentLayer& ensureLayer();
    // The native advert drawn by the game: a full description whose pictures this host
    // serves itself, and what a phone shows when the player opens it.
    void describeNativeAdvert();
    void openNativeAdvert();
    Ref<DevelopmentLayer> view;
    std::unique_ptr<PictureServer> pictures; // started by the first native advert request
};

} // namespace cr
