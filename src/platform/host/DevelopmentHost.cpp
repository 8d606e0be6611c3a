/*
 * Plays the channel host's part with placeholders drawn by the engine itself. callStatic checks
 * class, method and argument kinds against one table, refreshes the translation and runs the
 * entry, often to show something on a single DevelopmentLayer. The layer times videos, toasts and
 * the advert card in its update and posts answers such as onVideoComplete back to the game. The
 * moment the next video is ready is kept in the engine's settings, written when a video starts and
 * read by videoWait.
 */
#include "platform/host/DevelopmentHost.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <utility>

#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/host/PictureServer.h"
#include "platform/storage/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Panel.h"

namespace cr {

// Names match exactly and in lower case; "Complete" or an empty name gives nullopt, which leaves
// the caller to decide what an unknown name means.
std::optional<VideoOutcome> videoOutcomeFromName(std::string_view name) {
    if (name == "complete") return VideoOutcome::Complete;
    if (name == "close") return VideoOutcome::Close;
    if (name == "fail") return VideoOutcome::Fail;
    return std::nullopt;
}

namespace {

// The alpha below 1 leaves the game faintly visible around a modal's card.
const Color backdrop{0.04f, 0.05f, 0.08f, 0.92f};
const Color card{0.106f, 0.129f, 0.188f, 1};
const Color amber{0.94f, 0.71f, 0.16f, 1};
const Color white{1, 1, 1, 1};
const Color muted{0.72f, 0.76f, 0.84f, 1};
const Color accent{0.18f, 0.44f, 0.87f, 1};
const Color danger{0.66f, 0.27f, 0.25f, 1};
const Color neutral{0.23f, 0.26f, 0.34f, 1};

// In canvas units (1080 x 1920): the height of the banner strip at the bottom edge.
constexpr float bannerHeight = 100;
// Dark enough that a toast stays legible over the brightest button.
constexpr float toastShade = 0.9f;

// Where a rectangle sits in its parent. With both anchors at one point, size is the size itself;
// with anchors apart it is added to the span between them, so {-440, -40} on full-stretch anchors
// means 440 narrower and 40 lower than the parent. Positive y points up.
struct Place {
    Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f};
    Vec2 size{100, 100};
    Vec2 pos{0, 0};
    Vec2 pivot{0.5f, 0.5f};
};
// Anchors at opposite corners and no size difference: fills the parent whatever its size, so it
// also serves for a label inside a button.
const Place fullScreen{{0, 0}, {1, 1}, {0, 0}};

Object* add(Object* parent, const char* name, const Place& at) {
    Object* o = parent->engine().createObject(name, parent);
    o->rect.anchorMin = at.anchorMin;
    o->rect.anchorMax = at.anchorMax;
    o->rect.sizeDelta = at.size;
    o->rect.position = at.pos;
    o->rect.pivot = at.pivot;
    return o;
}

// With takesPointer false the image is only decoration and presses go to what lies below. The
// image is returned so that a caller can keep it and change it later, as the progress bar and the
// toast do.
Image* paint(Object* o, Color c, float radius, bool takesPointer) {
    auto* img = o->addComponent<Image>();
    img->color = c;
    img->cornerRadius = radius;
    img->raycastTarget = takesPointer;
    return img;
}

Text* label(Object* parent, const char* name, const std::string& text, int32_t size, Color c, const Place& at,
            bool bold = false) {
    auto* t = add(parent, name, at)->addComponent<Text>();
    t->text = text;
    t->fontSize = size;
    t->color = c;
    t->bold = bold;
    t->bestFit = true;
    return t;
}

Place centre(Vec2 size, Vec2 pos = {0, 0}) { return {{0.5f, 0.5f}, {0.5f, 0.5f}, size, pos}; }
// Anchored to the top of a card, `fromTop` units down to its centre.
Place top(float fromTop, Vec2 size) { return {{0.5f, 1}, {0.5f, 1}, size, {0, -fromTop}}; }
// fromBottom is measured to the centre: a button 120 high placed at 140 spans 80 to 200 units
// above the card's lower edge.
Place bottom(float fromBottom, Vec2 size, float x = 0) { return {{0.5f, 0}, {0.5f, 0}, size, {x, fromBottom}}; }

// Posts a callback with an empty text, for the answers whose method name says it all.
void answer(Engine& e, const char* method) { e.postMessage(ChannelHost::receiver, method, ""); }

// A full-screen placeholder closes on the back key as its own close button closes it, and the
// key goes no further: nothing it covers (the quit dialog least of all) opens unseen.
void takesBackKey(Object* o) { o->addComponent<Panel>()->closesOnBack = true; }

} // namespace

