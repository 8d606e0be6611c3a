#pragma once
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "channel/ADCallback.h"
#include "channel/Action.h"
#include "platform/core/Engine.h"
#include "platform/host/ChannelHost.h"
#include "platform/reflect/TypeInfo.h"

namespace cr {

// Registering an action that is already waiting in the ad manager's timers.
struct ActionAlreadyPending : OperationFailed {
    using OperationFailed::OperationFailed;
};

// The one bridge between the game and the channel host: reads the ad mode once, paces
// banners, interstitials and native adverts on real time, runs delayed actions, shows the
// splash logo, and hands the host's answers to whoever asked last. Lives on the object
// "ADManager", which the host addresses, and survives scene loads.
class ADManager : public Component {
public:
    static constexpr const char* typeName = "ADManager";
    static void describe(Describe<ADManager>& d);

    enum class gnhw { EN, CN, APP };
    enum class screenO { landscape, portrait };

    struct Pending {
        Action action;
        float remaining;
    };

    std::vector<Pending> times;
    std::string calssl = "com.game.common.MorvaMainActivity";
    bool hasMore = false;
    bool isApplication = false;
    bool hasInsert_Seconds = true;
    int32_t hasInsert_Seconds_time = 30;
    int32_t ggtype = 0;
    int32_t startAdtime = 0;
    gnhw Locale_area = gnhw::EN;
    bool isGuoNei = false;
    Action action;
    Action falsecb;
    float insertTimeCount = 0;
    int32_t insertTimeLimit = 0;
    Ref<Object> logoimg;
    float bannertimejg = 30;
    float bjgcount = 0;
    float insertcount = 0;
    Ref<Object> banerobj;
    float KEMIcount = 0;
    float KEMIloop = 30;
    float adDelay = 0;
    Action evgcsuccb;
    TextAction snircb;
    Ref<ADCallback> adcallback;
    int32_t ADIndex = 0;
    Action exitcb;
    // Kept as the scenes know them; no operation reads these.
    screenO screenOrientation = screenO::landscape;
    bool cleanData = false;
    float inserttime = 60;
    Ref<Object> insertobj;
    Ref<Object> videoobj;
    Ref<Object> entergameCenter;
    Ref<Object> native;
    Ref<Object> nativeImg;
    Ref<Object> fullScreenVideo;
    bool hasShowSplash = false;
    Action acbb;
    float timet = 0;
    int32_t lianxfailedtime = 0;

    // One per run, kept by the engine: the manager that came first, the orientation, and
    // the market of this run when set (the command line's --market), replacing the scene's
    // Locale_area at creation; likewise more games (--more-games) for hasMore.
    struct Shared {
        Ref<ADManager> _instance;
        bool islandscape = true;
        std::optional<gnhw> marketOverride;
        std::optional<bool> moreGamesOverride;
    };
    static Shared& shared(Engine& e) { return e.shared<Shared>(); }

    void awake() override;
    void start() override;
    void update() override;

    int32_t getGGType();                     // throws HostCallFailed
    void setTimeOut(Action acb, float time); // throws ActionAlreadyPending
    void ShowInsertDelay(float time);
    void logo();
    void nativeAutoShow();
    void androidToast(std::string str);
    void reigstExitCb(Action ecb);
    void exitGame();
    void morvaExitGame();

    // Requests. Each makes at most one host call; a refused one only logs.
    void showBanner();
    void showInsert();
    void showInsertCloseSize(int32_t size);
    void showFullScreenVideo();
    void showNative(int32_t x, int32_t y, int32_t size);
    void hideNative();
    void showNativeImage(TextAction rcb);
    void nativeImageBtnClicked();
    void showVideo(ADCallback& adc, int32_t index);
    void showVideo(Action action1, Action falsecb);
    void onEvent(std::string str);
    void yizc();
    void more();
    void showslts(int32_t age, std::string content);
    void enterNaltoGameCenter(Action succcb);

    // The host's answers, delivered by name.
    void onVideoShow();
    void onVideoComplete();
    void onVideoFailed();
    void onVideoClose();
    void onRetrurnBtnStr(std::string str);
    void enterNaltoGameCenterSucccess();

private:
    void callHost(const std::string& method, std::vector<HostArg> args = {});
    bool advertsOn(const char* refusal);
    bool insertIntervalOver();
    void toast(const char* domestic, const char* other);
};

constexpr std::array<std::string_view, 3> gnhwNames{"EN", "CN", "APP"};
inline std::span<const std::string_view> enumNames(ADManager::gnhw) { return gnhwNames; }
constexpr std::array<std::string_view, 2> screenONames{"landscape", "portrait"};
inline std::span<const std::string_view> enumNames(ADManager::screenO) { return screenONames; }

} // namespace cr
