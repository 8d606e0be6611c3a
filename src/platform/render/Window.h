#pragma once
#include <SDL.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/input/Input.h"
#include "platform/render/NullPainter.h"
#include "platform/render/Renderer.h"
#include "platform/render/WindowPlacement.h"

namespace cr {

class Engine;

// Whether a GL renderer of this name (GL_RENDERER) rasterises on the CPU: Mesa's software drivers.
bool rasterisesOnTheCpu(std::string_view glRenderer);

// How the window opens.
struct WindowSetup {
    // The window's inside in points; 0: what `stateFile` remembers, else a phone shape that
    // fits the screen's usable area. A size given here is neither restored nor remembered.
    int width = 0, height = 0;
    std::filesystem::path stateFile; // where the size, place and full screen are kept; empty: nowhere
    std::filesystem::path icon;      // an SVG picture for the window's icon; empty: none
};

// The resizable desktop window, its renderer, and the player's input from it.
class Window {
public:
    // `log` takes the line that says the window draws in software. Throws std::runtime_error,
    // also when no display answers (SDL would otherwise draw into memory that nobody sees).
    Window(Log& log, const WindowSetup& setup);
    ~Window(); // remembers the geometry in the setup's state file
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    Renderer& renderer() { return *painter; }

    // Starts the engine's input frame and feeds it the pending events: pointer (mouse or
    // the first finger) in canvas units, wheel, back key, typed text and editing keys (Ctrl+V
    // types the clipboard); closing quits; F11 and Alt+Enter switch full screen. Text input is on while the engine's
    // input has a text area. Also tells the engine the output's pixel size.
    void pumpEvents(Engine& engine);
    // Returns when an event is pending or after `seconds`, whichever comes first.
    void waitEvents(float seconds);
    // Draws the engine's frame when its draw items differ from the frame shown last, when
    // the window lost or resized what it showed, or when forced. Returns whether it drew:
    // only then is there anything to present.
    bool drawIfChanged(Engine& engine, bool force = false);
    // Shows what was drawn. Drawing in software, it holds presents to sixty a second.
    void present();
    // What was drawn since the last present; call it before present.
    void savePng(const std::string& file) const; // throws std::runtime_error

private:
    struct Video {
        Video();
        ~Video();
    };
    Vec2 canvasPoint(float pixelX, float pixelY) const;
    Vec2 fromWindow(int x, int y) const;
    void keyDown(const SDL_KeyboardEvent& k, Input& in);
    void followTextArea(const Input& in);
    WindowGeometry opening(const WindowSetup& setup, bool& fitted) const;
    void setIcon(const std::filesystem::path& svg);
    void noteGeometry(); // keeps the size and place out of full screen
    void fitFrame();

    Video video;
    std::unique_ptr<SDL_Window, void (*)(SDL_Window*)> window{nullptr, SDL_DestroyWindow};
    std::unique_ptr<SDL_Renderer, void (*)(SDL_Renderer*)> sdl{nullptr, SDL_DestroyRenderer};
    std::unique_ptr<Renderer> painter;
    std::optional<SDL_FingerID> finger;                // the one finger that drives the pointer
    std::optional<RectF> textArea;                     // where text input was last placed; none: off
    bool paced = false;                                // drawing in software: at most one present every softwareFrame
    std::chrono::steady_clock::time_point nextPresent; // the earliest the next present may come
    static constexpr std::chrono::microseconds softwareFrame{16'667};
    // How far into a pass its draw makes the labels it lacks (its pictures are made beside it);
    // what is left shows in the frames after, so that the first showing of a screen stays
    // inside a display's frame.
    static constexpr std::chrono::milliseconds makeBudget{8};
    std::chrono::steady_clock::time_point passStart; // when the pass's events were pumped
    int lackingFrames = 0;                           // frames in a row that left something out
    static constexpr int lackingPatience = 30;
    bool redraw = true; // the window lost or resized what it showed, or the frame shown lacks something
    NullPainter frame;  // drawn first, then compared with
    NullPainter shown;  // the frame on screen
    std::filesystem::path stateFile;
    WindowGeometry normal; // the last size and place out of full screen
    int framePending = 0;  // input frames left to wait for the window manager's frame sizes
    static constexpr int framePatience = 60;
    Log& log;
};

} // namespace cr
