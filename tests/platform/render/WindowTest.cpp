/*
 * Runs a real Window under SDL's dummy video driver and checks both directions: SDL events turned
 * into the engine's Input, and the engine's objects turned into presented or saved frames. Tests
 * push events into SDL's global queue, call pumpEvents once per simulated frame, then read the
 * Input or call drawIfChanged. The queue is shared by the whole process, so events have to be
 * pumped by the test that pushed them. Saved frames are loaded again as pictures and compared by
 * pixel.
 */
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <SDL_image.h>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/render/HeadlessTarget.h"
#include "platform/render/Window.h"
#include "platform/storage/TempDir.h"
#include "platform/ui/DrawPass.h"
#include "platform/ui/Graphics.h"
#include "support/Pictures.h"

namespace cr {
namespace {

// The which field tells a real mouse from the mouse events SDL makes up for touches, which carry
// SDL_TOUCH_MOUSEID. The default 0 passes for a real mouse.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = button;
    e.button.x = x, e.button.y = y;
    return e;
}
SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x, e.motion.y = y;
    return e;
}
// SDL gives finger positions as fractions of the window from its top-left corner, unlike mouse
// positions, which are in window points.
SDL_Event fingerEvent(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x, e.tfinger.y = y;
    return e;
}
// SDL carries the wheel turn twice, whole and precise. A half step becomes 0 in the whole field,
// so a reader of that one would lose it; the case expecting 1.5 from 1 and 0.5 depends on the
// precise field.
SDL_Event wheel(float steps, bool flipped) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.preciseY = steps;
    e.wheel.y = int(steps);
    e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    return e;
}
SDL_Event key(SDL_Keycode sym, bool repeat, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    return e;
}
SDL_Event typed(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // The event holds a fixed array, so a longer text would be cut to fit, with its terminator
    // kept.
    SDL_strlcpy(e.text.text, text, sizeof e.text.text);
    return e;
}
// The frame's keys in a few words: "Enter", text as it came in quotes.
std::string keysOf(const Input& in) {
    // Indexed by the numeric value of Key, so the order here must follow that enum, and a key
    // added to it needs a name here too. Text never reaches the table, as it takes the other
    // branch.
    static const char* names[] = {"", "Enter", "Backspace", "Delete", "Left", "Right", "Home", "End", "Tab"};
    std::string out;
    for (auto& k : in.keys)
        out += (out.empty() ? "" : " ") + (k.key == Key::Text ? "'" + k.text + "'" : std::string(names[int(k.key)]));
    return out;
}

SDL_Event ofType(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
}