// The placeholders themselves. Timers run on real time, like the phone's own.
class DevelopmentLayer : public Component {
public:
    static constexpr const char* typeName = "DevelopmentLayer";
    // afterNetworkWait schedules runLater by this name, so the string here and the one in its
    // invoke call must stay the same.
    static void describe(Describe<DevelopmentLayer>& d) { d.op("runLater", &DevelopmentLayer::runLater); }

    void build();
    void update() override;
    // The host's texts in the game's language, which is known once the scene has started:
    // every call shows them anew.
    void relabel(const std::function<std::string(const std::string&)>& translate);
    // One text in the game's language, with `arg` in place of a "{0}".
    std::string tr(const std::string& text, const std::string& arg = "") const;

    void showBanner() { banner->setActive(true); }
    void showInterstitial(const std::string& kind, bool fullScreen);
    void playVideo(VideoOutcome outcome);
    void hold(bool on);
    void toast(const std::string& text);
    void showGameCentre() { gameCentre->setActive(true); }
    void showPage(const std::string& title, const std::string& body);
    void showMoreGames();
    void showPrivacyPolicy();
    void showNotice(int32_t age, const std::string& content);
    // Runs `what` in the frame loop after the wait of an advert network's answer
    // (DevelopmentHost::nativeAnswerSeconds of real time).
    void afterNetworkWait(std::function<void()> what);

private:
    void runLater();
    Object* modal(const char* name, Vec2 cardSize, const std::string& tag, Ref<Text>& title);
    Button* button(Object* parent, const char* name, const std::string& text, Color c, const Place& at,
                   std::function<void()> onClick);
    void endVideo(const char* callback);
    void nextToast();

    Ref<Object> banner;
    // The two forms of an interstitial: this modal one, which stays until closed, and the adCard
    // below, which leaves by its own timer. showInterstitial picks one by its fullScreen flag.
    Ref<Object> interstitial;
    Ref<Text> interstitialKind;
    Ref<Object> adCard;
    Ref<Text> adCardKind;
    Ref<Object> video;
    Ref<Text> countdown;
    Ref<Image> progress;
    Ref<Object> page;
    Ref<Text> pageTitle;
    Ref<Text> pageBody;
    Ref<Object> games; // the more-games list, made when first shown
    Ref<Object> gameCentre;
    Ref<Object> notice;
    Ref<Text> noticeTitle;
    Ref<Text> noticeBody;
    Ref<Object> toastBox;
    Ref<Image> toastBack;
    Ref<Text> toastText;

    float adCardAge = 0;
    // What fell due while the game held the cover, shown on the release.
    bool held = false;
    // The kind text, already translated, and whether it is full-screen. There is one slot, so a
    // later interstitial replaces one still waiting.
    std::optional<std::pair<std::string, bool>> heldInterstitial;
    std::optional<VideoOutcome> heldVideo;
    // Says that an ending is still owed to the game. It can be true for a moment while the video
    // object is already hidden, which is how update notices the back key.
    bool videoPlaying = false;
    float videoElapsed = 0;
    // In seconds of videoElapsed; empty when the video is to run to its end.
    std::optional<float> closeAt; // the "close" outcome gives up half way
    // The front one is on screen and stays in the queue until its time is up.
    std::deque<std::string> toasts;
    float toastAge = 0;
    std::deque<std::function<void()>> pending; // in the order they fall due
    // Every fixed label with its text as written, and the translation in use.
    std::vector<std::pair<Ref<Text>, std::string>> written;
    // Returns the text unchanged until relabel is given a real translation.
    std::function<std::string(const std::string&)> say = [](const std::string& t) { return t; };
    void remember(Object& from);
};

// Walks the tree and notes each label's text as it stands, so it must run before those labels are
// first translated. Empty labels are left out: they are filled call by call, and relabel must not
// overwrite them.
void DevelopmentLayer::remember(Object& from) {
    if (auto* t = from.getComponent<Text>(); t && !t->text.empty()) written.emplace_back(t, t->text);
    for (auto& k : from.children()) remember(*k);
}

// Translates from the remembered source text, not from what is shown, so it can run on every call
// and follow a change of language. An empty function keeps the translation in use, and labels that
// no longer exist are skipped.
void DevelopmentLayer::relabel(const std::function<std::string(const std::string&)>& translate) {
    if (!translate) return;
    say = translate;
    for (auto& [label, text] : written)
        if (Text* t = label.get()) t->text = say(text);
}

