/*
 * Runs the menu scene. Tab buttons leave a panel number in panelNumber and clear slide; update()
 * applies it through ResetPanel and sets slide so that it is applied once. Requests are dropped
 * while an opening or battle is on, except the return from the quit dialog. The balance goes
 * through showBalance, which keeps the last shown value and the change text in engine-wide state,
 * so they outlast the reload after a purchase. The profile tab asks Steam for a player, and
 * steamAnswered checks the answer step by step before it shows the profile and stores the ID.
 */
#include "menus/Navigation.h"

#include <algorithm>
#include <cmath>

#include "channel/DelayedInterstitial.h"
#include "game/BattlePanel.h"
#include "game/CasesSort.h"
#include "game/Journal.h"
#include "game/OpenFive.h"
#include "game/SavedState.h"
#include "localisation/LanguageManager.h"
#include "menus/IAP_Rewarded.h"
#include "menus/SteamSettings.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/input/Input.h"
#include "platform/net/Http.h"
#include "platform/net/Url.h"
#include "platform/scene/SceneManager.h"
#include "platform/storage/SettingsStore.h"
#include "platform/text/JsonNesting.h"
#include "platform/text/Utf8.h"
#include "services/AudiosManager.h"
#include "services/Notice.h"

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
    d.field("balanceChange", &Navigation::balanceChange);
    d.field("tabMarks", &Navigation::tabMarks);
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
    d.field("steamIdCount", &Navigation::steamIdCount);
    d.field("steamStatus", &Navigation::steamStatus);
    d.field("keyPrice", &Navigation::keyPrice);
    d.field("isExit", &Navigation::isExit);
    d.field("yszc", &Navigation::yszc);
    d.field("more", &Navigation::more);

    d.op("MainPanel", &Navigation::MainPanel);
    d.op("StorePanel", &Navigation::StorePanel);
    d.op("InventoryPanel", &Navigation::InventoryPanel);
    d.op("ProfilePanel", &Navigation::ProfilePanel);
    d.op("SetSteamId", &Navigation::SetSteamId);
    d.op("LogOut", &Navigation::LogOut);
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

// Searched afresh at each call and null in a scene without a "Canvas" or without the component on
// it, so callers check the result.
CasesSort* caseScreen(Engine& e) {
    Object* canvas = e.findByName("Canvas");
    return canvas ? canvas->getComponent<CasesSort>() : nullptr;
}

// From OPEN until KEEP or LEAVE the opening panel stands where the case panel was, and both
// end it with a reload: no panel may come over it, nor the case list back under it. So with
// five openings at once, until their drops are kept or sold, and with a battle, from its
// setup to its result.
bool openingOn(Engine& e) {
    // Each of the three is optional in the scene, and one that is absent counts as not open.
    CasesSort* cases = caseScreen(e);
    if (cases && cases->caseOpen) return true;
    const OpenFive* five = e.findComponent<OpenFive>();
    const BattlePanel* battle = e.findComponent<BattlePanel>();
    return (five && five->open()) || (battle && battle->open());
}

// How long a balance change stays beside the balance, in unscaled seconds.
constexpr double changeSeconds = 1.6;

constexpr int32_t rollsPerRank = 50;
constexpr int avatarSide = 140;
constexpr size_t steamIdLength = 17;
// A newer lookup supersedes an older one still under way, so the latest request wins.
const char* const profileFetch = "steam-profile";
// A name apart from the profile's, so that an avatar fetch doesn't supersede a profile lookup.
const char* const avatarFetch = "steam-avatar";

} // namespace