// Each case is a run of frames: the events of each frame, then what the last frame shows.
TEST(WindowTest, EventsBecomeInputInCanvasUnits) {
    // The last argument 0 keeps a driver already set in the environment. The call has to come
    // before the Window, since SDL picks its driver when video starts.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    Engine engine;
    Window window(engine.log(), {540, 960, {}, {}}); // half the canvas: one window point is two canvas units
    // SDL's clipboard needs the video subsystem running, so the text is set after the Window
    // exists.
    ASSERT_EQ(SDL_SetClipboardText("765 611"), 0) << SDL_GetError();
    struct Case {
        const char* name;
        // The outer list is frames, the inner one a frame's events. An empty inner list still
        // pumps once, which is how a case shows what lasts into a quiet frame and what is cleared.
        std::vector<std::vector<SDL_Event>> frames;
        std::function<void(const Input&)> check;
    } cases[] = {
        {"motion, y up",
         {{mouseMotion(54, 96)}},
         [](const Input& in) {
             EXPECT_FLOAT_EQ(in.pointer.x, 108);
             // Window y runs down and canvas y runs up: 96 points are 192 units from the top, and
             // 1920 - 192 = 1728.
             EXPECT_FLOAT_EQ(in.pointer.y, 1728);
             EXPECT_FALSE(in.pointerDown || in.pointerHeld || in.pointerUp);
         }},
        {"press",
         {{mouseButton(SDL_MOUSEBUTTONDOWN, 270, 480)}},
         [](const Input& in) {
             EXPECT_TRUE(in.pointerDown && in.pointerHeld);
             EXPECT_FLOAT_EQ(in.pointer.x, 540);
             EXPECT_FLOAT_EQ(in.pointer.y, 960);
         }},
        {"held on the next frame",
         {{mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10)}, {}},
         [](const Input& in) { EXPECT_TRUE(in.pointerHeld && !in.pointerDown && !in.pointerUp); }},
        {"release",
         {{mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10)}, {mouseButton(SDL_MOUSEBUTTONUP, 20, 940)}},
         [](const Input& in) {
             EXPECT_TRUE(in.pointerUp && !in.pointerHeld && !in.pointerDown);
             // The release moves the pointer too: 1920 - 940 * 2 = 40, not the height of the
             // press.
             EXPECT_FLOAT_EQ(in.pointer.y, 40);
         }},
        {"click within one frame",
         {{mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10), mouseButton(SDL_MOUSEBUTTONUP, 10, 10)}},
         [](const Input& in) { EXPECT_TRUE(in.pointerDown && in.pointerUp && !in.pointerHeld); }},
        {"right button ignored",
         {{mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT)}},
         [](const Input& in) { EXPECT_FALSE(in.pointerDown || in.pointerHeld); }},
        {"finger drives the pointer",
         {{fingerEvent(SDL_FINGERDOWN, 7, 0.25f, 0.75f),
           mouseButton(SDL_MOUSEBUTTONDOWN, 500, 10, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
           mouseMotion(500, 10, SDL_TOUCH_MOUSEID)}},
         [](const Input& in) {
             EXPECT_TRUE(in.pointerDown && in.pointerHeld);
             // 0.25 of 1080 is 270, and 0.75 down from the top leaves a quarter of 1920, which is
             // 480. Had the touch-made mouse events counted, the pointer would have ended at
             // (1000, 1900).
             EXPECT_FLOAT_EQ(in.pointer.x, 270);
             EXPECT_FLOAT_EQ(in.pointer.y, 480);
         }},
        {"second finger ignored",
         {{fingerEvent(SDL_FINGERDOWN, 1, 0.5f, 0.5f)},
          {fingerEvent(SDL_FINGERDOWN, 2, 0.9f, 0.9f), fingerEvent(SDL_FINGERUP, 2, 0.9f, 0.9f)}},
         [](const Input& in) {
             // Both the press and the release of finger 2 must be dropped; a release matched
             // without its id would end the press of finger 1.
             EXPECT_TRUE(in.pointerHeld && !in.pointerUp);
             EXPECT_FLOAT_EQ(in.pointer.x, 540);
         }},
        {"finger lifted",
         {{fingerEvent(SDL_FINGERDOWN, 1, 0.5f, 0.5f)}, {fingerEvent(SDL_FINGERUP, 1, 0.5f, 0.1f)}},
         [](const Input& in) {
             EXPECT_TRUE(in.pointerUp && !in.pointerHeld);
             EXPECT_FLOAT_EQ(in.pointer.y, 1728);
         }},
        {"wheel away",
         {{wheel(1, false), wheel(0.5f, false)}},
         [](const Input& in) { EXPECT_FLOAT_EQ(in.wheel, 1.5f); }},
        {"wheel with flipped direction", {{wheel(2, true)}}, [](const Input& in) { EXPECT_FLOAT_EQ(in.wheel, -2); }},
        {"wheel counts per frame", {{wheel(1, false)}, {}}, [](const Input& in) { EXPECT_FLOAT_EQ(in.wheel, 0); }},
        {"escape",
         {{key(SDLK_ESCAPE, false)}},
         [](const Input& in) {
             EXPECT_TRUE(in.backDown);
             EXPECT_EQ(keysOf(in), "");
         }},
        {"escape repeating",
         {{key(SDLK_ESCAPE, false)}, {key(SDLK_ESCAPE, true)}},
         [](const Input& in) {
             // The repeat comes in a second frame, so this shows both that the first press was
             // cleared and that a held key does not go back again.
             EXPECT_FALSE(in.backDown);
             EXPECT_EQ(keysOf(in), "");
         }},
        {"other key",
         {{key(SDLK_a, false)}},
         [](const Input& in) {
             // A letter key alone types nothing; its text would arrive as a separate text event,
             // and taking both would double it.
             EXPECT_FALSE(in.backDown);
             EXPECT_EQ(keysOf(in), "");
         }},
        {"typed text and keys in their order",
         {{typed("ab"), key(SDLK_LEFT, false), typed("宝"), key(SDLK_BACKSPACE, true), key(SDLK_RETURN, false)}},
         [](const Input& in) { EXPECT_EQ(keysOf(in), "'ab' Left '宝' Backspace Enter"); }},
        {"every editing key",
         {{key(SDLK_DELETE, false), key(SDLK_RIGHT, false), key(SDLK_HOME, false), key(SDLK_END, false),
           key(SDLK_TAB, false), key(SDLK_KP_ENTER, false)}},
         [](const Input& in) { EXPECT_EQ(keysOf(in), "Delete Right Home End Tab Enter"); }},
        {"typed text per frame", {{typed("ab")}, {}}, [](const Input& in) { EXPECT_EQ(keysOf(in), ""); }},
        {"ctrl+v types the clipboard",
         {{key(SDLK_v, false), key(SDLK_v, false, KMOD_RCTRL)}},
         [](const Input& in) { EXPECT_EQ(keysOf(in), "'765 611'"); }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One Engine serves all the cases, so the Input is wiped before each. The wipe must not
        // happen between the frames of a case, whose later frames depend on what the earlier ones
        // left.
        engine.input() = {};
        for (auto& frame : c.frames) {
            // SDL copies a pushed event into its queue, so the loop's own copy may go at once. All
            // of a frame's events are queued before the single pump that handles them.
            for (SDL_Event e : frame) SDL_PushEvent(&e);
            window.pumpEvents(engine);
        }
        c.check(engine.input());
        // Lift whatever the case left down, so the next one starts clear.
        for (SDL_Event e : {fingerEvent(SDL_FINGERUP, 1, 0, 0), fingerEvent(SDL_FINGERUP, 7, 0, 0),
                            mouseButton(SDL_MOUSEBUTTONUP, 0, 0)})
            SDL_PushEvent(&e);
        window.pumpEvents(engine);
    }
    // The screen size is in window points, not canvas units, which would be 1080 x 1920.
    EXPECT_EQ(engine.screenWidth(), 540);
    EXPECT_EQ(engine.screenHeight(), 960);
    // Checked after the table, so none of its events, Escape among them, may have asked to quit.
    EXPECT_FALSE(engine.quitRequested());
    SDL_Event quit = ofType(SDL_QUIT);
    SDL_PushEvent(&quit);
    window.pumpEvents(engine);
    EXPECT_TRUE(engine.quitRequested());
}

