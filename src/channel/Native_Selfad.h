#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/ui/Graphics.h"

namespace cr {

// A native advert that the game draws itself: on each enable it asks the channel host for
// one, shows the button text of the description it gets back, fetches the logo and the main
// picture, and reports a click. Only the view that asked last gets the answer, and showing
// an advert hides the one any other view shows.
class Native_Selfad : public Component {
public:
    static constexpr const char* typeName = "Native_Selfad";
    static void describe(Describe<Native_Selfad>& d);

    // The most of the host's button text that `adtext` shows; the rest is cut with an ellipsis.
    static constexpr size_t buttonTextLength = 32;

    Ref<Text> adtext;
    Ref<Image> logo;
    Ref<Image> bg; // the advert's body, shown while the view holds an advert
    bool isDelay = false;

    // Every view enabled in this run, by its object. A view that has gone is skipped (its
    // handles read empty and never equal a live one) and its entry is dropped when the next
    // view comes.
    struct Entry {
        Ref<Object> view;
        Ref<Native_Selfad> ad;
    };
    struct Shared {
        std::vector<Entry> allAd;
    };
    static Shared& shared(Engine& e) { return e.shared<Shared>(); }

    void onEnable() override;

    void iv();
    void flushAd();
    void onAdClick();
    static bool imageGeshe(const std::string& gs);
    void loadImg(Image& image, const std::string& url);

    // The host's answer to this view's request; none or empty is no advert.
    void onDescription(const std::optional<std::string>& str);
};

} // namespace cr
