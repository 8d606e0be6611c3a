#include "menus/Navigation.h"

#include "channel/DelayedInterstitial.h"
#include "game/SavedState.h"
#include "menus/AudiosManager.h"
#include "menus/IAP_Rewarded.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/storage/SettingsStore.h"

namespace cr {

void Navigation::describe(Describe<Navigation>& d) {
    d.field("panelNumber", &Navigation::panelNumber);
    d.field("curNumber", &Navigation::curNumber);
    d.field("slide", &Navigation::slide);
    d.field("profilViewPanel", &Navigation::profilViewPanel);
    d.field("caseViewPanel", &Navigation::caseViewPanel);
    d.field("storeViewPanel", &Navigation::storeViewPanel);
    d.field("inventoryViewPanel", &Navigation::inventoryViewPanel);
    d.field("exitDialogPanel", &Navigation::exitDialogPanel);
    d.field("clearSavesPanel", &Navigation::clearSavesPanel);
    d.field("NoCoinsPanel", &Navigation::NoCoinsPanel);
    d.field("balanceText", &Navigation::balanceText);
    d.field("userAvatar", &Navigation::userAvatar);
    d.field("rankImage", &Navigation::rankImage);
    d.field("rankSprites", &Navigation::rankSprites);
    d.field("currentRank", &Navigation::currentRank);
    d.field("nickName", &Navigation::nickName);
    d.field("steamInfo", &Navigation::steamInfo);
    d.field("itemData", &Navigation::itemData);
    d.field("enterSteamPanel", &Navigation::enterSteamPanel);
    d.field("profileStartsPanel", &Navigation::profileStartsPanel);
    d.field("inputId", &Navigation::inputId);
    d.field("keyPrice", &Navigation::keyPrice);
    d.field("isExit", &Navigation::isExit);
    d.field("yszc", &Navigation::yszc);
    d.field("more", &Navigation::more);

    d.op("MainPanel", &Navigation::MainPanel);
    d.op("StorePanel", &Navigation::StorePanel);
    d.op("InventoryPanel", &Navigation::InventoryPanel);
    d.op("ProfilePanel", &Navigation::ProfilePanel);
    d.op("Quit_Yes", &Navigation::Quit_Yes);
    d.op("Quit_No", &Navigation::Quit_No);
    d.op("ClearSaves", &Navigation::ClearSaves);
    d.op("SetPrice", &Navigation::SetPrice);
    d.op("BuyKeyButton", &Navigation::BuyKeyButton);
}
CASEROLL_COMPONENT(Navigation);

namespace {

constexpr float panelAdDelay = 0.5f;

void setVisible(const Ref<Object>& panel, bool on) {
    if (Object* p = panel.get()) p->setActive(on);
}

} // namespace

void Navigation::start() {
    setVisible(caseViewPanel, true);
    for (const Ref<Object>* p : {&profilViewPanel, &storeViewPanel, &inventoryViewPanel, &exitDialogPanel,
                                 &enterSteamPanel, &profileStartsPanel, &clearSavesPanel})
        setVisible(*p, false);
    isExit = false;
    panelNumber = engine().activeBuildIndex() == 0 ? 1 : 3;
    curNumber = 1;
    if (!engine().settings().hasKey("Balance")) engine().settings().setFloat("Balance", 1.0f);
    showBalance();
}

void Navigation::update() {
    Engine& e = engine();
    bool& checkBalance = IAP_Rewarded::shared(e).checkBalance;
    if (checkBalance) {
        e.log().line("CHECK BALANCE");
        showBalance();
        checkBalance = false;
    }
    if (e.input().backDown && !isExit) {
        AudiosManager::play(e, "ButtonSound");
        panelNumber = 4;
        AudiosManager::play(e, "Info");
        slide = false;
        isExit = true;
    }
    if (panelNumber == curNumber || slide) return;
    switch (panelNumber) {
    case 0:
        panelNumber = curNumber;
        ResetPanel(curNumber);
        break;
    case 1:
    case 2:
    case 3:
    case 5:
        ResetPanel(panelNumber);
        curNumber = panelNumber;
        break;
    case 4:
        ResetPanel(4);
        break;
    default:
        break;
    }
    slide = true;
}

void Navigation::ResetPanel(int32_t panel) {
    if (panel < 1 || panel > 5) return;
    setVisible(caseViewPanel, panel == 1);
    setVisible(profilViewPanel, panel == 5);
    setVisible(storeViewPanel, panel == 2);
    setVisible(inventoryViewPanel, panel == 3);
    setVisible(exitDialogPanel, panel == 4);
    setVisible(clearSavesPanel, false);
}

void Navigation::requestPanel(int32_t number) {
    panelNumber = number;
    slide = false;
}

void Navigation::showBalance() {
    if (balanceText) balanceText->text = moneyText(engine().settings().getFloat("Balance"));
}

void Navigation::MainPanel() {
    delayedInterstitial(engine(), panelAdDelay);
    requestPanel(1);
}

void Navigation::StorePanel() {
    delayedInterstitial(engine(), panelAdDelay);
    requestPanel(2);
}

void Navigation::InventoryPanel() {
    delayedInterstitial(engine(), panelAdDelay);
    requestPanel(3);
}

void Navigation::ProfilePanel() {
    delayedInterstitial(engine(), panelAdDelay);
    requestPanel(5);
    // The profile lookup follows the panel request.
}

void Navigation::Quit_Yes() {
    engine().quit();
    isExit = false;
}

void Navigation::Quit_No() {
    isExit = false;
    requestPanel(0);
}

void Navigation::ClearSaves() {
    engine().settings().deleteAll();
    setVisible(clearSavesPanel, false);
    engine().loadScene(0);
}

void Navigation::SetPrice(float price) { keyPrice = price; }

void Navigation::BuyKeyButton(int32_t idKey) {
    SettingsStore& s = engine().settings();
    float balance = s.getFloat("Balance");
    // Formed and compared in float on purpose: 0.99 buys at 1.00, 0.98 does not.
    float least = keyPrice + -0.01f;
    if (balance >= least) {
        s.setFloat("Balance", balance - keyPrice);
        std::string key = numberedKey("key", idKey);
        addToCounter(s, key, 1);
        showBalance();
        engine().loadScene(0);
    } else {
        setVisible(NoCoinsPanel, true);
        delayedInterstitial(engine(), panelAdDelay);
    }
}

} // namespace cr