void Navigation::start() {
    setVisible(caseViewPanel, true);
    for (const Ref<Object>* p : {&profilViewPanel, &storeViewPanel, &inventoryViewPanel, &exitDialogPanel,
                                 &enterSteamPanel, &profileStartsPanel, &clearSavesPanel})
        setVisible(*p, false);
    isExit = false;
    // In scene 0 the request equals curNumber, so update() has nothing to apply. In another scene
    // the request is 3 while curNumber is 1, and the first update() opens the inventory.
    panelNumber = SceneManager::of(engine()).activeBuildIndex() == 0 ? 1 : 3;
    curNumber = 1;
    // The starting balance is written only when none is stored, so a player who has spent down to
    // 0 isn't given it again.
    if (!engine().settings().hasKey("Balance")) engine().settings().setFloat("Balance", 1.0f);
    showBalance();
    showChange();
    markTab(panelNumber);
}

void Navigation::update() {
    Engine& e = engine();
    // A reference into the shared state: clearing it below clears the flag that addReward raised,
    // so one reward refreshes the label once.
    bool& checkBalance = IAP_Rewarded::shared(e).checkBalance;
    if (checkBalance) {
        e.log().line("CHECK BALANCE");
        showBalance();
        checkBalance = false;
    }
    showChange();
    if (Text* count = steamIdCount.get(); count && inputId && count->object().activeInHierarchy())
        count->text = std::to_string(inputId->text.size()) + " / " + std::to_string(inputId->characterLimit);
    // isExit keeps the key from asking for the dialog again while it is up. This path writes the
    // request itself and doesn't go through requestPanel, so the quit dialog opens even during an
    // opening.
    if (e.input().backDown && !isExit) {
        AudiosManager::play(e, "ButtonSound");
        panelNumber = 4;
        AudiosManager::play(e, "Info");
        // Lets the check below pass in this same frame.
        slide = false;
        isExit = true;
    }
    // Nothing to do when the wanted panel is already current or the request has been applied. The
    // second test matters for the quit dialog: it leaves curNumber alone, so 4 stays unequal to it
    // and would be applied again every frame.
    if (panelNumber == curNumber || slide) return;
    switch (panelNumber) {
    // Back from the quit dialog: with the store open, curNumber is still 2, so request 0 becomes 2
    // and the store shows again.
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
        // A panel button pressed under the quit dialog hides it: it is closed as STAY closes
        // it, or the back key would stay dead until the next scene load.
        isExit = false;
        break;
    // curNumber isn't changed here, as it is the panel that STAY returns to.
    case 4: ResetPanel(4); break;
    default: break;
    }
    slide = true;
}

void Navigation::ResetPanel(int32_t panel) {
    if (panel < 1 || panel > 5) return;
    // During an opening the case panel stays hidden even when panel 1 is asked for, as happens
    // when STAY returns to it.
    setVisible(caseViewPanel, panel == 1 && !openingOn(engine()));
    setVisible(profilViewPanel, panel == 5);
    setVisible(storeViewPanel, panel == 2);
    setVisible(inventoryViewPanel, panel == 3);
    setVisible(exitDialogPanel, panel == 4);
    setVisible(clearSavesPanel, false);
    // A panel of its own replaces the case screen's key message; the quit dialog only covers it.
    if (CasesSort* cases = caseScreen(engine()); cases && panel != 4) setVisible(cases->KeyMessagePanel, false);
    markTab(panel);
}

void Navigation::markTab(int32_t panel) {
    // Panel numbers 1, 2, 3 and 5 are the four tabs; the quit dialog (4) keeps the mark.
    int32_t tab = panel == 5 ? 3 : panel == 4 ? -1 : panel - 1;
    // Request 0 gives -1 as well and leaves the marks alone. For the tabs, 1, 2 and 3 become 0, 1
    // and 2, and the profile's 5 becomes 3, so tabMarks must be in the order cases, store,
    // inventory, profile.
    if (tab < 0 || tab > 3) return;
    for (size_t i = 0; i < tabMarks.size(); ++i) setVisible(tabMarks[i], static_cast<int32_t>(i) == tab);
}

void Navigation::requestPanel(int32_t number) {
    // The quit dialog's STAY (request 0) still returns to the opening.
    if (number != 0 && openingOn(engine())) return;
    // Overwrites a request not yet applied, so the last button pressed before update() wins.
    panelNumber = number;
    slide = false;
}