// Translates first and fills in afterwards, so a translation may put the "{0}" wherever its
// grammar wants it: "Reward in {0} s" with "5" gives "Reward in 5 s". Only the first "{0}" is
// replaced, and without one arg is dropped.
std::string DevelopmentLayer::tr(const std::string& text, const std::string& arg) const {
    std::string out = say(text);
    if (size_t at = out.find("{0}"); at != std::string::npos) out.replace(at, 3, arg);
    return out;
}

Button* DevelopmentLayer::button(Object* parent, const char* name, const std::string& text, Color c, const Place& at,
                                 std::function<void()> onClick) {
    Object* o = add(parent, name, at);
    paint(o, c, 24, true);
    auto* b = o->addComponent<Button>();
    b->addListener(*this, std::move(onClick));
    label(o, "Label", text, 40, white, fullScreen, true);
    return b;
}

// Builds a hidden-game backdrop with a card holding a tag and an empty title. The title comes back
// through the reference for the caller to fill, now or on each call.
Object* DevelopmentLayer::modal(const char* name, Vec2 cardSize, const std::string& tag, Ref<Text>& title) {
    Object* o = add(&object(), name, fullScreen);
    paint(o, backdrop, 0, true); // swallows the pointer: nothing below takes a press
    takesBackKey(o);
    // build finds the card again by this name to add the body and buttons.
    Object* c = add(o, "Card", centre(cardSize));
    paint(c, card, 28, true);
    label(c, "Tag", tag, 32, amber, top(80, {cardSize.x - 80, 56}), true);
    title = label(c, "Title", "", 60, white, top(170, {cardSize.x - 80, 96}), true);
    return o;
}

