#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/HeadlessTarget.h"
#include "platform/render/NullPainter.h"
#include "platform/render/Renderer.h"
#include "platform/resources/MemoryPicture.h"
#include "platform/resources/Resources.h"
#include "platform/storage/TempDir.h"
#include "platform/ui/Button.h"
#include "platform/ui/DrawPass.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ScrollView.h"
#include "support/Boxes.h"
#include "support/Pictures.h"

namespace cr {
namespace {

const Color red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1}, white{1, 1, 1, 1};

class RenderTest : public ::testing::Test {
protected:
    // The directory must exist before writeAsset is used: an ofstream does not create missing
    // directories and would fail without throwing.
    void SetUp() override { std::filesystem::create_directories(assets.path / "sprites"); }

    // The renderer draws through the SDL renderer it gets from the target, so it is dropped first;
    // assigning the new target destroys the old one. The engine and its tree are kept, and the
    // same scene can be drawn again at another size.
    void resize(int w, int h) {
        renderer.reset();
        target = std::make_unique<HeadlessTarget>(w, h);
        renderer = std::make_unique<Renderer>(target->sdlRenderer());
    }

    Object* box(RectF r, Object* parent = nullptr) { return test::box(engine, "box", r, parent); }
    static Image* paint(Object* o, Color c) { return test::paint(o, c); }
    void writeAsset(const std::string& path, const std::string& text) { std::ofstream(assets.path / path) << text; }
    // Two vector pictures: "sprites/wide.svg" (200 x 100, blue with a yellow disc) and
    // "sprites/tall.svg" (30 x 90 in its view box, red over green).
    void writeWideAndTallPictures() {
        writeAsset(
            "sprites/wide.svg",
            R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100">)"
            R"(<rect width="200" height="100" fill="#0000ff"/><circle cx="50" cy="50" r="40" fill="#ff0"/></svg>)");
        writeAsset(
            "sprites/tall.svg",
            R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 30 90">)"
            R"(<rect width="30" height="45" fill="#f00"/><rect y="45" width="30" height="45" fill="#0f0"/></svg>)");
    }

    void draw() { drawTree(engine, *renderer); }

    // Where a canvas point should land, worked out here rather than asked of the renderer.
    SDL_Point expectedPixel(Vec2 p) const {
        // The canvas is scaled evenly to fit and centred. At 800 x 800 the scale is min(0.741,
        // 0.417) = 0.417, the canvas is 450 pixels wide and x0 = 175. At 540 x 960 the scale is
        // 0.5 without bars, so canvas point (250, 400) lands on pixel (125, 760).
        int w = target->width(), h = target->height();
        float s = std::min(w / 1080.f, h / 1920.f);
        float x0 = (w - 1080 * s) / 2, y0 = (h - 1920 * s) / 2;
        return {int(x0 + p.x * s), int(y0 + (1920 - p.y) * s)};
    }
    // Assumes four bytes per pixel in the order red, green, blue, alpha. Rows are stepped by the
    // pitch, which may be larger than four times the width. There is no bounds check, so x and y
    // must lie on the surface.
    SDL_Color pixel(int x, int y) const {
        const SDL_Surface* s = target->surface();
        const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    SDL_Color at(Vec2 canvasPoint) const {
        SDL_Point p = expectedPixel(canvasPoint);
        return pixel(p.x, p.y);
    }
    // Above 24 in any channel counts as drawn. The threshold ignores the faintest antialiased
    // edges on the black canvas, and coloured ink counts as well as white.
    static bool lit(SDL_Color c) { return std::max({c.r, c.g, c.b}) > 24; }

    // The order of these members matters: the engine is built from the path of assets, and the
    // renderer from target. Destruction runs the other way, so the renderer goes before the target
    // it draws on.
    test::TempDir assets;
    Engine engine{Resources(assets.path)};
    std::unique_ptr<HeadlessTarget> target = std::make_unique<HeadlessTarget>(540, 960);
    std::unique_ptr<Renderer> renderer = std::make_unique<Renderer>(target->sdlRenderer());
};

::testing::AssertionResult isColor(SDL_Color got, Color want, int tolerance = 3) {
    auto near = [&](Uint8 g, float w) { return std::abs(int(g) - int(std::lround(w * 255))) <= tolerance; };
    if (near(got.r, want.r) && near(got.g, want.g) && near(got.b, want.b)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got rgb(" << int(got.r) << "," << int(got.g) << "," << int(got.b)
                                         << "), want rgb(" << want.r * 255 << "," << want.g * 255 << "," << want.b * 255
                                         << ")";
}

// The way back from bytes to a Color, so that the renderer's bar colour can be passed to isColor
// as the wanted value.
Color of(SDL_Color c) { return {c.r / 255.f, c.g / 255.f, c.b / 255.f, 1}; }

TEST_F(RenderTest, ImagesLandOnTheirRectsWithTheCanvasCentredBetweenBars) {
    struct Case {
        // An exact fit, two surfaces with bars at the sides and one with bars above and below. At
        // 1000 x 600 the scale is 0.3125 and the side bars are 331.25 pixels wide; at 540 x 1400
        // it is 0.5 with 220 pixels above and below.
        int w, h;
    } cases[] = {{540, 960}, {800, 800}, {1000, 600}, {540, 1400}};
    paint(box({0, 0, 1080, 1920}), red);
    paint(box({100, 200, 300, 400}), green);
    for (auto c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        resize(c.w, c.h);
        draw();
        // The green box covers x 100 to 400 and y 200 to 600. The probes stand 10 to 20 units
        // either side of its edges, so a small shift, a wrong scale or a flipped y shows as the
        // wrong colour.
        EXPECT_TRUE(isColor(at({250, 400}), green));
        EXPECT_TRUE(isColor(at({110, 590}), green));
        EXPECT_TRUE(isColor(at({90, 400}), red));
        EXPECT_TRUE(isColor(at({250, 620}), red));
        EXPECT_TRUE(isColor(at({250, 180}), red));
        EXPECT_TRUE(isColor(at({1070, 1910}), red));
        // The space beside or above and below the canvas.
        bool wide = c.w * 1920 > c.h * 1080;
        // Two pixels in from opposite edges of the surface, so both bars are checked. The aspect
        // ratios are compared by cross multiplication, which keeps the test in whole numbers.
        SDL_Point bar = wide ? SDL_Point{2, c.h / 2} : SDL_Point{c.w / 2, 2};
        SDL_Point otherBar = wide ? SDL_Point{c.w - 3, c.h / 2} : SDL_Point{c.w / 2, c.h - 3};
        // An exact fit has no bars, and the same two points would then lie on the red background.
        if (c.w * 1920 != c.h * 1080) {
            EXPECT_TRUE(isColor(pixel(bar.x, bar.y), of(Renderer::barColor)));
            EXPECT_TRUE(isColor(pixel(otherBar.x, otherBar.y), of(Renderer::barColor)));
        }
    }
}

TEST_F(RenderTest, ScreenAndCanvasPointsMapBothWays) {
    struct Case {
        int w, h;
        SDL_Point px;
        Vec2 canvas;
    } cases[] = {
        {540, 960, {0, 960}, {0, 0}},         {540, 960, {270, 480}, {540, 960}}, {540, 960, {540, 0}, {1080, 1920}},
        {800, 800, {175, 800}, {0, 0}},       {800, 800, {625, 0}, {1080, 1920}}, {1080, 960, {270, 960}, {0, 0}},
        {1080, 960, {540, 240}, {540, 1440}},
    };
    for (auto c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h) + " at " + std::to_string(c.px.x) + "," +
                     std::to_string(c.px.y));
        resize(c.w, c.h);
        Vec2 p = renderer->toCanvas(c.px.x, c.px.y);
        EXPECT_NEAR(p.x, c.canvas.x, 0.01);
        EXPECT_NEAR(p.y, c.canvas.y, 0.01);
        Vec2 back = renderer->toScreen(p);
        EXPECT_NEAR(back.x, c.px.x, 0.01);
        EXPECT_NEAR(back.y, c.px.y, 0.01);
    }
}

TEST_F(RenderTest, ScrollViewClipsItsSubtreeAndNestedViewsIntersect) {
    Object* single = box({200, 400, 400, 400});
    single->addComponent<ScrollView>();
    paint(box({-200, -400, 1080, 1920}, single), blue);

    Object* outer = box({200, 1000, 400, 400});
    outer->addComponent<ScrollView>();
    Object* inner = box({200, 0, 400, 400}, outer);
    inner->addComponent<ScrollView>();
    paint(box({-1000, -1000, 3000, 3000}, inner), green);

    // Drawn after the views: the clip must be back to the whole canvas.
    paint(box({800, 100, 100, 100}), red);
    draw();

    struct Probe {
        Vec2 at;
        Color want;
    } probes[] = {
        {{400, 600}, blue},          {{150, 600}, {0, 0, 0, 1}},  {{650, 600}, {0, 0, 0, 1}},
        {{400, 850}, {0, 0, 0, 1}},  {{400, 350}, {0, 0, 0, 1}},  {{500, 1200}, green},
        {{300, 1200}, {0, 0, 0, 1}}, {{700, 1200}, {0, 0, 0, 1}}, {{850, 150}, red},
    };
    for (auto p : probes) {
        SCOPED_TRACE("at " + std::to_string(p.at.x) + "," + std::to_string(p.at.y));
        EXPECT_TRUE(isColor(at(p.at), p.want));
    }
}

TEST_F(RenderTest, FilledImageShowsOnlyItsLeftPart) {
    // Green on its left half, blue on its right: cut, not squeezed, shows no blue.
    writeAsset("sprites/fill-halves.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="32">)"
                                          R"(<rect width="32" height="32" fill="#00ff00"/>)"
                                          R"(<rect x="32" width="32" height="32" fill="#0000ff"/></svg>)");
    struct Case {
        const char* name;
        float radius;
        const char* sprite;
    } cases[] = {{"solid", 0, ""}, {"rounded", 40, ""}, {"sprite", 0, "sprites/fill-halves.svg"}};
    // A plain rectangle, a rounded one and a picture are all filled to one half, so the cut has to
    // hold for each of these ways of drawing an image.
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        engine.roots().clear();
        Image* image = paint(box({100, 100, 800, 400}), green);
        image->cornerRadius = c.radius;
        image->sprite = Sprite::fromPath(c.sprite);
        image->filled = true;
        image->fillAmount = 0.5f;
        draw();
        // Half of the width from 100 to 900 ends at x = 500, and the middle probes stand 20 units
        // either side of it. A picture squeezed into the half would already be blue at 480, since
        // its colours would change at 300.
        EXPECT_TRUE(isColor(at({300, 300}), green));
        EXPECT_TRUE(isColor(at({480, 300}), green));
        EXPECT_TRUE(isColor(at({520, 300}), {0, 0, 0, 1}));
        EXPECT_TRUE(isColor(at({700, 300}), {0, 0, 0, 1}));
    }
}

TEST_F(RenderTest, RoundedRectangleCutsItsCornersOnly) {
    const Color black{0, 0, 0, 1};
    paint(box({100, 100, 400, 400}), green)->cornerRadius = 80;
    draw();
    // Each probe for the lower left corner, mirrored to the other three.
    struct Probe {
        Vec2 at;
        Color want;
    } probes[] = {
        {{104, 104}, black}, {{130, 130}, green}, {{300, 104}, green}, {{104, 300}, green}, {{300, 300}, green},
    };
    for (auto p : probes)
        for (Vec2 mirror : {Vec2{0, 0}, Vec2{1, 0}, Vec2{0, 1}, Vec2{1, 1}}) {
            // The box runs from 100 to 500, so 600 minus a coordinate mirrors it about the middle
            // at 300: 104 becomes 496.
            Vec2 q{mirror.x ? 600 - p.at.x : p.at.x, mirror.y ? 600 - p.at.y : p.at.y};
            SCOPED_TRACE("at " + std::to_string(q.x) + "," + std::to_string(q.y));
            EXPECT_TRUE(isColor(at(q), p.want));
        }
}

TEST_F(RenderTest, PictureIsStretchedOrKeepsItsAspect) {
    // Twice as wide as high: kept, it fills only a band across the middle of a square.
    writeAsset("sprites/wide.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100">)"
                                   R"(<rect width="200" height="100" fill="#0000ff"/></svg>)");
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "preserveAspect" : "stretched");
        engine.roots().clear();
        Image* image = paint(box({200, 200, 600, 600}), white);
        image->sprite = Sprite::fromPath("sprites/wide.svg");
        image->preserveAspect = keep;
        draw();
        // With its aspect kept, the 2 to 1 picture is 600 x 300 in the 600 square and covers y 350
        // to 650. The probes at y 750 and 250 are then black, while (220, 500) shows that the band
        // still reaches the left side.
        EXPECT_TRUE(isColor(at({500, 500}), blue));
        EXPECT_TRUE(isColor(at({500, 750}), keep ? Color{0, 0, 0, 1} : blue));
        EXPECT_TRUE(isColor(at({500, 250}), keep ? Color{0, 0, 0, 1} : blue));
        EXPECT_TRUE(isColor(at({220, 500}), blue));
    }
}

TEST_F(RenderTest, APictureFromMemoryShowsWholeOrCutFromItsBottomLeft) {
    // Decoded from PNG bytes as a fetch returns them; pixel (x, y) from the top left has red
    // 60 x and green 100 y.
    MemoryPicture picture = MemoryPicture::decode(test::numberedPictureFile(true), "numbered");
    auto shade = [](int column, int rowFromTop) {
        return Color{column * 60 / 255.f, rowFromTop * 100 / 255.f, 7 / 255.f, 1};
    };
    struct Case {
        const char* name;
        Sprite sprite;
        int columns, rows;
        int firstColumn, bottomRowFromTop;
    };
    std::vector<Case> cases = {
        {"whole", picture.whole(), 4, 3, 0, 2},
        {"bottom left 2 x 1", picture.cut({0, 0, 2, 1}, {0, 0}), 2, 1, 0, 2},
        {"top right 1 x 2", picture.cut({3, 1, 1, 2}, {0, 0}), 1, 2, 3, 1},
    };
    // Nearest pixels, each shown as a block of 100 canvas units: the middle of each block
    // shows that pixel alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.roots().clear();
        Image* image = paint(box({0, 0, 100.f * c.columns, 100.f * c.rows}), white);
        image->sprite = c.sprite;
        draw();
        for (int col = 0; col < c.columns; ++col)
            for (int row = 0; row < c.rows; ++row)
                EXPECT_TRUE(isColor(at({100.f * col + 50, 100.f * row + 50}),
                                    shade(c.firstColumn + col, c.bottomRowFromTop - row), 12))
                    << "block " << col << "," << row;
    }
}

// Hover lightens; a press lightens a dark button further and darkens a light one, so both
// states show on any colour.
TEST_F(RenderTest, ButtonStateShadesItsImage) {
    const Color light{1, 0.5f, 1, 1}, dark{0.2f, 0.2f, 0.3f, 1};
    struct Case {
        const char* name;
        Color base;
        bool onChild, hovered, pressed;
        Color shown;
    } cases[] = {
        {"normal", light, false, false, false, light},
        {"hovered", light, false, true, false, {1, 0.58f, 1, 1}},
        {"pressed", light, false, true, true, {0.7f, 0.35f, 0.7f, 1}},
        {"pressed, image on a child", light, true, true, true, {0.7f, 0.35f, 0.7f, 1}},
        {"dark, hovered", dark, false, true, false, {0.328f, 0.328f, 0.412f, 1}},
        {"dark, pressed", dark, false, true, true, {0.456f, 0.456f, 0.524f, 1}},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        engine.roots().clear();
        Object* o = box({100, 100, 400, 200});
        auto* button = o->addComponent<Button>();
        Image* image = paint(c.onChild ? box({0, 0, 400, 200}, o) : o, c.base);
        // With the image on the button's own object no target is set, so those cases also check
        // that the button finds that image by itself.
        if (c.onChild) button->targetGraphic = image;
        button->setHovered(c.hovered);
        button->setPressed(c.pressed);
        draw();
        EXPECT_TRUE(isColor(at({300, 200}), c.shown));
    }
}

TEST_F(RenderTest, TextDrawsInsideItsRectAlignedByItsAnchor) {
    struct Case {
        const char* text;
        int fontSize;
        TextAnchor alignment;
        bool wrap, bestFit;
        int column, row; // where the ink sits: 0 start, 1 middle, 2 end
    } cases[] = {
        {"Open case", 60, TextAnchor::TopLeft, false, false, 0, 0},
        {"Open case", 60, TextAnchor::Center, false, false, 1, 1},
        {"Open case", 60, TextAnchor::BottomRight, false, false, 2, 2},
        {"宝箱", 80, TextAnchor::Right, false, false, 2, 1},
        {"first line\nsecond", 50, TextAnchor::Bottom, false, false, 1, 2},
        {"a label long enough to wrap over several lines", 50, TextAnchor::TopLeft, true, false, 0, 0},
        {"far too big to fit without shrinking", 160, TextAnchor::Center, true, true, 1, 1},
        {"BIG", 400, TextAnchor::Left, false, true, 0, 1},
        // Marked up: wrapped, fitted and aligned the same way.
        {"<color=red>a label</color> long enough to <size=70>wrap</size> over several lines", 50, TextAnchor::TopLeft,
         true, false, 0, 0},
        {"<size=60>宝箱</size>宝箱宝箱宝箱宝箱宝箱宝箱宝箱宝箱宝箱宝箱宝箱宝箱宝箱", 50, TextAnchor::Right, true, false,
         2, 1},
        {"<size=200>far too big</size> to fit without <color=#00ff00>shrinking</color>", 160, TextAnchor::Center, true,
         true, 1, 1},
        {"<size=80>first</size> line\nsecond", 50, TextAnchor::BottomRight, false, false, 2, 2},
    };
    const RectF area{240, 800, 600, 300};
    for (auto c : cases) {
        SCOPED_TRACE(c.text);
        engine.roots().clear();
        auto* text = box(area)->addComponent<Text>();
        text->text = c.text;
        text->fontSize = c.fontSize;
        text->alignment = c.alignment;
        text->wrap = c.wrap;
        text->bestFit = c.bestFit;
        draw();

        SDL_Point lo = expectedPixel({area.x, area.yMax()}), hi = expectedPixel({area.xMax(), area.y});
        int inside = 0, outside = 0;
        SDL_Rect ink{hi.x, hi.y, lo.x - hi.x, lo.y - hi.y}; // grows from empty
        int x1 = lo.x, y1 = lo.y;
        for (int y = 0; y < target->height(); ++y)
            for (int x = 0; x < target->width(); ++x) {
                if (!lit(pixel(x, y))) continue;
                bool in = x >= lo.x && x < hi.x && y >= lo.y && y < hi.y;
                ++(in ? inside : outside);
                ink.x = std::min(ink.x, x), ink.y = std::min(ink.y, y);
                x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
        EXPECT_GT(inside, 100);
        EXPECT_EQ(outside, 0);
        // Ink hugs the anchored side; some slack for the font's side bearings and line gaps.
        auto placed = [](int inkStart, int inkEnd, int start, int end, int where) {
            int slack = 12;
            if (where == 0) return inkStart - start <= slack;
            if (where == 2) return end - inkEnd <= slack;
            return std::abs((inkStart + inkEnd) - (start + end)) / 2 <= slack;
        };
        EXPECT_TRUE(placed(ink.x, x1, lo.x, hi.x, c.column)) << "ink x " << ink.x << ".." << x1;
        EXPECT_TRUE(placed(ink.y, y1, lo.y, hi.y, c.row)) << "ink y " << ink.y << ".." << y1;
    }
}

// An input field's label with its caret: a bar a line high after the text before it, and a
// text too long for the field scrolled so that the caret shows, clipped to the field.
TEST_F(RenderTest, CaretStandsAfterTheTextBeforeItAndStaysInTheField) {
    const RectF area{240, 800, 600, 100};
    // Lit pixels per output column.
    auto columns = [&](const std::string& text, int32_t caret) {
        engine.roots().clear();
        Object* field = box(area);
        field->addComponent<InputField>();
        Object* label = box({0, 0, area.w, area.h}, field);
        auto* t = label->addComponent<Text>();
        t->text = text;
        t->caret = caret;
        t->alignment = TextAnchor::Left;
        t->wrap = false;
        t->fontSize = 60;
        draw();
        std::vector<int> lit(size_t(target->width()));
        // The local vector hides the fixture's function of the same name, which is why the call
        // below is qualified.
        for (int y = 0; y < target->height(); ++y)
            for (int x = 0; x < target->width(); ++x) lit[size_t(x)] += RenderTest::lit(pixel(x, y));
        return lit;
    };
    auto any = [](int n) { return n > 0; };
    // With no lit column, first gives the number of columns and last gives -1; the empty label is
    // checked by that -1. The reverse search yields the distance from the front plus one, hence
    // the subtraction in last.
    auto first = [&](const std::vector<int>& c) { return int(std::find_if(c.begin(), c.end(), any) - c.begin()); };
    auto last = [&](const std::vector<int>& c) { return int(c.rend() - std::find_if(c.rbegin(), c.rend(), any)) - 1; };
    SDL_Point lo = expectedPixel({area.x, area.yMax()}), hi = expectedPixel({area.xMax(), area.y});

    // The same text with no caret, one after it and one before it. Differences between these
    // drawings come from the caret alone, without any need to know the glyph widths.
    auto bare = columns("ab", -1), atEnd = columns("ab", 2), atStart = columns("ab", 0);
    EXPECT_GT(last(atEnd), last(bare)) << "the caret follows the text";
    EXPECT_EQ(first(atEnd), first(bare));
    EXPECT_EQ(first(atStart), lo.x) << "the caret stands at the field's left edge";
    // A line high: taller than any glyph of the text.
    int glyphs = *std::max_element(bare.begin(), bare.end());
    EXPECT_GT(atStart[size_t(lo.x)], glyphs);
    EXPECT_EQ(last(columns("", -1)), -1) << "an empty label without a caret draws nothing";
    EXPECT_EQ(first(columns("", 0)), lo.x);

    // The text has 60 characters, so the caret stands after the last one. The line has to scroll
    // left until its end is visible, and the last lit column must be the caret, not the edge of a
    // clipped glyph.
    auto scrolled = columns("a text far too long to fit inside the field it is typed into", 60);
    EXPECT_GE(first(scrolled), lo.x);
    EXPECT_LT(last(scrolled), hi.x);
    EXPECT_GT(scrolled[size_t(last(scrolled))], glyphs) << "the caret shows at the right edge";
}

TEST_F(RenderTest, ChineseTextDrawsRealGlyphs) {
    // A font without them would draw the same empty box for both characters.
    std::vector<SDL_Color> drawn[2];
    const char* glyphs[] = {"宝", "箱"};
    for (int i = 0; i < 2; ++i) {
        engine.roots().clear();
        // The roots were just cleared, so the new box is the only root and the next line can reach
        // its label again through back().
        box({340, 760, 400, 400})->addComponent<Text>()->text = glyphs[i];
        engine.roots().back()->getComponent<Text>()->fontSize = 200;
        draw();
        for (int y = 0; y < target->height(); ++y)
            for (int x = 0; x < target->width(); ++x) drawn[i].push_back(pixel(x, y));
    }
    int differing = 0;
    // Compares lit against unlit rather than exact colours, so slight differences in edge shading
    // do not count. Two identical placeholder boxes in the same place would give 0.
    for (size_t p = 0; p < drawn[0].size(); ++p) differing += lit(drawn[0][p]) != lit(drawn[1][p]);
    EXPECT_GT(differing, 200);
}

// A full stop that would start the second line goes with the character before it, in plain
// and in marked-up text alike: the second line is wider than one character, not a dot.
TEST_F(RenderTest, ClosingPunctuationNeverStartsALine) {
    for (const char* written : {"宝箱宝箱。", "<color=#ffffff>宝箱宝箱。</color>"}) {
        SCOPED_TRACE(written);
        engine.roots().clear();
        // Room for four characters of 100 units, not five.
        auto* text = box({100, 700, 450, 500})->addComponent<Text>();
        text->text = written;
        text->fontSize = 100;
        text->alignment = TextAnchor::TopLeft;
        draw();
        // Each entry holds a row's y and its lit width, the last lit x minus the first. Rows
        // without ink are left out, and the gaps they leave in y separate the lines below.
        std::vector<std::pair<int, int>> rows; // the lit x range of each pixel row, top down
        for (int y = 0; y < target->height(); ++y) {
            int x0 = target->width(), x1 = -1;
            for (int x = 0; x < target->width(); ++x)
                if (lit(pixel(x, y))) x0 = std::min(x0, x), x1 = std::max(x1, x);
            if (x1 >= 0) rows.emplace_back(y, x1 - x0);
        }
        ASSERT_FALSE(rows.empty());
        // The lines are the runs of lit rows; the widest row of the last run measures it.
        int lines = 1, lastWidth = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            // A jump of more than one row starts a new line and resets the width, so the value
            // left at the end belongs to the last line. This relies on the glyphs having no empty
            // pixel row inside them.
            if (i > 0 && rows[i].first > rows[i - 1].first + 1) ++lines, lastWidth = 0;
            lastWidth = std::max(lastWidth, rows[i].second);
        }
        EXPECT_EQ(lines, 2);
        // One character of 100 canvas units measured in output pixels, 50 at this size. A line
        // holding just the full stop would be far narrower than that.
        const int glyph = expectedPixel({100, 0}).x - expectedPixel({0, 0}).x;
        EXPECT_GT(lastWidth, glyph);
    }
}

TEST_F(RenderTest, AWordWiderThanItsLabelBreaksInsideIt) {
    auto* text = box({100, 700, 300, 600})->addComponent<Text>();
    text->text = "Supercalifragilistic";
    text->fontSize = 60;
    text->alignment = TextAnchor::TopLeft;
    draw();
    const SDL_Point right = expectedPixel({400, 0});
    int litRows = 0, pixelsPast = 0, lines = 0;
    bool lastLit = false;
    for (int y = 0; y < target->height(); ++y) {
        bool rowLit = false;
        for (int x = 0; x < target->width(); ++x)
            if (lit(pixel(x, y))) {
                rowLit = true;
                pixelsPast += x > right.x;
            }
        litRows += rowLit;
        lines += rowLit && !lastLit;
        lastLit = rowLit;
    }
    EXPECT_GT(litRows, 0);
    EXPECT_EQ(pixelsPast, 0); // nothing sticks out on the right
    EXPECT_GE(lines, 2);
}

TEST_F(RenderTest, MarkupDrawsEachSpanInItsSizeAndColourOnItsLine) {
    auto* text = box({140, 660, 800, 600})->addComponent<Text>();
    text->text = "<color=red>small red</color>\n<size=140><color=#00ff00>BIG</color></size>";
    text->fontSize = 60;
    draw();
    int redTop = target->height(), redBottom = 0, greenTop = target->height(), greenBottom = 0, other = 0;
    for (int y = 0; y < target->height(); ++y)
        for (int x = 0; x < target->width(); ++x) {
            SDL_Color c = pixel(x, y);
            if (!lit(c)) continue;
            if (c.r > 24 && c.g <= 24 && c.b <= 24) redTop = std::min(redTop, y), redBottom = std::max(redBottom, y);
            else if (c.g > 24 && c.r <= 24 && c.b <= 24)
                greenTop = std::min(greenTop, y), greenBottom = std::max(greenBottom, y);
            else
                ++other;
        }
    ASSERT_LT(redTop, redBottom);
    ASSERT_LT(greenTop, greenBottom);
    EXPECT_EQ(other, 0); // the label's white shows nowhere
    EXPECT_LT(redBottom, greenTop);
    EXPECT_GT(greenBottom - greenTop, 2 * (redBottom - redTop));
}

TEST_F(RenderTest, LabelFontIsAFileOrAnInstalledFontWithTheGameFontForWhatItLacks) {
    std::filesystem::create_directories(assets.path / "fonts");
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", assets.path / "fonts/own.ttf");
    auto drawn = [&](const char* text, const char* font) {
        engine.roots().clear();
        auto* label = box({140, 760, 800, 400})->addComponent<Text>();
        label->text = text;
        label->font = font;
        label->fontSize = 120;
        draw();
        std::vector<bool> ink;
        for (int y = 0; y < target->height(); ++y)
            for (int x = 0; x < target->width(); ++x) ink.push_back(lit(pixel(x, y)));
        return ink;
    };
    auto differing = [](const std::vector<bool>& a, const std::vector<bool>& b) {
        int n = 0;
        for (size_t p = 0; p < a.size(); ++p) n += a[p] != b[p];
        return n;
    };
    EXPECT_GT(differing(drawn("Hamburg", ""), drawn("Hamburg", "DejaVu Sans")), 200);
    EXPECT_EQ(differing(drawn("Hamburg", "DejaVu Sans"), drawn("Hamburg", "fonts/own.ttf")), 0);
    // That font has no Chinese: the game's font draws it, real glyphs rather than one box.
    EXPECT_GT(differing(drawn("宝", "DejaVu Sans"), drawn("箱", "DejaVu Sans")), 200);

    engine.log().clear();
    std::vector<bool> unknown = drawn("Hamburg", "No Such Font Family");
    drawn("Hamburg", "No Such Font Family");
    EXPECT_GT(std::count(unknown.begin(), unknown.end(), true), 200);
    long reports = std::count_if(engine.log().lines().begin(), engine.log().lines().end(), [](const std::string& l) {
        return l.find("No Such Font Family") != std::string::npos;
    });
    EXPECT_EQ(reports, 1);
}

TEST_F(RenderTest, HiddenObjectsAndComponentsDrawNothing) {
    struct Case {
        const char* name;
        // Each case changes one thing about a scene that was visible a moment ago. The lambdas
        // take the objects as arguments because these are built anew for each case, after the
        // table.
        std::function<void(Object& parent, Object& child, Image& image)> hide;
    } cases[] = {
        {"inactive object", [](Object&, Object& child, Image&) { child.setActive(false); }},
        {"inactive parent", [](Object& parent, Object&, Image&) { parent.setActive(false); }},
        {"disabled image", [](Object&, Object&, Image& image) { image.setEnabled(false); }},
        {"being destroyed", [this](Object&, Object& child, Image&) { engine.destroy(child); }},
        {"transparent", [](Object&, Object&, Image& image) { image.color.a = 0; }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine.roots().clear();
        Object* parent = box({0, 0, 1080, 1920});
        Object* child = box({100, 100, 400, 400}, parent);
        Image* image = paint(child, red);
        draw();
        // The box must be visible before it is hidden, otherwise the black pixel at the end would
        // prove nothing. ASSERT stops the test here when that fails. The second draw also has to
        // clear the red left by the first.
        ASSERT_TRUE(isColor(at({300, 300}), red));
        c.hide(*parent, *child, *image);
        draw();
        EXPECT_TRUE(isColor(at({300, 300}), {0, 0, 0, 1}));
    }
}

TEST_F(RenderTest, ChildrenAndHigherSortOrdersDrawOnTop) {
    // The two roots overlap in the lower half. In tree order the blue one would cover the red one
    // there, so red at (540, 400) shows that sortOrder decides. The green child lies where only
    // its parent is, and has to cover it.
    Object* front = box({0, 0, 1080, 960});
    front->addComponent<Canvas>()->sortOrder = 2;
    paint(front, red);
    Object* back = box({0, 0, 1080, 1920}); // later in the tree, but a lower order
    back->addComponent<Canvas>()->sortOrder = 1;
    paint(back, blue);
    paint(box({100, 1000, 200, 200}, back), green);
    draw();
    EXPECT_TRUE(isColor(at({540, 400}), red));
    EXPECT_TRUE(isColor(at({540, 1500}), blue));
    EXPECT_TRUE(isColor(at({200, 1100}), green));
}

TEST_F(RenderTest, UnusablePictureIsReportedOnceAndSkipped) {
    writeAsset("sprites/not-a-picture.svg", "this is not a picture");
    // One path has no file behind it and the other a file that cannot be parsed; both must end the
    // same way.
    for (const char* path : {"sprites/nowhere-to-be-found.svg", "sprites/not-a-picture.svg"}) {
        SCOPED_TRACE(path);
        engine.roots().clear();
        engine.log().clear();
        paint(box({100, 100, 400, 400}), red)->sprite = Sprite::fromPath(path);
        // A good image after the bad one shows that the failure skips only the image concerned and
        // the rest of the tree is still drawn.
        paint(box({600, 100, 400, 400}), green);
        draw();
        // A second frame with the same bad picture: it must stay undrawn and must not add another
        // line to the log.
        draw();
        EXPECT_TRUE(isColor(at({300, 300}), {0, 0, 0, 1}));
        EXPECT_TRUE(isColor(at({800, 300}), green));
        long reports = std::count_if(engine.log().lines().begin(), engine.log().lines().end(),
                                     [&](const std::string& l) { return l.find(path) != std::string::npos; });
        EXPECT_EQ(reports, 1);
    }
}

// A picture is made (and so reported, when it cannot be) only once it reaches into view.
TEST_F(RenderTest, PictureOutsideTheClipIsNotMadeUntilItShows) {
    writeAsset("sprites/scrolled-away.svg", "this is not a picture");
    Object* view = box({200, 400, 400, 400});
    view->addComponent<ScrollView>();
    Object* content = box({0, 0, 400, 400}, view);
    // The view ends at y = 800 and this box begins at 400 + 900 = 1300, so none of it is inside
    // the clip.
    Object* far = box({0, 900, 400, 400}, content); // above the view
    paint(far, red)->sprite = Sprite::fromPath("sprites/scrolled-away.svg");
    paint(box({0, 0, 400, 400}, content), green);
    engine.log().clear();
    draw();
    EXPECT_TRUE(isColor(at({400, 600}), green));
    // The streamed front() is evaluated only when the expectation fails, that is when the log has
    // a line, so it is not called on an empty list.
    EXPECT_TRUE(engine.log().lines().empty()) << engine.log().lines().front();

    // The box now spans y 600 to 1000 and overlaps the view up to 800. The position is written
    // straight into the field, so markTreeChanged() has to tell the engine before the next draw.
    // The report in the log then proves that the picture was tried.
    content->rect.position = {0, -700}; // scrolled: the far box now reaches into view
    engine.markTreeChanged();
    draw();
    EXPECT_EQ(std::count_if(engine.log().lines().begin(), engine.log().lines().end(),
                            [](const std::string& l) { return l.find("scrolled-away.svg") != std::string::npos; }),
              1);
}

// Labels out of sight are skipped by their measure, not by their rect: a label whose rect
// lies outside a scroll view but whose text reaches into it (one long line, or wrapped lines
// running down past its rect) still shows there, and one that is wholly out of sight until
// scrolled shows once it is scrolled in.
TEST_F(RenderTest, ALineOfTextOutsideItsRectStillShowsWhereItReachesIntoTheClip) {
    // A scroll view at 200..600 both ways, and in its content a label.
    auto label = [&](RectF rect, TextAnchor alignment, const char* line, bool wrap) {
        engine.roots().clear();
        Object* view = box({200, 400, 400, 400});
        view->addComponent<ScrollView>();
        Object* content = box({0, 0, 400, 400}, view);
        auto* text = box(rect, content)->addComponent<Text>();
        text->text = line;
        text->fontSize = 120;
        text->alignment = alignment;
        text->wrap = wrap;
        return content;
    };
    auto inkNear = [&](Vec2 canvasPoint, int reach = 12) {
        SDL_Point p = expectedPixel(canvasPoint);
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx)
                if (lit(pixel(p.x + dx, p.y + dy))) return true;
        return false;
    };
    struct Case {
        RectF rect; // in the content
        TextAnchor alignment;
        const char* line;
        bool wrap;
        Vec2 inkAt; // a canvas point inside the view that the overflowing text covers
    } cases[] = {
        {{-300, 150, 200, 100}, TextAnchor::Left, "WWWWWWWWWWWWWWWWWWWW", false, {210, 600}}, // runs right into it
        {{500, 150, 200, 100}, TextAnchor::Right, "WWWWWWWWWWWWWWWWWWWW", false, {590, 600}}, // runs left into it
        {{100, 420, 200, 10},
         TextAnchor::Top,
         "WWWWWWWWWWWWWWWWWWWW",
         false,
         {400, 770}},                                                          // a line taller than its rect
        {{100, 420, 200, 10}, TextAnchor::Top, "W W W W W", true, {400, 600}}, // its later lines reach down into it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rect.x) + "," + std::to_string(c.rect.y) + (c.wrap ? " wrapped" : ""));
        label(c.rect, c.alignment, c.line, c.wrap);
        draw();
        EXPECT_TRUE(inkNear(c.inkAt));
    }

    // Wholly out of sight below the view, then scrolled in.
    for (bool wrap : {false, true}) {
        SCOPED_TRACE(wrap ? "wrapped" : "one line");
        Object* content = label({0, -300, 400, 100}, TextAnchor::Center, "WWWW", wrap);
        draw();
        for (float y = 410; y < 800; y += 8) EXPECT_FALSE(inkNear({400, y})) << y;
        content->rect.position = {0, 450};
        engine.markTreeChanged();
        draw();
        EXPECT_TRUE(inkNear({400, 600}, 60)) << "not drawn once scrolled in";
    }
}

// The window rasterises a frame's new vector pictures side by side before drawing it; the
// frame must come out as drawing them one by one makes it, and what is clipped away is left.
TEST_F(RenderTest, AFramePreparedAheadDrawsAsTheFrameDrawnPictureByPicture) {
    writeWideAndTallPictures();
    writeAsset("sprites/scrolled-away.svg", "this is not a picture");
    paint(box({100, 100, 600, 600}), white)->sprite = Sprite::fromPath("sprites/wide.svg");
    Image* kept = paint(box({700, 100, 300, 300}), white);
    kept->sprite = Sprite::fromPath("sprites/wide.svg");
    kept->preserveAspect = true;
    paint(box({100, 800, 200, 700}), Color{1, 1, 1, 0.5f})->sprite = Sprite::fromPath("sprites/tall.svg");
    Object* view = box({400, 800, 500, 500});
    view->addComponent<ScrollView>();
    Object* content = box({0, 0, 500, 500}, view);
    paint(box({0, 0, 500, 500}, content), white)->sprite = Sprite::fromPath("sprites/tall.svg");
    paint(box({0, 900, 400, 400}, content), red)->sprite = Sprite::fromPath("sprites/scrolled-away.svg");
    engine.log().clear();

    NullPainter frame;
    drawTree(engine, frame);
    HeadlessTarget byOne(540, 960);
    {
        Renderer plain(byOne.sdlRenderer());
        frame.replay(plain);
    }
    renderer->prepare(engine, frame.items);
    frame.replay(*renderer);

    EXPECT_EQ(test::rowsThatDiffer(target->surface(), byOne.surface()), 0) << "rows that differ";
    EXPECT_TRUE(isColor(at({400, 400}), blue));
    EXPECT_TRUE(engine.log().lines().empty()) << engine.log().lines().front();
}

// What a frame clips away is made ahead on the helper; once scrolled into sight it must draw
// as a frame that makes it itself draws it, and a picture that cannot be drawn is still
// reported only once it shows, and once.
TEST_F(RenderTest, PicturesMadeAheadOfAScrollDrawAsPicturesMadeInTheFrame) {
    writeWideAndTallPictures();
    writeAsset("sprites/broken.svg", "this is not a picture");
    Object* view = box({200, 400, 600, 600});
    view->addComponent<ScrollView>();
    Object* content = box({0, 0, 600, 600}, view);
    paint(box({0, 0, 600, 600}, content), white)->sprite = Sprite::fromPath("sprites/tall.svg");
    // Below the view until scrolled: the same picture at another size, another picture kept
    // to its aspect, and one that cannot be drawn.
    paint(box({0, -600, 300, 500}, content), white)->sprite = Sprite::fromPath("sprites/tall.svg");
    Image* kept = paint(box({300, -600, 300, 300}, content), white);
    kept->sprite = Sprite::fromPath("sprites/wide.svg");
    kept->preserveAspect = true;
    paint(box({300, -400, 300, 300}, content), red)->sprite = Sprite::fromPath("sprites/broken.svg");
    engine.log().clear();

    auto windowFrame = [&] {
        NullPainter frame;
        drawTree(engine, frame);
        renderer->prepare(engine, frame.items);
        frame.replay(*renderer);
    };
    windowFrame();
    EXPECT_TRUE(engine.log().lines().empty()) << engine.log().lines().front();
    // Time for the helper; the frame below is the same whether it made them or not.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    content->rect.position = {0, 600};
    engine.markTreeChanged();
    windowFrame();
    windowFrame();

    HeadlessTarget byItself(540, 960);
    {
        Renderer plain(byItself.sdlRenderer());
        drawTree(engine, plain);
    }
    EXPECT_EQ(test::rowsThatDiffer(target->surface(), byItself.surface()), 0) << "rows that differ";
    EXPECT_TRUE(isColor(at({350, 850}), {1, 0, 0, 1})); // the tall picture's upper half, scrolled in
    EXPECT_EQ(std::count_if(engine.log().lines().begin(), engine.log().lines().end(),
                            [](const std::string& l) { return l.find("broken.svg") != std::string::npos; }),
              1);
}

// A window's frame with a deadline leaves what it lacks to the frames after it: the pictures
// its threads have not made yet, and past the deadline its labels after the first. The last
// of them must draw as a frame that makes everything at once, and the frame after one with a
// deadline makes everything again.
TEST_F(RenderTest, AFrameOutOfTimeShowsTheRestInTheFramesAfter) {
    writeWideAndTallPictures();
    for (int i = 0; i < 4; ++i) {
        const float x = 60 + 250.f * float(i);
        paint(box({x, 1300, 200 + 10.f * float(i), 400}), white)->sprite = Sprite::fromPath("sprites/wide.svg");
        paint(box({x, 800, 180, 450 - 20.f * float(i)}), white)->sprite = Sprite::fromPath("sprites/tall.svg");
        auto* label = box({x, 200 + 120.f * float(i), 900 - 200.f * float(i), 100})->addComponent<Text>();
        label->text = i % 2 ? "<color=yellow>price</color> " + std::to_string(i * 7) : "label " + std::to_string(i);
        label->fontSize = 40 + 6 * i;
        label->bestFit = i == 3;
    }
    engine.log().clear();

    using clock = std::chrono::steady_clock;
    auto windowFrame = [&](std::optional<clock::time_point> deadline) {
        NullPainter frame;
        drawTree(engine, frame);
        if (deadline) renderer->drawBy(*deadline);
        renderer->prepare(engine, frame.items);
        frame.replay(*renderer);
        return renderer->leftOut();
    };
    auto rowsDiffering = [&](const HeadlessTarget& other) {
        return test::rowsThatDiffer(target->surface(), other.surface());
    };
    HeadlessTarget whole(540, 960);
    {
        Renderer plain(whole.sdlRenderer());
        drawTree(engine, plain);
    }

    ASSERT_TRUE(windowFrame(clock::now() - std::chrono::seconds(1)));
    EXPECT_GT(rowsDiffering(whole), 0) << "the frame out of time showed everything";
    // The threads go on making what a frame left after it: frames that come sooner add nothing.
    for (int frames = 1; frames < 2000 && windowFrame(clock::now() - std::chrono::seconds(1)); ++frames)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(renderer->leftOut());
    EXPECT_EQ(rowsDiffering(whole), 0) << "rows that differ";

    // A frame without a deadline after one with it makes everything, what the threads that
    // frame left are making included.
    renderer = std::make_unique<Renderer>(target->sdlRenderer());
    EXPECT_TRUE(windowFrame(clock::now() - std::chrono::seconds(1)));
    EXPECT_FALSE(windowFrame(std::nullopt));
    EXPECT_EQ(rowsDiffering(whole), 0) << "rows that differ";
    EXPECT_TRUE(engine.log().lines().empty()) << engine.log().lines().front();
}
} // namespace
} // namespace cr