// Call it after each change of the stored balance: it compares with the value shown last, and
// going from 10 to 7.5 leaves "-" and the text for 2.5 on show.
void Navigation::showBalance() {
    Engine& e = engine();
    Shared& run = shared(e);
    float balance = storedBalance(e.settings());
    if (balanceText) balanceText->text = shortMoneyText(balance);
    // The first showing of a run has nothing to compare with, so it reports no change.
    float change = run.shownBalance ? balance - *run.shownBalance : 0;
    // Compares the amounts as texts, so a difference too small to be seen, such as a float
    // rounding rest, doesn't raise a change of zero.
    if (moneyText(std::fabs(change)) != moneyText(0)) {
        run.changeGain = change > 0;
        run.changeText = (run.changeGain ? "+" : "-") + shortMoneyText(std::fabs(change));
        run.changeUntil = e.time().unscaledTime + changeSeconds;
    }
    run.shownBalance = balance;
}

// Runs each frame, since only the clock ends the display: the text stays stored, and passing
// changeUntil hides it. The label is set again from the shared state, so after a reload a new
// scene's label carries on for the time left.
void Navigation::showChange() {
    if (!balanceChange) return;
    const Shared& run = shared(engine());
    bool on = !run.changeText.empty() && engine().time().unscaledTime < run.changeUntil;
    if (on) {
        balanceChange->text = run.changeText;
        balanceChange->color = run.changeGain ? Color{0.49f, 0.88f, 0.51f, 1} : Color{1, 0.47f, 0.42f, 1};
    }
    balanceChange->object().setActive(on);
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
    SettingsStore& s = engine().settings();
    // Only an ID that a lookup has confirmed is stored, so without one the panel opens with no
    // request and waits for the player to enter an ID.
    if (s.hasKey("SteamID")) RequestSteam(s.getString("SteamID"));
    else
        AudiosManager::play(engine(), "Info");
    int32_t rolls = s.getInt("CasesAll");
    // The last threshold reached wins: 120 rolls pass 0, 50 and 100 but not 150, so the rank is 2.
    // The count of sprites caps the rank. Its picture is set later, in steamAnswered.
    for (int32_t i = 0; i < static_cast<int32_t>(rankSprites.size()); ++i)
        if (rolls >= rollsPerRank * i) currentRank = i;
}

void Navigation::SetSteamId() {
    if (inputId) RequestSteam(inputId->text);
}

// Forgets the stored ID, so opening the profile no longer starts a lookup. steamAnswered also
// calls it for an ID that turns out to be unusable.
void Navigation::LogOut() {
    engine().settings().deleteKey("SteamID");
    setVisible(profileStartsPanel, false);
    AudiosManager::play(engine(), "Info");
}

// An empty line hides the label, which is how a good answer clears an earlier message.
void Navigation::showSteamStatus(const std::string& line) {
    if (!steamStatus) return;
    steamStatus->text = line;
    steamStatus->object().setActive(!line.empty());
}

void Navigation::RequestSteam(const std::string& steamId) {
    Engine& e = engine();
    SteamSettings& steam = SteamSettings::shared(e);
    // The request needs a key from one side: the server adds its own, or a usable one is set here.
    // With neither, no request is sent.
    if (!steam.keyAtServer && !steam.keyUsable()) {
        // The log is warned once, as the flag sits in the shared settings; the player sees the
        // message at every try.
        if (!steam.keyMissingLogged) e.log().warn(std::string("Steam profile: ") + SteamSettings::howToSetKey);
        steam.keyMissingLogged = true;
        showSteamStatus(LanguageManager::getLanguageText(e, SteamSettings::howToSetKey));
        AudiosManager::play(e, "Info");
        return;
    }
    QueryParams query = {{"steamids", steamId}};
    // The key goes into the address only when the server doesn't add it.
    if (!steam.keyAtServer) query.insert(query.begin(), {"key", steam.steamApiKey});
    steamInfo = urlWithQuery(steam.steamApiBase + "/ISteamUser/GetPlayerSummaries/v0002/", query);
    // The address may hold the key, so the log gets the masked form.
    e.log().line("Steam profile: " + maskedUrl(steamInfo));
    // The callback keeps its own copy of the ID: the parameter may refer to the input field's
    // text, which can change before the answer comes, or to a temporary that is gone by then.
    e.http().fetch(
        *this, steamInfo, FetchLimits::text(), [this, steamId](const FetchResult& r) { steamAnswered(steamId, r); },
        profileFetch);
}