// Creates the whole set of placeholders once; later calls only change texts and switch objects on
// and off. The more-games list is the exception and waits for its first use.
void DevelopmentLayer::build() {
    Object& root = object();

    // A thin strip, so that the game gives up little room when it leaves the bottom edge to
    // the banner; presses pass through to whatever lies below.
    banner = add(&root, "Banner", {{0, 0}, {1, 0}, {0, bannerHeight}, {0, 0}, {0.5f, 0}});
    paint(banner.get(), {0.08f, 0.10f, 0.15f, 1}, 0, false);
    paint(add(banner.get(), "Edge", {{0, 1}, {1, 1}, {0, 4}, {0, 0}, {0.5f, 1}}), amber, 0, false);
    label(banner.get(), "Label", "Advert placeholder: banner", 34, muted, {{0, 0}, {1, 1}, {-80, -36}, {0, -2}});

    interstitial = modal("Interstitial", {880, 1100}, "ADVERT PLACEHOLDER", interstitialKind);
    Object* ic = interstitial->find("Card");
    label(ic, "Body", "The channel host shows a full-screen advert here.", 38, muted, centre({760, 300}, {0, 40}));
    button(ic, "Close", "Close", accent, bottom(140, {420, 120}), [this] { interstitial->setActive(false); });

    // The everyday interstitial: a card at the top that takes no presses and goes by itself.
    // It sits over the game's title, leaving the balance beside it in view.
    adCard = add(&root, "AdCard", {{0.5f, 1}, {0.5f, 1}, {540, 124}, {-245, -75}});
    paint(adCard.get(), card, 28, false);
    paint(add(adCard.get(), "Edge", {{0, 0}, {0, 1}, {12, 0}, {0, 0}, {0, 0.5f}}), amber, 6, false);
    label(adCard.get(), "Tag", "ADVERT PLACEHOLDER", 26, amber, {{0, 0.5f}, {1, 1}, {-70, -10}, {6, -2}}, true);
    adCardKind = label(adCard.get(), "Kind", "", 36, white, {{0, 0}, {1, 0.5f}, {-70, -10}, {6, 4}}, true);

    // A local is enough because this title never changes. It is set before remember runs below, so
    // it is translated with the other fixed labels.
    Ref<Text> videoTitle;
    video = modal("Video", {880, 1100}, "ADVERT PLACEHOLDER", videoTitle);
    videoTitle->text = "Rewarded video";
    Object* vc = video->find("Card");
    // Left empty so that remember passes it over; playVideo and update write it with the seconds
    // filled in.
    countdown = label(vc, "Countdown", "", 64, white, centre({760, 110}, {0, 60}), true);
    Object* track = add(vc, "Track", centre({680, 24}, {0, -60}));
    paint(track, neutral, 12, false);
    progress = paint(add(track, "Fill", fullScreen), amber, 12, false);
    // Lets fillAmount set how much of the bar is drawn: playVideo starts it at 0 and update raises
    // it to 1.
    progress->filled = true;
    label(vc, "Hint", "Closing early gives no reward.", 34, muted, centre({760, 80}, {0, -170}));
    // Ends through endVideo rather than just hiding the object, so the game is told at once.
    button(vc, "Close", "Close early", danger, bottom(140, {420, 120}), [this] { endVideo("onVideoClose"); });

    page = add(&root, "Page", fullScreen);
    paint(page.get(), {0.06f, 0.07f, 0.11f, 1}, 0, true);
    takesBackKey(page.get());
    Object* header = add(page.get(), "Header", {{0, 1}, {1, 1}, {0, 200}, {0, 0}, {0.5f, 1}});
    paint(header, card, 0, true);
    // On a 1080-wide page the title spans 60 to 700 and the button after it 800 to 1040, so a long
    // title cannot run under the button.
    pageTitle = label(header, "Title", "", 56, white, {{0, 0}, {1, 1}, {-440, -40}, {-160, 0}}, true);
    button(header, "Close", "Close", accent, {{1, 0.5f}, {1, 0.5f}, {240, 110}, {-160, 0}},
           [this] { page->setActive(false); });
    label(page.get(), "Tag", "PAGE PLACEHOLDER", 32, amber, centre({900, 60}, {0, 160}), true);
    pageBody = label(page.get(), "Body", "", 40, muted, centre({900, 240}, {0, 0}));

    Ref<Text> centreTitle;
    gameCentre = modal("GameCentre", {860, 720}, "GAME CENTRE PLACEHOLDER", centreTitle);
    centreTitle->text = "Game centre";
    Object* gc = gameCentre->find("Card");
    label(gc, "Body", "Enter the game centre to claim today's reward.", 38, muted, centre({760, 200}, {0, 10}));
    // Only this button reports an entry; Cancel hides the dialog and posts nothing. At 190 either
    // side of the centre, the two 340-wide buttons leave a gap of 40.
    button(gc, "Enter", "ENTER", accent, bottom(130, {340, 120}, -190), [this] {
        gameCentre->setActive(false);
        answer(engine(), "enterNaltoGameCenterSucccess");
    });
    button(gc, "Cancel", "Cancel", neutral, bottom(130, {340, 120}, 190), [this] { gameCentre->setActive(false); });

    notice = modal("Notice", {860, 900}, "NOTICE", noticeTitle);
    Object* nc = notice->find("Card");
    noticeBody = label(nc, "Body", "", 36, muted, centre({760, 420}, {0, -10}));
    button(nc, "Ok", "OK", accent, bottom(130, {420, 120}), [this] { notice->setActive(false); });

    toastBox = add(&root, "Toast", bottom(300, {900, 110}));
    toastBack = paint(toastBox.get(), {0, 0, 0, toastShade}, 24, false);
    toastText = label(toastBox.get(), "Label", "", 36, white, {{0, 0}, {1, 1}, {-60, -20}});

    // Everything starts hidden, and each call switches on what it needs.
    for (Ref<Object>* o : {&banner, &interstitial, &adCard, &video, &page, &gameCentre, &notice, &toastBox})
        (*o)->setActive(false);
    // Comes last, when all the fixed labels exist and still carry their source text.
    remember(root);
}

// Shows the modal or the card, or stores the request while the game holds the cover. No answer is
// posted for an interstitial, whether shown, stored or closed.
void DevelopmentLayer::showInterstitial(const std::string& kind, bool fullScreen) {
    if (held) {
        heldInterstitial = {kind, fullScreen};
        return;
    }
    if (fullScreen) {
        interstitialKind->text = kind;
        interstitial->setActive(true);
        return;
    }
    // A card already showing is reused: it takes the new text and its time starts again.
    adCardKind->text = kind;
    adCardAge = 0;
    adCard->setActive(true);
}

// The flag changes before anything due is shown, since showInterstitial and playVideo would
// otherwise store it again. Each slot is emptied as it is read, so a release shows an advert once
// and a second release shows nothing.
void DevelopmentLayer::hold(bool on) {
    held = on;
    if (held) return;
    if (auto due = std::exchange(heldInterstitial, std::nullopt)) showInterstitial(due->first, due->second);
    if (auto due = std::exchange(heldVideo, std::nullopt)) playVideo(*due);
}

