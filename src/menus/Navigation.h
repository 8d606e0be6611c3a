#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/net/Http.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/InputField.h"

namespace cr {

// The menu controller of the main scene: keeps one main panel (or the quit dialog) on
// screen, shows the balance, sells keys and wipes the saves. A button writes a panel number
// into a one-slot request; the next frame applies it.
class Navigation : public Component {
public:
    static constexpr const char* typeName = "Navigation";
    static void describe(Describe<Navigation>& d);

    // Request numbers: 0 back to `curNumber`, 1 cases, 2 store, 3 inventory, 4 quit dialog,
    // 5 profile.
    int32_t panelNumber = 0;
    int32_t curNumber = 0;
    bool slide = false;
    Ref<Object> profilViewPanel;
    Ref<Object> caseViewPanel;
    Ref<Object> storeViewPanel;
    Ref<Object> inventoryViewPanel;
    Ref<Object> exitDialogPanel;
    Ref<Object> clearSavesPanel;
    Ref<Object> NoCoinsPanel;
    Ref<Text> balanceText;
    Ref<Text> balanceChange;           // the last change's amount, beside the balance for a moment
    std::vector<Ref<Object>> tabMarks; // the active-tab look of the cases, store, inventory and profile tabs

    // One per run, kept by the engine: the balance last shown, in this scene or the one before
    // the reload, and the change on show with when it goes; a purchase's change outlives the
    // reload that follows it.
    struct Shared {
        std::optional<float> shownBalance;
        std::string changeText;
        bool changeGain = false;
        double changeUntil = 0;
    };
    static Shared& shared(Engine& e) { return e.shared<Shared>(); }
    Ref<Image> userAvatar;
    Ref<Image> rankImage;
    std::vector<Sprite> rankSprites;
    int32_t currentRank = 0;
    Ref<Text> nickName;
    std::string steamInfo;
    Json itemData;
    Ref<Object> enterSteamPanel;
    Ref<Object> profileStartsPanel;
    Ref<InputField> inputId;
    Ref<Text> steamIdCount; // the digits typed and the field's limit, so that none is cut unseen
    Ref<Text> steamStatus;  // one line on the profile panel: no key set, or Steam not reachable
    float keyPrice = 0;
    bool isExit = false;
    Ref<Object> yszc;
    Ref<Object> more;

    void start() override;
    void update() override;

    void MainPanel();
    void StorePanel();
    void InventoryPanel();
    void ProfilePanel();
    void SetSteamId();
    void LogOut();
    void RequestSteam(const std::string& steamId);
    // Arrays and objects inside one another in a Steam answer; its own shape needs 4. Every
    // reader of a parsed tree (a copy of this component among them) recurses.
    static constexpr int steamAnswerNesting = 32;
    // The answer as JSON, or why it is not: not JSON, or nested deeper than steamAnswerNesting
    // (the byte where it goes past).
    static Json parseSteamAnswer(std::string_view body, std::string& refusal);
    // Called with the picture a fetch yielded; none when the fetch failed.
    using LoadPictureCallback = std::function<void(const std::optional<MemoryPicture>& pictureTexture)>;
    void LoadPictureEnumerator(const std::string& url, LoadPictureCallback callback);
    void Quit_Yes();
    void Quit_No();
    void ClearSaves();
    void SetPrice(float price);
    void BuyKeyButton(int32_t idKey);

    // Leaves only the panel of that number (1 to 5) visible; other numbers change nothing.
    void ResetPanel(int32_t panel);

private:
    void requestPanel(int32_t number);
    void showBalance();
    void markTab(int32_t panel);
    void showChange();
    void steamAnswered(const std::string& steamId, const FetchResult& result);
    void showAvatar(const std::optional<MemoryPicture>& pictureTexture);
    void showSteamStatus(const std::string& line);
};

} // namespace cr