void Navigation::steamAnswered(const std::string& steamId, const FetchResult& result) {
    if (!result.ok()) {
        // Offline or refused says nothing about the ID: the player stays logged in.
        Engine& e = engine();
        // A 503 is read as a missing server key only when the key is kept there. Otherwise a
        // status from 300 up is shown with its number, and a lower one is told as Steam being
        // unreachable.
        if (SteamSettings::shared(e).keyAtServer && result.status == 503)
            showSteamStatus(LanguageManager::getLanguageText(e, SteamSettings::serverNeedsKey));
        else
            showSteamStatus(result.status >= 300
                                ? LanguageManager::getLanguageText(e, "Steam refused the request (HTTP {0})",
                                                                   std::to_string(result.status))
                                : LanguageManager::getLanguageText(e, "Steam is not reachable"));
        AudiosManager::play(e, "Info");
        return;
    }
    showSteamStatus("");
    // An ID of another length is refused even when the request itself succeeded, and the login is
    // dropped.
    if (steamId.size() != steamIdLength) {
        LogOut();
        return;
    }
    std::string refusal;
    Json answer = parseSteamAnswer(result.body, refusal);
    // A refusal is only logged here; the value that comes with it is no object, so the shape check
    // below ends the method.
    if (!refusal.empty()) engine().log().warn("Steam profile: the answer is refused: " + refusal);
    if (!(answer.is_object() && answer.contains("response") && answer["response"].is_object() &&
          answer["response"].contains("players") && answer["response"]["players"].is_array()))
        return; // not the answer's shape: nothing shown, stored or deleted
    // Replaced only once the shape is known, so itemData keeps the last well-formed answer. The
    // references below point into it, so it must not be assigned again while they are in use.
    itemData = std::move(answer);
    const Json& players = itemData["response"]["players"];
    // A well-formed answer without a player means that Steam knows no such ID, so the login is
    // dropped.
    if (players.empty()) {
        LogOut();
        return;
    }
    const Json& player = players[0];
    if (!player.is_object() || !player.contains("personaname") || !player["personaname"].is_string()) return;
    // The name is Steam's, so it is shown as written, whatever tags it holds; Steam allows 32
    // characters, and anything longer is cut with an ellipsis.
    if (nickName)
        nickName->setRuns({{"Hello,", 65},
                           {" "},
                           {cutText(player["personaname"].get<std::string>(), 32), {}, colorByName("red")},
                           {" \n"},
                           {"ID:", 65},
                           {steamId, 65, colorByName("yellow")}});
    if (!player.contains("avatarfull") || !player["avatarfull"].is_string()) return;
    // The picture arrives on its own later; the panel below doesn't wait for it.
    LoadPictureEnumerator(player["avatarfull"].get<std::string>(),
                          [this](const std::optional<MemoryPicture>& picture) { showAvatar(picture); });
    // currentRank is a public, registered field, so it is clamped before it serves as an index;
    // the check for an empty list keeps the upper bound from being -1.
    if (rankImage && !rankSprites.empty())
        rankImage->sprite = rankSprites[static_cast<size_t>(
            std::clamp<int32_t>(currentRank, 0, static_cast<int32_t>(rankSprites.size()) - 1))];
    setVisible(profileStartsPanel, true);
    // Stored last, after the checks on name and avatar address, so the next visit to the profile
    // repeats a lookup that has worked.
    engine().settings().setString("SteamID", steamId);
}