// Starts a video, stores it for the release, or refuses it. The outcome is fixed here at the
// start; update then carries it out, unless the player closes the video first.
void DevelopmentLayer::playVideo(VideoOutcome outcome) {
    // One video at a time; a second request finds none to show.
    if (outcome == VideoOutcome::Fail || videoPlaying || (held && heldVideo)) {
        // Refused before anything is stored or shown, so the ready time in the settings is
        // untouched and the game may ask again at once.
        answer(engine(), "onVideoFailed");
        return;
    }
    if (held) {
        // The game gets no answer yet: onVideoShow is posted when the release brings this back
        // through playVideo.
        heldVideo = outcome;
        return;
    }
    videoPlaying = true;
    videoElapsed = 0;
    // Were videoSeconds 10, the "close" outcome would end the video 5 seconds in.
    closeAt = outcome == VideoOutcome::Close ? std::optional<float>(DevelopmentHost::videoSeconds / 2) : std::nullopt;
    countdown->text = tr("Reward in {0} s", std::to_string(static_cast<int>(DevelopmentHost::videoSeconds)));
    progress->fillAmount = 0;
    video->setActive(true);
    // The video shown spends the fill, whether it is watched to the end or not.
    engine().settings().setString(DevelopmentHost::videoReadyKey,
                                  momentText(engine().clock().moment() + DevelopmentHost::videoFillSeconds));
    // Posted at the start, ahead of the onVideoClose or onVideoComplete that endVideo posts later.
    answer(engine(), "onVideoShow");
}

// The one way a video ends. Clearing videoPlaying first means that a second caller, such as a
// press on the button after the time ran out, returns at the guard, so each video shown gets one
// ending.
void DevelopmentLayer::endVideo(const char* callback) {
    if (!videoPlaying) return;
    videoPlaying = false;
    video->setActive(false);
    answer(engine(), callback);
}

void DevelopmentLayer::toast(const std::string& text) {
    toasts.push_back(text);
    // A size of 1 after the push means nothing was showing, so this one starts now; otherwise it
    // waits for update to bring it to the front.
    if (toasts.size() == 1) nextToast();
}

// Shows the front of the queue from age zero, or hides the box when the queue is empty. It removes
// nothing itself: update pops the expired toast first.
void DevelopmentLayer::nextToast() {
    toastAge = 0;
    if (toasts.empty()) {
        toastBox->setActive(false);
        return;
    }
    toastText->text = toasts.front();
    toastBox->setActive(true);
}

// Shared by the privacy policy and the more-games list, which is why each of those two switches
// the list on or off for itself.
void DevelopmentLayer::showPage(const std::string& title, const std::string& body) {
    pageTitle->text = title;
    pageBody->text = body;
    page->setActive(true);
}

// A phone's store page of the publisher's other games: a few of them, under the header.
void DevelopmentLayer::showMoreGames() {
    // Built on the first call only; afterwards the rows are kept and just switched on again. They
    // hang under the page, so closing the page hides them too.
    if (!games) {
        const struct {
            const char* name;
            const char* kind;
            Color colour;
        } list[] = {
            {"Lantern Drift", "Relaxing river puzzles", {0.27f, 0.55f, 0.92f, 1}},
            {"Orchard Tiles", "Match and grow a garden", {0.36f, 0.72f, 0.40f, 1}},
            {"Harbour Run", "Endless dockside racing", {0.90f, 0.42f, 0.30f, 1}},
        };
        constexpr float rowHeight = 160, gap = 16;
        // A point of no size at the middle of the page's top edge, so that each row's distance is
        // measured from the top of the page.
        games = add(page.get(), "Games", top(0, {0, 0}));
        // The header is 200 high. The first row's centre is at 230 + 80 = 310, which leaves 30
        // units below the header; the next ones follow every 176, at 486 and 662.
        float fromTop = 230 + rowHeight / 2;
        for (const auto& g : list) {
            Object* row = add(games.get(), g.name, top(fromTop, {900, rowHeight}));
            paint(row, card, 28, false);
            Object* icon = add(row, "Icon", {{0, 0.5f}, {0, 0.5f}, {116, 116}, {30, 0}, {0, 0.5f}});
            paint(icon, g.colour, 26, false);
            label(icon, "Letter", std::string(1, g.name[0]), 64, white, fullScreen, true);
            // Within the 900-wide row the icon spans 30 to 146, the texts 176 to 656 and the "GET"
            // shape 700 to 870, so none overlap.
            label(row, "Name", g.name, 44, white, {{0, 0.5f}, {1, 1}, {-420, -8}, {176, 0}, {0, 0.5f}}, true)
                ->alignment = TextAnchor::Left;
            label(row, "Kind", g.kind, 32, muted, {{0, 0}, {1, 0.5f}, {-420, -8}, {176, 0}, {0, 0.5f}})->alignment =
                TextAnchor::Left;
            Object* get = add(row, "Get", {{1, 0.5f}, {1, 0.5f}, {170, 76}, {-30, 0}, {1, 0.5f}});
            // Painted only, with no Button and no pointer: pressing it does nothing.
            paint(get, accent, 38, false);
            label(get, "Label", "GET", 34, white, fullScreen, true);
            fromTop += rowHeight + gap;
        }
        // These labels did not exist when build ran remember. They are noted here as written and
        // then put through the translation already in use.
        remember(*games);
        relabel(say);
    }
    games->setActive(true);
    showPage(tr("More games"), "");
}

