#pragma once
#include <SDL.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/input/Input.h"
#include "platform/render/NullPainter.h"
#include "platform/render/Renderer.h"

namespace cr {

class Engine;

// Whether a GL renderer of this name (GL_RENDERER) rasterises on the CPU: Mesa's software drivers.
bool rasterisesOnTheCpu(std::string_view glRenderer);

// The resizable desktop window, its renderer, and the player's input from it.
class Window {
public:
    // `log` takes the line that says the window draws in software.
    Window(Log& log, int width = 540, int height = 960); // throws std::runtime_error
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    Renderer& renderer() { return *painter; }

    // Starts the engine's input frame and feeds it the pending events: pointer (mouse or
    // the first finger) in canvas units, wheel, back key, typed text and editing keys (Ctrl+V
    // types the clipboard); closing quits. Text input is on while the engine's input has a
    // text area.
    // Also tells the engine the output's pixel size.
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

    Video video;
    std::unique_ptr<SDL_Window, void (*)(SDL_Window*)> window{nullptr, SDL_DestroyWindow};
    std::unique_ptr<SDL_Renderer, void (*)(SDL_Renderer*)> sdl{nullptr, SDL_DestroyRenderer};
    std::unique_ptr<Renderer> painter;
    std::optional<SDL_FingerID> finger; // the one finger that drives the pointer
    std::optional<RectF> textArea;      // where text input was last placed; none: off
    bool paced = false;   // drawing in software: at most one present every softwareFrame
    std::chrono::steady_clock::time_point nextPresent; // the earliest the next present may come
    static constexpr std::chrono::microseconds softwareFrame{16'667};
    bool redraw = true;   // the window lost or resized what it showed
    NullPainter frame;    // drawn first, then compared with
    NullPainter shown;    // the frame on screen
};

} // namespace cr