Json Navigation::parseSteamAnswer(std::string_view body, std::string& refusal) {
    // Counted on the text before parsing, so that the place can be named.
    if (auto at = jsonNestedBeyond(body, steamAnswerNesting)) {
        // Returning before the parse keeps deep nesting away from the parser and from whatever
        // later walks the tree.
        refusal = "nested deeper than " + std::to_string(steamAnswerNesting) + " arrays and objects at byte " +
                  std::to_string(*at);
        return Json();
    }
    // With exceptions off, bad text gives a discarded value instead of a throw. Callers can tell
    // it by the filled refusal, or by its not being an object.
    Json answer = Json::parse(body, nullptr, false);
    if (answer.is_discarded()) refusal = "not JSON";
    return answer;
}

void Navigation::LoadPictureEnumerator(const std::string& url, LoadPictureCallback callback) {
    // The client fetches http and https only; any other address ends as a failed fetch.
    engine().http().fetchPicture(
        *this, url, [callback](const FetchResult& r) { callback(r.picture); }, avatarFetch);
}

void Navigation::showAvatar(const std::optional<MemoryPicture>& pictureTexture) {
    // No picture leaves the avatar as it was; a picture smaller than the region shows whole.
    if (!pictureTexture || !userAvatar) return;
    // A 184 by 184 picture is cut to 140 by 140, while one of 64 by 64 keeps its size, so the
    // region never reaches past the picture's edge.
    PixelRect corner{0, 0, std::min(avatarSide, pictureTexture->width()),
                     std::min(avatarSide, pictureTexture->height())};
    userAvatar->sprite = pictureTexture->cut(corner, Vec2{0, 0});
}

void Navigation::Quit_Yes() {
    engine().quit();
    // Should the run go on after quit(), the back key works again.
    isExit = false;
}

void Navigation::Quit_No() {
    // Frees the back key; request 0 then brings back the panel that was open before.
    isExit = false;
    requestPanel(0);
}

void Navigation::ClearSaves() {
    // Wipes every stored setting, the balance and the Steam ID among them. The reload below runs
    // start(), which writes the starting balance of 1 again. The balance shown last is not a
    // setting and survives, so a player who had 12 sees a loss of 11.
    engine().settings().deleteAll();
    setVisible(clearSavesPanel, false);
    SceneManager::of(engine()).loadScene(0);
}

// Must run before BuyKeyButton, which charges whatever price was set last.
void Navigation::SetPrice(float price) { keyPrice = price; }

void Navigation::BuyKeyButton(int32_t idKey) {
    SettingsStore& s = engine().settings();
    float balance = storedBalance(s);
    // Formed and compared in float on purpose: 0.99 buys at 1.00, 0.98 does not.
    float least = keyPrice + -0.01f;
    if (balance >= least) {
        // The charge, the journal entry and the key belong together and all come before the
        // reload. The journal gets the price as a positive amount, the balance as a negative one.
        addToBalance(s, -keyPrice);
        JournalTable::of(s).keyBought(keyPrice);
        addKeys(s, idKey, 1);
        // Called before the reload so that the change is stored in the shared state; the new scene
        // then finds its balance already shown and just finishes the display.
        showBalance();
        // The range check guards only the name lookup for the notice; the key has been added by
        // now.
        if (CasesSort* cases = caseScreen(engine());
            cases && idKey >= 0 && idKey < static_cast<int32_t>(cases->casesList.size()))
            Notice::post(engine(),
                         LanguageManager::getLanguageText(engine(), "Key added: {0} case",
                                                          cases->casesList[static_cast<size_t>(idKey)].caseName));
        SceneManager::of(engine()).loadScene(0);
    } else {
        // Too little money changes nothing stored: the player gets the message panel, and an ad is
        // asked for as on a change of tabs.
        setVisible(NoCoinsPanel, true);
        delayedInterstitial(engine(), panelAdDelay);
    }
}

} // namespace cr