// F11 and Alt+Enter switch full screen and reach the game as no key. Without a given size the
// window fits the display (the dummy driver's is 1024x768) and is kept for the next run, full
// screen included; a window of a given size leaves what is kept alone.
TEST(WindowTest, FullScreenKeysSwitchAndTheWindowIsKept) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    const std::filesystem::path state = std::filesystem::path(testing::TempDir()) / "window-kept/caseroll/window";
    // A geometry left by an earlier test run would replace the fitted size that the first run
    // expects.
    std::filesystem::remove_all(state.parent_path());
    Engine engine;
    auto run = [&](WindowSetup setup, std::vector<SDL_Event> events) {
        // The Window lives for one call of this lambda and is destroyed at its end, so the next
        // call starts like a new run of the program, with the state file as the link between them.
        Window window(engine.log(), setup);
        for (SDL_Event e : events) SDL_PushEvent(&e);
        window.pumpEvents(engine);
        EXPECT_EQ(keysOf(engine.input()), "");
    };
    // Zero width and height mean no given size. The fitted window is as tall as the display, 768,
    // and 768 * 9 / 16 = 432. That windowed size is what must be kept, even though the run ends in
    // full screen.
    run({0, 0, state, {}}, {key(SDLK_F11, false)});
    auto kept = readWindowGeometry(state);
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->fullScreen);
    EXPECT_EQ(kept->width, 432);
    EXPECT_EQ(kept->height, 768);

    // The key switches rather than sets: had the kept full screen been ignored, Alt+Enter would
    // have turned it on and the file would say so.
    run({0, 0, state, {}}, {key(SDLK_RETURN, false, KMOD_LALT)});
    kept = readWindowGeometry(state);
    ASSERT_TRUE(kept);
    EXPECT_FALSE(kept->fullScreen) << "the kept full screen came back and Alt+Enter left it";

    // A copy, because kept is assigned anew after the next run.
    const WindowGeometry before = *kept;
    run({300, 533, state, {}}, {key(SDLK_F11, false)});
    kept = readWindowGeometry(state);
    ASSERT_TRUE(kept);
    EXPECT_FALSE(kept->fullScreen);
    EXPECT_EQ((std::array{kept->x, kept->y, kept->width, kept->height}),
              (std::array{before.x, before.y, before.width, before.height}));
}