void DevelopmentLayer::showPrivacyPolicy() {
    // The list shares this page and would otherwise show under the policy's title if it had been
    // opened before.
    if (games) games->setActive(false);
    showPage(tr("Privacy policy"),
             tr("Your progress stays on this device. The Steam ID you enter goes to the Steam Web API to show "
                "your profile; nothing else about you leaves the device. Adverts come from the channel host."));
}

void DevelopmentLayer::showNotice(int32_t age, const std::string& content) {
    // Only the title is a text of this host and is translated; the content is shown as the game
    // passed it.
    noticeTitle->text = tr("Age rating: {0}+", std::to_string(age));
    noticeBody->text = content;
    notice->setActive(true);
}

// Each request adds one entry and one timer. The delay is the same for all, so timers fall due in
// the order of the queue and runLater can simply take the front.
void DevelopmentLayer::afterNetworkWait(std::function<void()> what) {
    pending.push_back(std::move(what));
    engine().invoke(*this, "runLater", DevelopmentHost::nativeAnswerSeconds, true);
}

void DevelopmentLayer::runLater() {
    // Taken out of the queue before it runs, so that the function may itself ask for another wait
    // without disturbing the entry being run.
    std::function<void()> what = std::move(pending.front());
    pending.pop_front();
    what();
}

// Advances the video, the advert card and the toast, each by unscaled time so that a paused or
// slowed game does not stop them.
void DevelopmentLayer::update() {
    float dt = engine().time().unscaledDeltaTime;

    // Hidden by the back key: closed early, as with its button.
    if (videoPlaying && !video->activeSelf()) endVideo("onVideoClose");
    if (videoPlaying) {
        videoElapsed += dt;
        float left = DevelopmentHost::videoSeconds - videoElapsed;
        // Rounded up, so 4.2 seconds left reads 5 and 0 appears only when the time is up; max
        // keeps a long last frame from giving a negative number.
        countdown->text = tr("Reward in {0} s", std::to_string(static_cast<int>(std::ceil(std::max(left, 0.f)))));
        progress->fillAmount = std::min(videoElapsed / DevelopmentHost::videoSeconds, 1.f);
        // Tested before the full length, so a "close" video still ends as closed when one long
        // frame passes both marks.
        if (closeAt && videoElapsed >= *closeAt) endVideo("onVideoClose");
        else if (left <= 0)
            endVideo("onVideoComplete");
    }

    if (adCard->activeSelf()) {
        adCardAge += dt;
        if (adCardAge >= DevelopmentHost::adCardSeconds) adCard->setActive(false);
    }

    if (!toasts.empty()) {
        toastAge += dt;
        constexpr float fade = 0.4f;
        // Stays at 1 until the last 0.4 seconds, then falls evenly: with 0.2 left it is 0.5, which
        // puts the backing at 0.9 * 0.5 = 0.45.
        float alpha = std::clamp((DevelopmentHost::toastSeconds - toastAge) / fade, 0.f, 1.f);
        toastBack->color.a = toastShade * alpha;
        toastText->color.a = alpha;
        if (toastAge >= DevelopmentHost::toastSeconds) {
            toasts.pop_front();
            // The next toast uses the same box and text, so both go back to full strength before
            // it is shown.
            toastBack->color.a = toastShade;
            toastText->color.a = 1;
            nextToast();
        }
    }
}

DevelopmentHost::DevelopmentHost(Engine& e, DevelopmentHostConfig c) : config(std::move(c)) {
    // Must come before ensureLayer, which asks engine() for the engine, and that throws while none
    // is set.
    answerTo(&e);
    ensureLayer();
}

DevelopmentHost::~DevelopmentHost() {
    // The layer's objects live in the engine, not in this host, so they are taken down explicitly;
    // a null view means there is nothing to remove.
    if (DevelopmentLayer* l = view.get()) l->engine().destroy(l->object());
}

