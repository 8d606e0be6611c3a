// The game-centre reward, its day rule, and the more-games and privacy-policy buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "channel/MoreScript.h"
#include "channel/NaltoScript.h"
#include "channel/YszcScripte.h"
#include "platform/core/Clock.h"
#include "platform/host/RecordingHost.h"
#include "support/TestWorld.h"

namespace cr {
namespace {

// The fields are pasted in as raw JSON after a comma, so they must not be empty or end in a comma.
// They may repeat isApplication: the later value counts, which is how a case turns it on.
std::string managerScene(const std::string& fields) {
    return R"({"objects": [{"name": "ADManager", "components": [{"type": "ADManager", "isApplication": false,
        "hasInsert_Seconds": false, )" +
           fields + "}]}]}";
}

// The buttons start the other way round from what the day rule decides, so a test sees the
// rule act.
constexpr const char* menuScene = R"({"objects": [{"name": "Menu", "children": [
    {"name": "Layer", "active": false},
    {"name": "Btn1", "active": false},
    {"name": "Btn2"},
    {"name": "Nalto", "components": [{"type": "NaltoScript", "gamecenterLayer": "@Menu/Layer",
                                      "btn1": "@Menu/Btn1", "btn2": "@Menu/Btn2"}]},
    {"name": "More", "components": [{"type": "MoreScript"}]},
    {"name": "Yszc", "components": [{"type": "YszcScripte"}]}]}]})";

// The recording host notes requests but answers none by itself; the tests send each answer with
// host.send and run a frame to deliver it.
struct GameCentre : ::testing::Test {
    test::TestWorld world;
    RecordingHost host;
    Engine::Installed hostIn = world.engine.install(host);

    void withManager(const std::string& fields = R"("Locale_area": "CN", "hasMore": true)") {
        // Set before the scene is added, because the manager asks for the mode as it comes up.
        host.adMode = 2;
        world.add(managerScene(fields));
    }
    // The menu as a scene load brings it, on that date.
    void openMenu(CalendarDate on) {
        // The date must stand before the menu is added, since the day rule is applied while the
        // menu comes up.
        world.engine.clock().set(on);
        if (Object* old = menu()) world.engine.destroy(*old);
        // Lets the destruction finish first. The helpers find the menu by name and could otherwise
        // meet the old one.
        world.frames(1);
        world.add(menuScene);
        world.frames(1);
    }
    // Looked up afresh on each use, because openMenu() replaces the object and a kept pointer
    // would dangle.
    Object* menu() const { return world.engine.findByName("Menu"); }
    bool shown(const char* name) const { return menu()->find(name)->activeSelf(); }
    NaltoScript& nalto() const { return *menu()->find("Nalto")->getComponent<NaltoScript>(); }
    void enterGameCentre() {
        nalto().open();
        host.send("enterNaltoGameCenterSucccess");
        world.frames(1);
    }
    long toasts(const std::string& text) const {
        // The method is compared first, so the first argument is read as text only for toasts.
        // Other calls may have no argument, and at(0) would throw.
        return std::count_if(host.calls().begin(), host.calls().end(), [&](const RecordingHost::Call& c) {
            return c.method == "androidToast" && std::get<std::string>(c.args.at(0)) == text;
        });
    }
    int32_t storedDay() const { return world.store.getInt(NaltoScript::dayKey); }
};

// The scene has Btn1 off, so finding it on shows that the rule has run. Merely showing the
// invitation must store no day; only a reward does.
TEST_F(GameCentre, OnAFirstStartTheInvitationShows) {
    withManager();
    openMenu({2026, 3, 5});
    EXPECT_TRUE(shown("Btn1"));
    EXPECT_TRUE(shown("Btn2"));
    EXPECT_FALSE(shown("Layer")) << "the panel waits for the button";
    nalto().clickbtn();
    EXPECT_TRUE(shown("Layer"));
    EXPECT_FALSE(world.store.hasKey(NaltoScript::dayKey));
}

TEST_F(GameCentre, ARewardHidesTheInvitationOnThatDayOfTheMonthOnly) {
    withManager();
    openMenu({2026, 3, 5});
    enterGameCentre();
    EXPECT_EQ(host.count("enterNaltoGameCenter"), 1);
    EXPECT_FALSE(shown("Btn1"));
    EXPECT_FALSE(shown("Btn2"));
    EXPECT_EQ(storedDay(), 5);

    const struct {
        CalendarDate on;
        bool invitation;
    } days[] = {
        {{2026, 3, 5}, false}, {{2026, 3, 6}, true},  {{2026, 4, 5}, false}, // only the day of the month is compared
        {{2027, 1, 5}, false}, {{2026, 4, 30}, true},
    };
    // Each round builds the menu anew, so Btn1 starts off and Btn2 on again. With day 5 stored, 5
    // April and 5 January still hide the invitation, while 6 March and 30 April show it.
    for (const auto& d : days) {
        openMenu(d.on);
        EXPECT_EQ(shown("Btn1"), d.invitation) << d.on.text();
        EXPECT_TRUE(shown("Btn2")) << "the day rule leaves the second button to the scene";
    }
}