TEST(WindowTest, TakesTextInputOnlyWhileAFieldHasFocus) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    Engine engine;
    Window window(engine.log(), {540, 960, {}, {}});
    window.pumpEvents(engine);
    // SDL may turn text input on by itself when video starts, so being off here is something the
    // window has to see to.
    EXPECT_FALSE(SDL_IsTextInputActive());
    // The area is set between two pumps, as a focused field would do while the frame is built, and
    // the next pump acts on it. Clearing it takes effect in the same way.
    engine.input().textArea = RectF{100, 200, 600, 100};
    window.pumpEvents(engine);
    EXPECT_TRUE(SDL_IsTextInputActive());
    engine.input().textArea.reset();
    window.pumpEvents(engine);
    EXPECT_FALSE(SDL_IsTextInputActive());
}

// GL_RENDERER strings as drivers give them: only Mesa's CPU rasterisers draw in software,
// whatever else a hardware driver's name mentions.
TEST(WindowTest, KnowsTheGlDriversThatRasteriseOnTheCpu) {
    struct Case {
        const char* name;
        bool onTheCpu;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"", false},
    };
    // The letters LLVM occur in the first string and also in the fourth, a hardware driver, so
    // they cannot decide the answer. An empty name counts as hardware.
    for (auto& c : cases) EXPECT_EQ(rasterisesOnTheCpu(c.name), c.onTheCpu) << c.name;
}

// Both ways of keeping a frame: the window's read back from its renderer, and the offscreen one.
TEST(WindowTest, SavedFrameHoldsWhatWasDrawn) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    test::TempDir dir;
    Engine engine;
    Object* o = engine.createObject("red");
    o->rect.anchorMin = {0, 0.5f}; // the upper half of the canvas
    o->rect.anchorMax = {1, 1};
    // No size beyond the anchors, so the image covers exactly the upper half: rows 0 to 239 of the
    // 480 saved.
    o->rect.sizeDelta = {0, 0};
    o->addComponent<Image>()->color = {1, 0, 0, 1};

    Window window(engine.log(), {270, 480, {}, {}});
    // The same size as the window, so one set of pixel checks serves both ways of saving.
    HeadlessTarget offscreen(270, 480);
    Renderer offscreenRenderer(offscreen.sdlRenderer());
    struct Case {
        const char* name;
        std::function<void(const std::string&)> drawAndSave;
    } cases[] = {
        {"window",
         [&](const std::string& f) {
             drawTree(engine, window.renderer());
             window.savePng(f);
         }},
        {"offscreen",
         [&](const std::string& f) {
             drawTree(engine, offscreenRenderer);
             offscreen.savePng(f);
         }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = (dir.path / (std::string(c.name) + ".png")).string();
        c.drawAndSave(file);
        SDL_Surface* loaded = IMG_Load(file.c_str());
        ASSERT_NE(loaded, nullptr) << IMG_GetError();
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        // RGBA32 means the bytes lie in the order red, green, blue, alpha on any machine, so index
        // 0 is red. Rows are stepped by pitch, since a surface may pad them.
        auto pixel = [&](int x, int y) { return static_cast<Uint8*>(rgba->pixels) + y * rgba->pitch + x * 4; };
        EXPECT_EQ(rgba->w, 270);
        EXPECT_EQ(rgba->h, 480);
        EXPECT_EQ(pixel(135, 100)[0], 255);
        EXPECT_EQ(pixel(135, 380)[0], 0);
        SDL_FreeSurface(rgba);
        SDL_FreeSurface(loaded);
        try {
            // Saving must throw, and the message must name the path that failed. The folder is
            // never made, so the picture file cannot be opened.
            c.drawAndSave((dir.path / "missing-folder" / "frame.png").string());
            ADD_FAILURE() << "saving into a missing folder did not fail";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("missing-folder/frame.png"), std::string::npos) << e.what();
        }
    }
}