// Returns the layer, building it whenever view holds none, so callers go through here instead of
// using view directly.
DevelopmentLayer& DevelopmentHost::ensureLayer() {
    if (DevelopmentLayer* l = view.get()) return *l;
    Engine& e = engine();
    Object* root = e.createObject("DevelopmentHost");
    root->rect.anchorMin = {0, 0};
    root->rect.anchorMax = {1, 1};
    root->rect.sizeDelta = {0, 0};
    root->addComponent<Canvas>()->sortOrder = sortOrder;
    // Keeps the layer across scene loads, so a toast or video under way is not cut off by one.
    e.surviveLoads(*root);
    auto* l = root->addComponent<DevelopmentLayer>();
    l->build();
    view = l;
    return *l;
}

// Only looks: unlike ensureLayer it builds nothing and returns null when there is no layer.
Object* DevelopmentHost::layer() const {
    DevelopmentLayer* l = view.get();
    return l ? &l->object() : nullptr;
}

namespace {
using Args = const std::vector<HostArg>&;

// Compares count first, then kind by kind: "is" accepts (12, "text") but not ("text", 12) or a
// lone 12. Any letter other than i counts as a string.
bool fits(std::string_view kinds, Args args) {
    if (kinds.size() != args.size()) return false;
    for (size_t i = 0; i < args.size(); ++i)
        if ((kinds[i] == 'i') != std::holds_alternative<int32_t>(args[i])) return false;
    return true;
}

// Spells the kinds out for the error message: "is" becomes "(int, string)" and an empty list "()".
std::string kindsText(std::string_view kinds) {
    std::string out;
    for (char k : kinds) out += std::string(out.empty() ? "" : ", ") + (k == 'i' ? "int" : "string");
    return "(" + out + ")";
}

// std::get throws on the wrong kind. callStatic has run fits before an entry runs, so the index
// and kind are right as long as the entry agrees with its own kinds string.
std::string textAt(Args args, size_t i) { return std::get<std::string>(args[i]); }
int32_t numberAt(Args args, size_t i) { return std::get<int32_t>(args[i]); }
} // namespace

