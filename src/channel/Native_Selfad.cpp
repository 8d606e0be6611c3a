/*
 * Turns the channel host's advert text into an advert drawn with the game's own images. onEnable
 * enters the view in the run-wide allAd list, hides its body and requests a description through
 * iv, at once or after a short delay; flushAd repeats the request. The answer arrives in
 * onDescription, which shows this body, hides those of the other listed views, sets the button
 * text and starts the picture downloads through loadImg.
 */
#include "channel/Native_Selfad.h"

#include <algorithm>

#include "channel/ADManager.h"
#include "channel/NativeAdDescription.h"
#include "platform/core/Log.h"
#include "platform/net/Http.h"
#include "platform/text/Utf8.h"

namespace cr {

void Native_Selfad::describe(Describe<Native_Selfad>& d) {
    d.field("adtext", &Native_Selfad::adtext);
    d.field("logo", &Native_Selfad::logo);
    d.field("bg", &Native_Selfad::bg);
    d.field("isDelay", &Native_Selfad::isDelay);
    d.op("iv", &Native_Selfad::iv);
    d.op("flushAd", &Native_Selfad::flushAd);
    d.op("onAdClick", &Native_Selfad::onAdClick);
}
CASEROLL_COMPONENT(Native_Selfad);

namespace {
void setShown(const Ref<Image>& image, bool shown) {
    if (Image* i = image.get()) i->object().setActive(shown);
}
} // namespace

void Native_Selfad::onEnable() {
    engine().log().line("Native_Selfad onEnable: " + object().name);
    auto& all = shared(engine()).allAd;
    Ref<Object> self(&object());
    // Compared by object handle, so enabling the same view again adds no second entry.
    if (std::none_of(all.begin(), all.end(), [&](const Entry& e) { return e.view == self; })) {
        // Entries of views that have gone stay out of every walk; dropping them here keeps
        // the list as long as the views that live.
        std::erase_if(all, [](const Entry& e) { return !e.view || !e.ad; });
        all.push_back({self, this});
    }
    // The body stays hidden until onDescription gets a text that is not empty.
    setShown(bg, false);
    if (isDelay) engine().invoke(*this, "iv", 0.01f);
    else
        iv();
}

void Native_Selfad::iv() {
    ADManager* manager = ADManager::shared(engine())._instance.get();
    if (!manager) {
        engine().log().warn("Native_Selfad: no ad manager, no advert");
        return;
    }
    manager->showNativeImage(TextAction(*this, [this](std::optional<std::string> str) { onDescription(str); }));
}

void Native_Selfad::flushAd() { iv(); }

void Native_Selfad::onAdClick() {
    if (ADManager* manager = ADManager::shared(engine())._instance.get()) manager->nativeImageBtnClicked();
    setShown(bg, false);
}

// Tests the last characters exactly: "a.png" passes, while "a.PNG" and "a.png?x=1" do not, and
// then no download starts.
bool Native_Selfad::imageGeshe(const std::string& gs) { return gs.ends_with(".jpg") || gs.ends_with(".png"); }

void Native_Selfad::loadImg(Image& image, const std::string& url) {
    // The download can outlast the image, so the callback holds a handle and looks the image up
    // again when the answer comes.
    Ref<Image> target(&image);
    const HandleTable::Id id = image.handleId();
    // A newer picture for the same image replaces one still on its way.
    const std::string key = "picture " + std::to_string(id.index) + "." + std::to_string(id.generation);
    engine().http().fetchPicture(
        *this, url,
        [this, target, url](const FetchResult& r) {
            Image* shown = target.get();
            if (!r.picture || !shown) return; // a failed download leaves the picture as it was
            engine().log().line("Native_Selfad: picture " + std::to_string(r.picture->width()) + "x" +
                                std::to_string(r.picture->height()) + " from " + cutText(url, loggedTextLength));
            shown->sprite = r.picture->whole();
        },
        key);
}

void Native_Selfad::onDescription(const std::optional<std::string>& str) {
    // With no advert nothing changes: after onEnable the body stays hidden, and after flushAd an
    // advert already shown stays up.
    if (!str || str->empty()) return;
    setShown(bg, true);
    const NativeAdDescription ad = NativeAdDescription::parse(*str);

    for (const Entry& e : shared(engine()).allAd) {
        Native_Selfad* other = e.ad.get();
        if (!e.view || !other || other == this) continue;
        if (Image* b = other->bg.get(); b && b->object().activeSelf()) b->object().setActive(false);
    }

    // The host's text is shown as written, cut to what a button holds.
    if (Text* t = adtext.get()) t->setRuns({{cutText(ad.get("clickBnText"), buttonTextLength)}});

    Log& log = engine().log();
    const std::string& logoUrl = ad.get("logo");
    if (Image* l = logo.get(); l && imageGeshe(logoUrl)) {
        log.line("logo：" + cutText(logoUrl, loggedTextLength));
        loadImg(*l, logoUrl);
    }
    const std::string& img = ad.get("img");
    const std::string& icon = ad.get("icon");
    Image* body = bg.get();
    if (!body) return;
    // The main picture goes first, and the icon stands in only when img has no accepted ending:
    // img "a.gif" with icon "b.png" loads the icon into the body.
    if (imageGeshe(img)) {
        log.line("img：" + cutText(img, loggedTextLength));
        loadImg(*body, img);
    } else if (imageGeshe(icon)) {
        log.line("icon:" + cutText(icon, loggedTextLength));
        loadImg(*body, icon);
    }
}

} // namespace cr