// The window presents a frame only when something on it changed or it lost what it showed.
TEST(WindowTest, DrawsAFrameOnlyWhenItChanged) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    Engine engine;
    Image* image = engine.createObject("panel")->addComponent<Image>();
    Window window(engine.log(), {270, 480, {}, {}});
    window.pumpEvents(engine);
    EXPECT_TRUE(window.drawIfChanged(engine));
    EXPECT_FALSE(window.drawIfChanged(engine));
    // The second argument forces a frame although nothing changed since the last one.
    EXPECT_TRUE(window.drawIfChanged(engine, true));
    image->color = {0, 1, 0, 1};
    // No event was pushed and no pump ran since the colour was assigned, so the draw call itself
    // has to notice the change.
    EXPECT_TRUE(window.drawIfChanged(engine));
    EXPECT_FALSE(window.drawIfChanged(engine));
    // Either event means the window's content may be lost. Each must bring one new frame and no
    // more, though no object changed.
    for (Uint8 lost : {SDL_WINDOWEVENT_EXPOSED, SDL_WINDOWEVENT_SIZE_CHANGED}) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = lost;
        SDL_PushEvent(&e);
        window.pumpEvents(engine);
        EXPECT_TRUE(window.drawIfChanged(engine));
        EXPECT_FALSE(window.drawIfChanged(engine));
    }
}

// A pass that runs out of time draws what it could make; the passes after it draw again, with
// no event and nothing changed, until the window shows everything, which it does after a few
// frames at most however much was left.
TEST(WindowTest, AFrameThatLackedSomethingIsDrawnAgainUntilItIsWhole) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    test::TempDir dir;
    Engine engine;
    for (int i = 0; i < 60; ++i) {
        Object* o = engine.createObject("label");
        o->rect.anchorMin = o->rect.anchorMax = o->rect.pivot = {0, 0};
        // Two columns of 30 rows: the last label starts at y 40 + 60 * 29 = 1780 and the right
        // column ends at x 1060, so all 60 lie on the 1080 x 1920 canvas without overlapping.
        o->rect.position = {40 + 520.f * float(i % 2), 40 + 60.f * float(i / 2)};
        o->rect.sizeDelta = {500, 50};
        auto* label = o->addComponent<Text>();
        label->text = "label number " + std::to_string(i);
        label->fontSize = 40;
    }
    Window window(engine.log(), {270, 480, {}, {}});
    window.pumpEvents(engine);
    // Outlasts the time a pass may take, counted from the pump. The first frame must still come
    // out whole, which the false of the second call shows.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(window.drawIfChanged(engine));
    EXPECT_FALSE(window.drawIfChanged(engine)) << "the window's first frame, past its deadline, lacked something";
    // New texts, long past the pass's start: each frame makes one label only.
    for (auto& root : engine.roots()) root->getComponent<Text>()->text += " again";
    // Starts the time anew before the wait. The loop below does not pump, so all its frames are
    // late as well and progress cannot come from a fresh time allowance.
    window.pumpEvents(engine);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(window.drawIfChanged(engine));
    // The limit of 100 ends the loop if the frames never become whole.
    int again = 0;
    while (again < 100 && window.drawIfChanged(engine)) ++again;
    EXPECT_GT(again, 0) << "the frame past its deadline made every label";
    EXPECT_LT(again, 60) << "a frame that lacked something for long was not drawn whole";
    // What it shows then is what a forced frame, which makes everything, shows.
    const std::string shown = (dir.path / "shown.png").string(), forced = (dir.path / "forced.png").string();
    // Saved before the forced frame, which would otherwise fill in anything still lacking and hide
    // it from the comparison.
    window.savePng(shown);
    EXPECT_TRUE(window.drawIfChanged(engine, true));
    window.savePng(forced);
    // The caller owns the returned surface. A file that fails to load gives null, which
    // SDL_FreeSurface accepts, and the assertion below then reports it.
    auto load = [](const std::string& file) {
        SDL_Surface* loaded = IMG_Load(file.c_str());
        SDL_Surface* rgba = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
        SDL_FreeSurface(loaded);
        return rgba;
    };
    SDL_Surface* a = load(shown);
    SDL_Surface* b = load(forced);
    ASSERT_TRUE(a && b) << IMG_GetError();
    EXPECT_EQ(test::rowsThatDiffer(a, b), 0) << "rows that differ";
    SDL_FreeSurface(a);
    SDL_FreeSurface(b);
}
} // namespace
} // namespace cr
