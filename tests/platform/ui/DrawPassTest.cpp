#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <variant>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/render/NullPainter.h"
#include "platform/ui/Button.h"
#include "platform/ui/DrawPass.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Panel.h"
#include "platform/ui/PointerSystem.h"
#include "platform/ui/ScrollView.h"
#include "support/Boxes.h"

namespace cr {
namespace {

const Color red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1};

// The draw pass with the recording painter: no display, no font.
class DrawPassTest : public ::testing::Test {
protected:
    Object* box(const char* name, RectF r, Object* parent = nullptr) { return test::box(engine, name, r, parent); }
    static Image* paint(Object* o, Color c) { return test::paint(o, c); }
    const std::vector<DrawItem>& draw() {
        drawTree(engine, painter);
        return painter.items;
    }
    static Quad quad(RectF r, Color c) { return {r, c, {}}; }

    // GoogleTest makes a new fixture for each test, so a test starts with its own engine. Tests
    // that loop over cases share that engine and clear its roots themselves.
    Engine engine;
    NullPainter painter;
};

TEST_F(DrawPassTest, LabelSendsItsMarkupAsSpansWithItsFont) {
    auto* label = box("label", {0, 0, 600, 300})->addComponent<Text>();
    label->text = "Won <color=#ffcc00><size=60>12.50 $</size></color>\n<color=red>rare</color> <i>";
    label->fontSize = 40;
    label->color = blue;
    label->font = "DejaVu Sans";
    label->alignment = TextAnchor::Left;
    // The tag's cc is 204 in decimal, so the green channel is 204 / 255. The comparison below is
    // exact, which is why the fraction is spelled out instead of rounded.
    const Color gold{1, 204 / 255.f, 0, 1};
    // The tags cut the text into five spans. Inside both tags the size is 60 and the colour gold;
    // after the two closes the label's own 40 and blue return, so the line break is a span of its
    // own. The <i> is not a known tag and stays in the last span as text.
    TextRun want{{0, 0, 600, 300},
                 {{"Won ", 40, blue}, {"12.50 $", 60, gold}, {"\n", 40, blue}, {"rare", 40, red}, {" <i>", 40, blue}},
                 40,
                 blue,
                 TextAnchor::Left,
                 false,
                 true,
                 false,
                 -1,
                 "DejaVu Sans"};
    EXPECT_EQ(draw(), std::vector<DrawItem>{want});

    // Without markup (what an input field shows) the tags are text.
    label->markup = false;
    // With markup off the whole source is one span in the label's own size and colour. The rest of
    // the expected run stays as it was, so the flag may change nothing but the spans.
    want.spans = {{label->text, 40, blue}};
    EXPECT_EQ(draw(), std::vector<DrawItem>{want});
    label->markup = true;

    // Only tags with nothing between them: nothing to draw.
    label->text = "<size=50><color=red></color></size>";
    // A label whose spans all vanish sends no run at all, not a run with an empty list.
    EXPECT_TRUE(draw().empty());
}

TEST_F(DrawPassTest, StyledRunsShowAsWrittenUntilTheTextChanges) {
    auto* label = box("label", {0, 0, 600, 300})->addComponent<Text>();
    label->fontSize = 40;
    label->color = {0, 0, 1, 0.5f};
    label->setRuns({{"Hi, ", 60}, {"<size=999></color>x", {}, red}, {""}, {" !"}});
    EXPECT_EQ(label->text, "Hi, <size=999></color>x !");
    EXPECT_FALSE(label->markup);
    auto spans = [&] {
        const std::vector<DrawItem>& items = draw();
        return items.size() == 1 ? std::get<TextRun>(items[0]).spans : std::vector<TextSpan>{};
    };
    // A run's colour fades with the label, as a tag's does; a run without a style is the label's.
    EXPECT_EQ(spans(),
              (std::vector<TextSpan>{
                  {"Hi, ", 60, label->color}, {"<size=999></color>x", 40, {1, 0, 0, 0.5f}}, {" !", 40, label->color}}));
    // Whoever sets the text afterwards decides what shows; with markup back on, it is read.
    label->text = "<color=red>now</color>";
    label->markup = true;
    EXPECT_EQ(spans(), (std::vector<TextSpan>{{"now", 40, {1, 0, 0, 0.5f}}}));
    // A copy carries the plain text with markup off, so its tags stay text.
    label->setRuns({{"<color=red>n</color>", {}, red}});
    Object* copy = engine.instantiate(label->object(), {0, 0}, nullptr);
    EXPECT_EQ(copy->getComponent<Text>()->text, "<color=red>n</color>");
    EXPECT_FALSE(copy->getComponent<Text>()->markup);
}

TEST_F(DrawPassTest, PanelEmitsItsItemsInTreeOrderWithMasksAsClips) {
    Object* panel = box("panel", {0, 0, 1080, 1920});
    paint(panel, blue);
    Object* list = box("list", {100, 200, 800, 600}, panel);
    list->addComponent<Mask>();
    paint(list, green);
    Object* row = box("row", {0, 500, 800, 200}, list); // sticks out above the mask
    paint(row, red);
    auto* label = row->addComponent<Text>();
    label->text = "Row";
    label->fontSize = 40;
    Object* after = box("after", {0, 0, 50, 50}, panel);
    paint(after, red);

    TextRun rowText{
        {100, 700, 800, 200}, {{"Row", 40, Color{}}}, 40, Color{}, TextAnchor::Center, false, true, false, -1, {}};
    std::vector<DrawItem> want{
        quad({0, 0, 1080, 1920}, blue),
        quad({100, 200, 800, 600}, green),
        ClipPush{{100, 200, 800, 600}},
        quad({100, 700, 800, 200}, red),
        rowText,
        ClipPop{},
        quad({0, 0, 50, 50}, red),
    };
    EXPECT_EQ(draw(), want);
    EXPECT_EQ(painter.canvas, (Vec2{1080, 1920}));

    // A disabled mask still clips, for the eye as for the pointer; a disabled image draws
    // nothing, and neither does an inactive object with its subtree.
    list->getComponent<Mask>()->setEnabled(false);
    list->getComponent<Image>()->setEnabled(false);
    want.erase(want.begin() + 1);
    EXPECT_EQ(draw(), want);
    list->setActive(false);
    EXPECT_EQ(draw(), (std::vector<DrawItem>{quad({0, 0, 1080, 1920}, blue), quad({0, 0, 50, 50}, red)}));
}

TEST_F(DrawPassTest, NestedClipsAndScrollViewsPairTheirPushes) {
    Object* view = box("view", {0, 0, 500, 500});
    view->addComponent<ScrollView>();
    Object* inner = box("inner", {10, 10, 100, 100}, view);
    inner->addComponent<Mask>();
    box("empty", {0, 0, 10, 10}, inner);
    EXPECT_EQ(draw(),
              (std::vector<DrawItem>{ClipPush{{0, 0, 500, 500}}, ClipPush{{10, 10, 100, 100}}, ClipPop{}, ClipPop{}}));
}

// Hover lightens the button's own image; a press darkens a light one (and lightens a dark
// one, see the renderer's test); a button that cannot be pressed is greyed by its tint.
TEST_F(DrawPassTest, ButtonShadesItsOwnImageByState) {
    // The channels differ so that each shade can be told apart. Hover moves a channel 16 percent
    // of the way to white: 0.5 + 0.5 * 0.16 = 0.58 and 0.25 + 0.75 * 0.16 = 0.37. A press
    // multiplies colour by 0.7, so 0.5 gives 0.35. A button that is not interactable multiplies
    // all four channels by 0.6, alpha included. The cases also fix the precedence: a press wins
    // over hover, and not interactable wins over both.
    const Color base{1, 0.5f, 0.25f, 1};
    struct Case {
        const char* name;
        bool onChild, hover, press, interactable;
        Color shown;
    } cases[] = {
        {"normal", false, false, false, true, base},
        {"hovered", false, true, false, true, {1, 0.58f, 0.37f, 1}},
        {"pressed", false, true, true, true, {0.7f, 0.35f, 0.175f, 1}},
        {"not interactable", false, true, true, false, {0.6f, 0.3f, 0.15f, 0.6f}},
        {"pressed, image on a child", true, true, true, true, {0.7f, 0.35f, 0.175f, 1}},
    };
    // Shaded colours come out of float arithmetic, so they are compared with a small tolerance. An
    // untouched colour is compared exactly.
    auto near = [](Color a, Color b) {
        return std::fabs(a.r - b.r) < 1e-5f && std::fabs(a.g - b.g) < 1e-5f && std::fabs(a.b - b.b) < 1e-5f &&
               std::fabs(a.a - b.a) < 1e-5f;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the button of the case before, which would otherwise be drawn as well and break
        // the count of one item.
        engine.roots().clear();
        Object* o = box("button", {100, 100, 400, 200});
        auto* button = o->addComponent<Button>();
        Image* image = paint(c.onChild ? box("face", {0, 0, 400, 200}, o) : o, base);
        // With the image on a child, targetGraphic tells the button which image to shade. In the
        // other cases it is left unset and the button shades the image on its own object.
        if (c.onChild) button->targetGraphic = image;
        button->setHovered(c.hover);
        button->setPressed(c.press);
        button->setInteractable(c.interactable);
        const auto& items = draw();
        ASSERT_EQ(items.size(), 1u);
        EXPECT_TRUE(near(std::get<Quad>(items[0]).color, c.shown));

        // A disabled button leaves its image as it is.
        button->setEnabled(false);
        // The comparison is exact because the stored colour must come through unshaded. Hover and
        // press are not set again after the button is enabled, so the button has to keep its state
        // while disabled.
        EXPECT_EQ(std::get<Quad>(draw()[0]).color, base);
        button->setEnabled(true);
        EXPECT_TRUE(near(std::get<Quad>(draw()[0]).color, c.shown));
    }
}

TEST_F(DrawPassTest, SpriteSwapButtonShowsTheStatePictureUntinted) {
    const Sprite own = Sprite::fromPath("sprites/ui/btn_open.svg"),
                 hover = Sprite::fromPath("sprites/ui/btn_open_hover.svg"),
                 down = Sprite::fromPath("sprites/ui/btn_open_pressed.svg"),
                 off = Sprite::fromPath("sprites/ui/btn_open_disabled.svg");
    struct Case {
        const char* name;
        bool hover, press, interactable, withPressedSprite;
        Sprite shows;
    } cases[] = {
        {"normal", false, false, true, true, own},
        {"hovered", true, false, true, true, hover},
        {"pressed", true, true, true, true, down},
        {"not interactable", true, true, false, true, off},
        {"pressed without a pressed picture", true, true, true, false, own},
    };
    const Color base{1, 0.5f, 0.25f, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.roots().clear();
        Object* o = box("button", {100, 100, 400, 200});
        auto* button = o->addComponent<Button>();
        button->transition = Transition::SpriteSwap;
        button->highlightedSprite = hover;
        if (c.withPressedSprite) button->pressedSprite = down;
        button->disabledSprite = off;
        Image* image = paint(o, base);
        image->sprite = own;
        button->setHovered(c.hover);
        button->setPressed(c.press);
        button->setInteractable(c.interactable);
        EXPECT_EQ(draw(), std::vector<DrawItem>{(Quad{{100, 100, 400, 200}, base, c.shows})});

        // A disabled button gives the image back its own picture, and takes it again.
        button->setEnabled(false);
        EXPECT_EQ(std::get<Quad>(draw()[0]).picture, own);
        button->setEnabled(true);
        EXPECT_EQ(std::get<Quad>(draw()[0]).picture, c.shows);
        // Back to tinting: the swap goes.
        button->transition = Transition::ColorTint;
        button->setHovered(c.hover);
        EXPECT_EQ(std::get<Quad>(draw()[0]).picture, own);
    }
}

TEST_F(DrawPassTest, RawImageShowsItsWholePicture) {
    Object* o = box("photo", {10, 20, 300, 400});
    auto* raw = o->addComponent<RawImage>();
    EXPECT_TRUE(draw().empty()); // no picture yet
    raw->texture = Sprite::fromPath("sprites/ui/logo.svg");
    raw->color = {1, 1, 1, 0.5f};
    EXPECT_EQ(draw(), std::vector<DrawItem>{(Quad{{10, 20, 300, 400}, {1, 1, 1, 0.5f}, raw->texture})});
    // A picture with zero alpha cannot be seen, so no quad is sent for it, just as when no texture
    // is set.
    raw->color.a = 0;
    EXPECT_TRUE(draw().empty());
}

// The images inside a button show its state too (a price pill on a card), those of a button
// within it only their own.
TEST_F(DrawPassTest, ImagesInsideAButtonShowItsStateButNotThoseOfAButtonWithin) {
    // The two colours lie on either side of the choice between lightening and darkening, so one
    // press has to move them in opposite directions. The direction is therefore picked for each
    // image by its own colour, not once for the whole button.
    const Color card{0.2f, 0.2f, 0.3f, 1}, pill{1, 0.5f, 0.25f, 1};
    Object* o = box("card", {100, 100, 400, 200});
    paint(o, card);
    auto* button = o->addComponent<Button>();
    paint(box("pill", {50, 50, 100, 40}, o), pill);
    Object* inner = box("inner", {200, 50, 100, 40}, o);
    paint(inner, pill);
    inner->addComponent<Button>();
    button->setPressed(true);
    // The items follow the tree: the card's face, the pill, then the inner button's image. The
    // inner image has the same colour as the pill, so its staying unchanged shows that the nearest
    // button above an image decides its shade.
    const auto& items = draw();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_GT(std::get<Quad>(items[0]).color.r, card.r) << "a dark face lightens";
    EXPECT_LT(std::get<Quad>(items[1]).color.g, pill.g) << "a light one darkens";
    EXPECT_EQ(std::get<Quad>(items[2]).color, pill);
    button->setPressed(false);
    EXPECT_EQ(std::get<Quad>(draw()[1]).color, pill);
}

TEST_F(DrawPassTest, HigherSortOrdersDrawLaterAndThePointerMeetsWhatIsOnTop) {
    Object* front = box("front", {0, 0, 1080, 960});
    front->addComponent<Canvas>()->sortOrder = 2;
    paint(front, red);
    Object* back = box("back", {0, 0, 1080, 1920}); // later in the tree, but a lower order
    back->addComponent<Canvas>()->sortOrder = 1;
    paint(back, blue);
    // Has no canvas of its own, so it is drawn with the order of the canvas above it: after back,
    // but still before front.
    Object* onBack = box("onBack", {100, 1000, 200, 200}, back);
    paint(onBack, green);
    Object* plain = box("plain", {0, 0, 10, 10}); // no canvas: order 0, before both
    paint(plain, green);

    EXPECT_EQ(draw(), (std::vector<DrawItem>{quad({0, 0, 10, 10}, green), quad({0, 0, 1080, 1920}, blue),
                                             quad({100, 1000, 200, 200}, green), quad({0, 0, 1080, 960}, red)}));
    PointerSystem pointer(engine);
    // The point (5, 5) lies in plain, back and front alike, and the one drawn last gets it. At y
    // 1500 front has ended, since it is 960 high, so back is met there. The point (200, 1100) is
    // inside onBack, which is drawn over back.
    EXPECT_EQ(pointer.hitTest({5, 5}), front);
    EXPECT_EQ(pointer.hitTest({540, 1500}), back);
    EXPECT_EQ(pointer.hitTest({200, 1100}), onBack);
}

TEST_F(DrawPassTest, PointerIsNotHitOutsideAClip) {
    Object* list = box("list", {0, 0, 500, 500});
    list->addComponent<Mask>();
    Object* row = box("row", {0, 400, 500, 300}, list);
    paint(row, red);
    PointerSystem pointer(engine);
    // The row spans y 400 to 700 and the list ends at 500. At 450 the point is in both; at 600 it
    // is in the row but outside the clip, where nothing is drawn, so nothing may be hit.
    EXPECT_EQ(pointer.hitTest({250, 450}), row);
    EXPECT_EQ(pointer.hitTest({250, 600}), nullptr);
}

// The pointer keeps which objects can take it until the tree changes; a still pointer still
// meets whatever comes, goes or moves under it.
TEST_F(DrawPassTest, AStillPointerMeetsWhatChangesUnderIt) {
    struct Case {
        const char* name;
        std::function<void(Engine&, Object& panel, Object& button, Object& label)> change;
        const char* hit; // the name of what the pointer meets after the change, or null
    } cases[] = {
        {"nothing", nullptr, "button"},
        {"a panel shows on top", [](Engine&, Object& panel, Object&, Object&) { panel.setActive(true); }, "panel"},
        {"the button moves away",
         [](Engine&, Object&, Object& button, Object&) {
             button.rect.position = {0, 1500};
         },
         "back"},
        {"a label above it starts taking the pointer",
         [](Engine& e, Object&, Object&, Object& label) {
             label.getComponent<Text>()->raycastTarget = true;
             e.markTreeChanged();
         },
         "label"},
        {"a picture is added to the label", [](Engine&, Object&, Object&, Object& label) { paint(&label, green); },
         "label"},
        {"the button's picture is switched off",
         [](Engine&, Object&, Object& button, Object&) { button.getComponent<Image>()->setEnabled(false); }, "back"},
        {"the button is destroyed",
         [](Engine& e, Object&, Object& button, Object&) {
             e.destroy(button);
             e.frame(0);
         },
         "back"},
    };
    for (const Case& c : cases) {
        Engine world;
        auto at = [&](const char* name, RectF r, Object* parent) { return test::box(world, name, r, parent); };
        Object* back = at("back", {0, 0, 1080, 1920}, nullptr);
        paint(back, blue);
        Object* button = at("button", {100, 100, 400, 200}, back);
        paint(button, red);
        button->addComponent<Button>();
        Object* label = at("label", {100, 100, 400, 200}, back); // above the button, drawn only
        label->addComponent<Text>()->text = "Sell";
        Object* panel = at("panel", {0, 0, 1080, 960}, nullptr);
        paint(panel, green);
        panel->setActive(false);
        PointerSystem pointer(world);
        ASSERT_EQ(pointer.hitTest({300, 200}), button) << c.name;
        if (c.change) c.change(world, *panel, *button, *label);
        Object* hit = pointer.hitTest({300, 200});
        EXPECT_EQ(hit ? hit->name : std::string("none"), c.hit ? c.hit : "none") << c.name;
    }
}

TEST_F(DrawPassTest, APanelThatShowsUnderAStillPointerTakesItsHoverWithinTheLoopsPass) {
    Object* button = box("button", {100, 100, 400, 200});
    paint(button, red);
    auto* under = button->addComponent<Button>();
    Object* panel = box("panel", {0, 0, 1080, 960});
    paint(panel, green);
    auto* over = panel->addComponent<Button>();
    panel->setActive(false);
    PointerSystem pointer(engine);
    engine.input().pointer = {300, 200};
    pointer.step();
    ASSERT_TRUE(under->hovered());
    // A later step of the same pass: the pointer has not moved, but the tree has.
    engine.input().sameEvents = true;
    panel->setActive(true);
    pointer.step();
    EXPECT_FALSE(under->hovered());
    EXPECT_TRUE(over->hovered());
    // Moved out from under the pointer, the panel keeps its hover for the rest of the pass,
    // and loses it at the next pass's first step.
    panel->rect.position = {0, 1000};
    pointer.step();
    EXPECT_TRUE(over->hovered());
    engine.input().sameEvents = false;
    pointer.step();
    EXPECT_FALSE(over->hovered());
    EXPECT_TRUE(under->hovered());
}

// A painter draws a frame over the items of its last one: what it holds then is what a new
// painter draws, with fewer items, more, or others in their place.
TEST_F(DrawPassTest, AFrameDrawnOverTheLastOneEqualsOneDrawnAfresh) {
    Object* back = box("back", {0, 0, 1080, 1920});
    paint(back, blue);
    Object* row = box("row", {0, 0, 500, 100}, back);
    row->addComponent<Text>()->text = "A <color=red>long</color> label";
    Object* more = box("more", {0, 200, 500, 100}, back);
    more->addComponent<Text>()->text = "More";
    paint(box("after", {0, 400, 10, 10}, back), red);
    const std::function<void()> changes[] = {
        [&] { more->setActive(false); },
        [&] { row->getComponent<Text>()->text = "B"; },
        [&] { back->getComponent<Image>()->setEnabled(false); },
        [&] { more->setActive(true), back->getComponent<Image>()->setEnabled(true); },
    };
    draw();
    for (size_t i = 0; i < std::size(changes); ++i) {
        changes[i]();
        NullPainter fresh;
        drawTree(engine, fresh);
        EXPECT_EQ(draw(), fresh.items) << "change " << i;
    }
}

// The window shows a frame only when it differs from the last one shown, so every change that
// can be seen has to change the frame's items, and a screen left alone must not.
TEST_F(DrawPassTest, EveryVisibleChangeMakesADifferentFrame) {
    struct Case {
        const char* name;
        std::function<void(Object& panel, Object& list, Object& row)> change;
    } cases[] = {
        {"nothing", nullptr},
        {"text", [](Object&, Object&, Object& row) { row.getComponent<Text>()->text = "Other"; }},
        {"colour", [](Object&, Object&, Object& row) { row.getComponent<Image>()->color = blue; }},
        {"picture",
         [](Object&, Object&, Object& row) { row.getComponent<Image>()->sprite = Sprite::fromPath("p.svg"); }},
        {"size", [](Object&, Object&, Object& row) { row.rect.sizeDelta.x -= 1; }},
        {"position", [](Object&, Object&, Object& row) { row.rect.position.y += 0.5f; }},
        {"object switched off", [](Object&, Object&, Object& row) { row.setActive(false); }},
        {"component switched off", [](Object&, Object&, Object& row) { row.getComponent<Text>()->setEnabled(false); }},
        {"scroll", [](Object&, Object& list, Object&) { list.getComponent<ScrollView>()->scrollWheel(-1); }},
        {"object added",
         [this](Object& panel, Object&, Object&) {
             paint(box("new", {0, 0, 5, 5}, &panel), red);
         }},
        {"moved in the tree, not in place",
         [](Object& panel, Object&, Object& row) { panel.find("first")->setParent(row.parent(), true); }},
        {"button hovered", [](Object&, Object&, Object& row) { row.getComponent<Button>()->setHovered(true); }},
        {"overlay above",
         [this](Object&, Object&, Object&) {
             Object* layer = box("layer", {0, 0, 1080, 100});
             layer->addComponent<Canvas>()->sortOrder = 5;
             paint(layer, green);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.roots().clear();
        Object* panel = box("panel", {0, 0, 1080, 1920});
        paint(panel, blue);
        paint(box("first", {0, 0, 10, 10}, panel), red);
        Object* list = box("list", {0, 200, 1080, 800}, panel);
        Object* content = box("content", {0, -1200, 1080, 2000}, list);
        list->addComponent<ScrollView>()->content = content;
        Object* row = box("row", {0, 1400, 1080, 200}, content);
        paint(row, red);
        row->addComponent<Button>();
        row->addComponent<Text>()->text = "Row";
        engine.frame(1 / 60.f);
        draw();
        NullPainter shown = painter;
        engine.frame(1 / 60.f);
        if (c.change) c.change(*panel, *list, *row);
        engine.frame(1 / 60.f);
        draw();
        EXPECT_EQ(painter.sameFrame(shown), c.change == nullptr);
    }
}

} // namespace
} // namespace cr