// The toast is Chinese in every build; a second report on the same day is a second reward.
struct GameCentreMarkets : GameCentre, ::testing::WithParamInterface<const char*> {};

TEST_P(GameCentreMarkets, EverySuccessToastsInChineseAndStoresTheDay) {
    withManager(std::string(R"("Locale_area": ")") + GetParam() + "\"");
    openMenu({2026, 3, 5});
    enterGameCentre();
    EXPECT_EQ(toasts("恭喜获得奖励"), 1);
    EXPECT_EQ(storedDay(), 5);

    // Removes the first reward's day, so the 5 found afterwards can only come from a second write.
    world.store.deleteKey(NaltoScript::dayKey);
    world.engine.clock().set(CalendarDate{2026, 3, 5});
    host.send("enterNaltoGameCenterSucccess");
    world.frames(1);
    EXPECT_EQ(toasts("恭喜获得奖励"), 2);
    EXPECT_EQ(storedDay(), 5) << "stored again";

    // The day is taken when the answer comes, which may be after midnight.
    world.engine.clock().set(CalendarDate{2026, 3, 6});
    // The menu was opened on the 5th and is not loaded again, yet 6 is stored: the date is read
    // when the answer arrives, not when the menu opens.
    host.send("enterNaltoGameCenterSucccess");
    world.frames(1);
    EXPECT_EQ(toasts("恭喜获得奖励"), 3);
    EXPECT_EQ(storedDay(), 6);
}
INSTANTIATE_TEST_SUITE_P(, GameCentreMarkets, ::testing::Values("CN", "EN"));

TEST_F(GameCentre, AnAnswerAfterTheMenuHasGoneIsDropped) {
    withManager();
    openMenu({2026, 3, 5});
    nalto().open();
    // The menu goes between the request and its answer. The answer must then find no receiver, so
    // neither the toast nor the stored day appears.
    world.engine.destroy(*menu());
    world.frames(1);
    host.send("enterNaltoGameCenterSucccess");
    world.frames(1);
    EXPECT_EQ(toasts("恭喜获得奖励"), 0);
    EXPECT_FALSE(world.store.hasKey(NaltoScript::dayKey));
}

// Without a manager the invitation still follows the day rule, but both links hide, and opening
// the game centre leaves only a log line and no host call.
TEST_F(GameCentre, WithoutAnAdManagerTheButtonsAskNobody) {
    openMenu({2026, 3, 5});
    EXPECT_TRUE(shown("Btn1"));
    EXPECT_FALSE(shown("More"));
    EXPECT_FALSE(shown("Yszc"));
    nalto().open();
    EXPECT_TRUE(host.calls().empty());
    EXPECT_TRUE(std::count(world.log().lines().begin(), world.log().lines().end(),
                           std::string("NaltoScript: no ad manager, the game centre cannot open")));
}

TEST_F(GameCentre, LinksShowOnlyInTheDomesticBuild) {
    const struct {
        const char* fields;
        bool more;
        bool privacy;
    } cases[] = {
        {R"("Locale_area": "CN", "hasMore": true)", true, true},
        {R"("Locale_area": "APP", "hasMore": true)", true, true},
        {R"("Locale_area": "CN", "hasMore": false)", false, true},
        {R"("Locale_area": "CN", "hasMore": true, "isApplication": true)", false, true},
        {R"("Locale_area": "EN", "hasMore": true)", false, false},
        {R"("Locale_area": "EN", "hasMore": false, "isApplication": true)", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        // Each case needs an engine of its own, because the manager is shared per engine and the
        // previous case's would still be found. The fixture's world and host stay unused here.
        test::TestWorld w;
        RecordingHost h;
        auto in = w.engine.install(h);
        w.add(managerScene(c.fields));
        w.add(menuScene);
        w.frames(1);
        Object* m = w.engine.findByName("Menu");
        EXPECT_EQ(m->find("More")->activeSelf(), c.more);
        EXPECT_EQ(m->find("Yszc")->activeSelf(), c.privacy);
    }
}

TEST_F(GameCentre, LinksAskTheHostForTheirPages) {
    withManager();
    openMenu({2026, 3, 5});
    // Drops the calls made while the manager and menu came up, so the two that follow are exactly
    // those of the two clicks.
    host.clear();
    menu()->find("More")->getComponent<MoreScript>()->clickMore();
    menu()->find("Yszc")->getComponent<YszcScripte>()->clickMore();
    ASSERT_EQ(host.calls().size(), 2u);
    EXPECT_EQ(host.calls()[0].method, "more");
    EXPECT_EQ(host.calls()[1].method, "yszc");
}

} // namespace
} // namespace cr
