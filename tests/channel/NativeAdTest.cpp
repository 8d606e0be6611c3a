/*
 * Checks a native advert from the host's text to the pictures on screen, then two components that
 * depend on the ad mode or on a count of enables. A view asks the host as it is enabled, the test
 * sends back a description, and the view shows the button text and fetches the pictures named
 * there from a local server over real HTTP. Frames must therefore run while real time passes.
 * Views of one engine share a list that decides who receives an answer and who is hidden. The last
 * test puts the desktop host in the place of the scripted answers.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

#include "channel/ADGGType.h"
#include "channel/ChannelTest.h"
#include "channel/InertEnable.h"
#include "channel/NativeAdDescription.h"
#include "channel/Native_Selfad.h"
#include "platform/host/DevelopmentHost.h"
#include "platform/net/CurlHttp.h"
#include "platform/net/Http.h"
#include "support/LoopbackServer.h"
#include "support/Pictures.h"

namespace cr {
namespace {

using namespace std::chrono_literals;

TEST(NativeAdDescription, ReadsEntriesAsTheyStand) {
    struct Row {
        const char* text;
        std::map<std::string, std::string> entries;
    };
    // Entries end at ";" and a key ends at its first ",". An entry without "," or with an empty
    // key is dropped, an empty value is kept, and a repeated key takes the later value, so
    // "logo,first;logo,second;" leaves only "second".
    const std::vector<Row> rows = {
        {"", {}},
        {"clickBnText,Play;logo,http://h/l.png;img,http://h/i.jpg;icon,http://h/c.png",
         {{"clickBnText", "Play"}, {"logo", "http://h/l.png"}, {"img", "http://h/i.jpg"}, {"icon", "http://h/c.png"}}},
        {" logo , x ;Logo,y", {{" logo ", " x "}, {"Logo", "y"}}},  // no trimming, case kept
        {"img,a,b;icon,", {{"img", "a"}, {"icon", ""}}},            // a second "," ends the value
        {",orphan;;nokey;clickBnText,Go", {{"clickBnText", "Go"}}}, // empty key, empty entry, no ","
        {"logo,first;logo,second;", {{"logo", "second"}}},
        {";;;", {}},
    };
    for (const Row& r : rows) EXPECT_EQ(NativeAdDescription::parse(r.text).entries(), r.entries) << r.text;
    // A missing key reads the same as one with an empty value, so callers need no separate check.
    EXPECT_EQ(NativeAdDescription::parse("img,x").get("logo"), "");
}

// Only the ending counts. ".png" alone passes, while a query after the suffix fails, as does a
// capital letter in it.
TEST(NativeAdDescription, PictureUrlsEndInLowerCaseSuffixes) {
    for (const char* yes : {"a.jpg", "http://h/x.png", ".png"}) EXPECT_TRUE(Native_Selfad::imageGeshe(yes)) << yes;
    for (const char* no : {"", "a.JPG", "a.Png", "a.jpeg", "a.png?x=1", "a.gif", "png"})
        EXPECT_FALSE(Native_Selfad::imageGeshe(no)) << no;
}

// A view as the scenes place it: the button text beside the body, the logo inside it. The
// body starts with a picture of the content, so a picture that was not replaced shows.
std::string viewObject(const std::string& name, bool active = true, const std::string& fields = "") {
    // The "@" references start at the view's own name, so the view must be a root object of its
    // scene. Extra fields are pasted in after the last one and must bring their own leading comma.
    return R"({"name": ")" + name + R"(", "active": )" + (active ? "true" : "false") +
           R"(, "components": [{"type": "Native_Selfad", "adtext": "@)" + name + R"(/bg/Button#Text",
             "logo": "@)" +
           name + R"(/bg/Logo#Image", "bg": "@)" + name + R"(/bg#Image")" + fields + R"(}],
        "children": [{"name": "bg", "components": [{"type": "Image", "sprite": "sprites/ui/coin.svg"}], "children": [
            {"name": "Logo", "components": [{"type": "Image"}]},
            {"name": "Button", "components": [{"type": "Text", "text": "before"}]}]}]})";
}

struct NativeAdTest : test::ChannelTest {
    test::LoopbackServer server;
    CurlHttp curl; // after the server: its transfers end before the server goes
    Engine::Installed curlIn = engine.install(curl);
    // Guards the list of paths, which the server's threads write while the test reads it.
    std::mutex lock;
    std::vector<std::string> asked; // paths the server was asked for

    NativeAdTest() {
        // Makes a handler that notes the path and returns a blank picture of the given size. The
        // sizes differ from route to route, so the size found on an image later tells which file
        // it shows.
        auto serve = [this](int w, int h, bool png) {
            return [this, w, h, png](const httplib::Request& req, httplib::Response& res) {
                {
                    std::lock_guard hold(lock);
                    asked.push_back(req.path);
                }
                res.set_content(test::blankPictureFile(w, h, png), png ? "image/png" : "image/jpeg");
            };
        };
        // One request a connection, so that the server can stop while the game still runs.
        server.http.set_keep_alive_max_count(1);
        server.http.Get("/logo.png", serve(8, 8, true));
        server.http.Get("/img.jpg", serve(20, 10, false));
        server.http.Get("/icon.jpg", serve(6, 6, false));
        // Holds its answer back, so a fetch of this path stays under way until the test ends it.
        server.http.Get("/slow.png", [this](const httplib::Request&, httplib::Response& res) {
            server.stall();
            res.set_content(test::blankPictureFile(5, 5, true), "image/png");
        });
        server.start();
    }

    Object* addView(const std::string& name, bool active = true, const std::string& fields = "") {
        return test::addScene(engine, "views.json", R"({"objects": [)" + viewObject(name, active, fields) + "]}")
            .front();
    }
    static Native_Selfad& ad(Object* view) { return *view->getComponent<Native_Selfad>(); }
    static Object& bg(Object* view) { return *view->find("bg"); }
    static std::string shownText(Object* view) { return view->find("bg/Button")->getComponent<Text>()->text; }
    // The size of the picture an image shows, or its path when it is not a fetched one.
    static std::string picture(Object& o) {
        // Three results: "(none)" without a sprite, the asset path for a scene picture, or the
        // size, such as "20x10", for one that was fetched.
        const Sprite& s = o.getComponent<Image>()->sprite;
        if (!s) return "(none)";
        if (!s.record()->pixels) return s.path();
        return std::to_string(s.record()->pixels->w) + "x" + std::to_string(s.record()->pixels->h);
    }

    std::string url(const std::string& path) { return server.url(path); }
    // Plays the host's part: sends the description to the manager and runs one frame so that the
    // view acts on it.
    void answer(const std::string& description) {
        host.send("onRetrurnBtnStr", description);
        engine.frame(1.f / 60);
    }
    // Frames until no picture is on its way; the bound only keeps a broken fetch from hanging.
    void settle() {
        auto giveUp = std::chrono::steady_clock::now() + 20s;
        while (!engine.http().inFlight().empty() && std::chrono::steady_clock::now() < giveUp) {
            engine.frame(1.f / 60);
            // Frames run far faster than real time, so the pause leaves the transfers time to
            // arrive.
            std::this_thread::sleep_for(2ms);
        }
        ASSERT_TRUE(engine.http().inFlight().empty());
    }
    // A member, so that it can use the fixture. Two tests call it with different modes, and each
    // starts with a fresh engine and host.
    void adModeCase(int32_t mode);
    std::vector<std::string> served() {
        std::lock_guard hold(lock);
        std::vector<std::string> out = asked;
        // Two pictures are requested together and may reach the server in either order. The
        // expected lists are written in sorted order to match.
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(NativeAdTest, ADescriptionShowsTheButtonTextAndFetchesThePicturesItNames) {
    struct Row {
        const char* what;
        std::string description;
        std::vector<std::string> fetched;
        std::string body, logo; // what bg and the logo show afterwards
    };
    // In the first row the icon is named but not fetched, because img already fills the body. In
    // the second it takes the place of the missing img, and the logo stays empty.
    const std::vector<Row> rows = {
        {"full",
         "clickBnText,Play now;logo," + url("/logo.png") + ";img," + url("/img.jpg") + ";icon," + url("/icon.jpg"),
         {"/img.jpg", "/logo.png"},
         "20x10",
         "8x8"},
        {"no logo or img: the icon goes into the body",
         "clickBnText,Get;logo,;img,;icon," + url("/icon.jpg"),
         {"/icon.jpg"},
         "6x6",
         "(none)"},
        {"upper-case suffix: nothing fetched, the body keeps its picture",
         "img," + url("/IMG.JPG") + ";icon,;clickBnText,Open",
         {},
         "sprites/ui/coin.svg",
         "(none)"},
    };
    manager(2);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        {
            std::lock_guard hold(lock);
            asked.clear();
        }
        Object* view = addView("View");
        engine.frame(1.f / 60);
        // The scene leaves bg active, so finding it off shows that the view hid it while waiting
        // for an answer.
        ASSERT_FALSE(bg(view).activeSelf());
        answer(r.description);
        settle();
        EXPECT_TRUE(bg(view).activeSelf());
        // The view is shown even when no picture could be fetched; the third row relies on this.
        EXPECT_EQ(shownText(view), NativeAdDescription::parse(r.description).get("clickBnText"));
        EXPECT_EQ(served(), r.fetched);
        EXPECT_EQ(picture(bg(view)), r.body);
        EXPECT_EQ(picture(*view->find("bg/Logo")), r.logo);
        engine.destroy(*view);
        engine.frame(1.f / 60);
    }
    // One request for each of the three rows, made when the view was enabled.
    EXPECT_EQ(host.count("showNativeImage_self"), 3);
}

// An empty description leaves even the scene's button text in place. A description without
// pictures is enough to show the view, and a click hides it and reports to the host once.
TEST_F(NativeAdTest, AnEmptyAnswerShowsNothingAndAClickReportsAndHides) {
    manager(2);
    Object* view = addView("View");
    answer("");
    EXPECT_FALSE(bg(view).activeSelf());
    EXPECT_EQ(shownText(view), "before");
    answer("clickBnText,Go");
    ASSERT_TRUE(bg(view).activeSelf());
    ad(view).onAdClick();
    EXPECT_FALSE(bg(view).activeSelf());
    EXPECT_EQ(host.count("nativeImageBtnClicked_self"), 1);
}

TEST_F(NativeAdTest, TheButtonTextIsShownAsWrittenAndCutAndTheLogCarriesPartOfIt) {
    manager(2);
    Object* view = addView("View");
    // The text comes from outside the game, so its tags must appear as plain characters instead of
    // colouring the label.
    answer("clickBnText,<color=red>Free</color>");
    EXPECT_EQ(shownText(view), "<color=red>Free</color>");
    EXPECT_FALSE(view->find("bg/Button")->getComponent<Text>()->markup);
    const std::string huge(10'000'000, 'x');
    // Cleared so that the longest line measured below belongs to the huge answer alone.
    engine.log().clear();
    answer("clickBnText," + huge + ";logo,http://h/" + huge + ".png");
    // The cut text is buttonTextLength characters long in all: one fewer from the answer, then the
    // ellipsis.
    EXPECT_EQ(shownText(view), std::string(Native_Selfad::buttonTextLength - 1, 'x') + "…");
    size_t longest = 0;
    for (const std::string& line : engine.log().lines()) longest = std::max(longest, line.size());
    EXPECT_LT(longest, 300u);
    EXPECT_TRUE(engine.log().contains("logo：http://h/xxx"));
}

// An answer does not say which request it belongs to, so the last view to ask receives it. The
// first view is hidden but keeps its old text "One". The three requests are the first view's
// enable, its flushAd and the second view's enable.
TEST_F(NativeAdTest, TheAnswerGoesToTheViewThatAskedLastWhichHidesTheOther) {
    manager(2);
    Object* first = addView("First");
    answer("clickBnText,One");
    ASSERT_TRUE(bg(first).activeSelf());
    // Both ask again before the host answers.
    ad(first).flushAd();
    Object* second = addView("Second");
    answer("clickBnText,Two");
    EXPECT_TRUE(bg(second).activeSelf());
    EXPECT_EQ(shownText(second), "Two");
    EXPECT_FALSE(bg(first).activeSelf());
    EXPECT_EQ(shownText(first), "One");
    EXPECT_EQ(host.count("showNativeImage_self"), 3);
}

// With isDelay the view makes no request while it is being enabled; the request follows within the
// next few frames.
TEST_F(NativeAdTest, ADelayedViewAsksAFrameLater) {
    manager(2);
    addView("View", true, R"(, "isDelay": true)");
    EXPECT_EQ(host.count("showNativeImage_self"), 0);
    run(0.05f);
    EXPECT_EQ(host.count("showNativeImage_self"), 1);
}

// In ad mode 0 no view asks the host and an advert-only object hides; otherwise it stays.
void NativeAdTest::adModeCase(int32_t mode) {
    manager(mode);
    Object* view = addView("View");
    Object* only = test::addScene(engine, "only.json",
                                  R"({"objects": [{"name": "AdOnly", "components": [{"type": "ADGGType"}]}]})")
                       .front();
    EXPECT_TRUE(only->activeSelf()); // not at once
    run(0.05f);
    EXPECT_EQ(only->activeSelf(), mode != 0);
    // Hidden in both modes: with adverts on the view has asked, but no answer is sent here.
    EXPECT_FALSE(bg(view).activeSelf());
    EXPECT_EQ(host.count("showNativeImage_self"), mode == 0 ? 0 : 1);
}

TEST_F(NativeAdTest, WithAdvertsOffAViewStaysHiddenAndAnAdvertOnlyObjectHides) { adModeCase(0); }
TEST_F(NativeAdTest, WithAdvertsOnAnAdvertOnlyObjectStays) { adModeCase(2); }

TEST_F(NativeAdTest, AFetchIsAbandonedWhenItsViewIsDeactivatedOrDestroyed) {
    manager(2);
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "deactivated");
        Object* view = addView(destroy ? "Destroyed" : "Deactivated");
        answer("img," + url("/slow.png"));
        // Makes sure the fetch really is under way before the view goes, or an empty list
        // afterwards would prove nothing.
        ASSERT_EQ(engine.http().inFlight().size(), 1u);
        if (destroy) engine.destroy(*view);
        else
            view->setActive(false);
        engine.frame(1.f / 60);
        EXPECT_TRUE(engine.http().inFlight().empty()); // at once, not when the server answers
        // Only the deactivated view can still be looked at; the destroyed one's pointer is no
        // longer valid. Its body must keep the scene's picture.
        if (!destroy) {
            EXPECT_EQ(picture(bg(view)), "sprites/ui/coin.svg");
        }
    }
}

TEST_F(NativeAdTest, AViewThatTakesTheSlotOfAGoneOneIsAViewOfItsOwn) {
    manager(2);
    Object* gone = addView("Gone");
    answer("clickBnText,Old");
    // Copied before the object is destroyed, as it cannot be read from it afterwards.
    const HandleTable::Id goneId = gone->handleId();
    engine.destroy(*gone);
    engine.frame(1.f / 60);

    Object* next = addView("Next");
    // The new view reuses the index of the gone one, which is the situation under test: telling
    // views apart by index alone would mix the two up.
    ASSERT_EQ(next->handleId().index, goneId.index) << "the fixture relies on the freed slot being taken again";
    answer("clickBnText,New");
    ASSERT_TRUE(bg(next).activeSelf());
    // Had Next been taken for the gone view's entry, it would never be hidden by another.
    Object* third = addView("Third");
    answer("clickBnText,Third");
    EXPECT_TRUE(bg(third).activeSelf());
    EXPECT_FALSE(bg(next).activeSelf());
    // Three views were made, but only the two living ones may be on the list.
    EXPECT_EQ(Native_Selfad::shared(engine).allAd.size(), 2u);
}

TEST_F(NativeAdTest, InterstitialsFromTheThirdEnableOnWhateverObjectAndScene) {
    ADManager& m = manager(5, R"("Locale_area": "CN", "startAdtime": 3)"); // mode 5: no interval
    // With no interval between interstitials, the number of requests depends on the enable count
    // alone.
    ASSERT_EQ(m.insertTimeLimit, 0);
    std::vector<int> requests;
    Object* panel = nullptr;
    for (int i = 0; i < 5; ++i) {
        // Rounds 0 and 3 add a new panel and the others switch the same one off and on, so each
        // round enables the component once. The count runs from 1 to 5 and the requests start at
        // the third: 0, 0, 1, 2, 3.
        if (i == 0 || i == 3) { // a new scene's panel carries the count on
            if (panel) engine.destroy(*panel);
            panel = test::addScene(engine, "panel.json",
                                   R"({"objects": [{"name": "Store", "components": [{"type": "InertEnable"}]}]})")
                        .front();
        } else {
            panel->setActive(false);
            panel->setActive(true);
        }
        engine.frame(1.f / 60);
        requests.push_back(host.count("showInsert"));
    }
    EXPECT_EQ(requests, (std::vector<int>{0, 0, 1, 2, 3}));
    EXPECT_EQ(InertEnable::shared(engine).intime, 5);
    // The log line joins the object's name and the count reached at that enable.
    EXPECT_TRUE(engine.log().contains("Store==onenable3"));
}

// The delay holds back only the request. The count is taken at once, so it is 1 before any
// interstitial has been asked for.
TEST_F(NativeAdTest, ADelayedCheckCountsAtOnce) {
    manager(5, R"("Locale_area": "CN", "startAdtime": 1)");
    test::addScene(engine, "panel.json",
                   R"({"objects": [{"name": "Inventory", "components": [{"type": "InertEnable", "isdelay": true}]}]})");
    EXPECT_EQ(InertEnable::shared(engine).intime, 1);
    EXPECT_EQ(host.count("showInsert"), 0);
    run(0.05f);
    EXPECT_EQ(host.count("showInsert"), 1);
}

} // namespace
} // namespace cr

namespace cr {
namespace {

// The desktop host describes a whole advert and serves its pictures; the game's own fetch
// brings them in.
TEST(DevelopmentHostNativeAdvert, TheViewShowsTheHostsAdvertAndAClickOpensIt) {
    // Declared before the engine, so it is destroyed after the engine that uses it.
    CurlHttp curl;
    Engine engine{Resources(CASEROLL_SOURCE_ASSETS)};
    auto curlIn = engine.install(curl);
    engine.log().setEcho(false);
    DevelopmentHost dev(engine);
    auto hostIn = engine.install(dev);
    std::string scene = test::managerScene(R"("Locale_area": "CN")");
    scene.insert(scene.rfind(']'), "," + viewObject("View")); // after the manager, as each root wakes alone here
    test::addScene(engine, "views.json", scene);
    Object* view = engine.findByName("View");
    ASSERT_NE(view, nullptr);
    auto giveUp = std::chrono::steady_clock::now() + 20s;
    // The host describes the advert only after a wait, so an empty list of transfers at the start
    // does not mean the end. The loop also waits until the body is shown, and gives up after 20 s
    // of real time.
    do {
        engine.frame(1.f / 60);
        std::this_thread::sleep_for(2ms);
    } while ((!engine.http().inFlight().empty() || !view->find("bg")->activeSelf()) &&
             std::chrono::steady_clock::now() < giveUp);
    EXPECT_TRUE(view->find("bg")->activeSelf());
    EXPECT_EQ(view->find("bg/Button")->getComponent<Text>()->text, DevelopmentHost::nativeButtonText);
    // Sizes prove that the host's pictures arrived. The scene's own body picture would be reported
    // by its path.
    EXPECT_EQ(NativeAdTest::picture(*view->find("bg")), "960x320");
    EXPECT_EQ(NativeAdTest::picture(*view->find("bg/Logo")), "192x192");

    view->getComponent<Native_Selfad>()->onAdClick();
    EXPECT_FALSE(view->find("bg")->activeSelf());
    // The desktop host responds to the click with a toast, which shows that the click got through
    // the manager to the host.
    EXPECT_TRUE(dev.layer()->find("Toast")->activeSelf());
}

} // namespace
} // namespace cr