void DevelopmentHost::callStatic(const std::string& className, const std::string& method, Args args) {
    // Every method the host takes, once: its argument kinds (i for an int, s for a string)
    // and what it does.
    struct Method {
        std::string_view name;
        std::string_view kinds;
        bool advert; // a placeholder drawn only when --dev-host-ads asks for one
        // A plain function pointer, so the table can be constexpr; the lambdas capture nothing and
        // get the host and layer as arguments.
        void (*run)(DevelopmentHost& host, DevelopmentLayer& layer, Args args);
    };
    static constexpr Method methods[] = {
        {"showBanner", "", true, [](DevelopmentHost&, DevelopmentLayer& l, Args) { l.showBanner(); }},
        {"showInsert", "", true,
         [](DevelopmentHost& h, DevelopmentLayer& l, Args) {
             l.showInterstitial(l.tr("Interstitial"), h.config.fullScreenInterstitials);
         }},
        {"showInsertSzie", "i", true,
         [](DevelopmentHost& h, DevelopmentLayer& l, Args a) {
             l.showInterstitial(l.tr("Interstitial, size {0}", std::to_string(numberAt(a, 0))),
                                h.config.fullScreenInterstitials);
         }},
        {"FullScreenVideo", "", true,
         [](DevelopmentHost& h, DevelopmentLayer& l, Args) {
             l.showInterstitial(l.tr("Full-screen video"), h.config.fullScreenInterstitials);
         }},
        {"showVideo", "", false,
         [](DevelopmentHost& h, DevelopmentLayer& l, Args) {
             // The wait is checked here and not in playVideo, so a video stored during a hold is
             // not checked again on the release.
             if (h.videoWait() > 0) {
                 h.engine().log().line("development host: no video ready for another " + std::to_string(h.videoWait()) +
                                       " s");
                 answer(h.engine(), "onVideoFailed");
             } else {
                 l.playVideo(h.config.video);
             }
         }},
        // This host draws no native adverts of its own.
        {"showNative", "iii", false,
         [](DevelopmentHost& h, DevelopmentLayer&, Args a) {
             h.engine().log().line("development host: " + describeCall("showNative", a));
         }},
        {"hideNative", "", false,
         [](DevelopmentHost& h, DevelopmentLayer&, Args a) {
             h.engine().log().line("development host: " + describeCall("hideNative", a));
         }},
        {"showNativeImage_self", "", false,
         [](DevelopmentHost& h, DevelopmentLayer& l, Args) { l.afterNetworkWait([&h] { h.describeNativeAdvert(); }); }},
        {"nativeImageBtnClicked_self", "", false,
         [](DevelopmentHost& h, DevelopmentLayer&, Args) { h.openNativeAdvert(); }},
        {"onEvent", "s", false,
         [](DevelopmentHost& h, DevelopmentLayer&, Args a) {
             h.engine().log().line("development host: event " + textAt(a, 0));
         }},
        {"yszc", "", false, [](DevelopmentHost&, DevelopmentLayer& l, Args) { l.showPrivacyPolicy(); }},
        {"more", "", false, [](DevelopmentHost&, DevelopmentLayer& l, Args) { l.showMoreGames(); }},
        {"enterNaltoGameCenter", "", false, [](DevelopmentHost&, DevelopmentLayer& l, Args) { l.showGameCentre(); }},
        {"slts", "is", false,
         [](DevelopmentHost&, DevelopmentLayer& l, Args a) { l.showNotice(numberAt(a, 0), textAt(a, 1)); }},
        {"exitGame", "", false, [](DevelopmentHost& h, DevelopmentLayer&, Args) { h.engine().quit(); }},
        {"androidToast", "s", false, [](DevelopmentHost&, DevelopmentLayer& l, Args a) { l.toast(textAt(a, 0)); }},
    };

    // All three checks throw before the layer is touched, so a refused call changes nothing on
    // screen.
    if (className != config.hostClass)
        throw HostCallFailed("the development host has no class " + className + " (it takes calls on " +
                             config.hostClass + ")");
    const Method* m =
        std::find_if(std::begin(methods), std::end(methods), [&](const Method& x) { return x.name == method; });
    if (m == std::end(methods))
        throw HostCallFailed("the development host class " + className + " has no method " + method);
    if (!fits(m->kinds, args))
        throw HostCallFailed("the development host's " + method + " takes " + kindsText(m->kinds) + ", not " +
                             describeCall(method, args));
    DevelopmentLayer& l = ensureLayer();
    // Done before the entry runs, because the entries use tr, which relies on the translation set
    // here.
    l.relabel(config.translate);
    // Only entries marked as adverts stop here, with a log line; rewarded videos and the other
    // placeholders run whatever drawAdverts says.
    if (m->advert && !config.drawAdverts)
        engine().log().line("development host: " + describeCall(method, args) +
                            ", not drawn (--dev-host-ads small|full)");
    else
        m->run(*this, l, args);
}

// Answers a native advert request with one text that names the button caption and three picture
// addresses. The picture server is made on the first request and kept for later ones.
void DevelopmentHost::describeNativeAdvert() {
    try {
        if (!pictures) pictures = std::make_unique<PictureServer>(engine().resources().resolve("adverts"));
    } catch (const OperationFailed& err) {
        engine().log().warn(std::string("development host: no native advert: ") + err.what());
        // An empty text still answers the request. Since pictures stays null after the failure,
        // the next request tries again.
        deliver("onRetrurnBtnStr", "");
        return;
    }
    // Fields are parted by semicolons and each name from its value by a comma:
    // clickBnText,caption;logo,address;img,address;icon,address.
    deliver("onRetrurnBtnStr", std::string("clickBnText,") + nativeButtonText + ";logo," + pictures->url("logo.png") +
                                   ";img," + pictures->url("picture.png") + ";icon," + pictures->url("icon.png"));
}

void DevelopmentHost::openNativeAdvert() { ensureLayer().toast(ensureLayer().tr("Native advert opened")); }

void DevelopmentHost::holdCover(bool held) { ensureLayer().hold(held); }

// Seconds until the next video, 0 when the setting holds no moment or one already past. The upper
// bound matters if the clock is set back: the wait then never exceeds one full videoFillSeconds,
// and the result fits the int.
int32_t DevelopmentHost::videoWait() const {
    const std::optional<int64_t> ready = momentOf(engine().settings().getString(videoReadyKey));
    if (!ready) return 0;
    return static_cast<int32_t>(std::clamp<int64_t>(*ready - engine().clock().moment(), 0, videoFillSeconds));
}

// The first two answers are fixed by the configuration; the wait is worked out afresh on each
// query, by the same function that showVideo checks.
int32_t DevelopmentHost::queryActivity(const std::string& method) {
    if (method == "getGGtype") return config.adMode;
    if (method == "getLanguageType") return config.languageType;
    if (method == videoWaitQuery) return videoWait();
    throw HostCallFailed("the development host's activity has no method " + method);
}

} // namespace cr
