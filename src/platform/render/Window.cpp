#include "platform/render/Window.h"

#include <SDL_opengl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <stdexcept>
#include <thread>
#include <utility>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/resources/ImageLibrary.h"
#include "platform/ui/DrawPass.h"

namespace cr {

Window::Video::Video() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        throw std::runtime_error(std::string("cannot open a display: ") + SDL_GetError());
    // When no display answers, SDL falls back to a driver that draws into memory: a window
    // nobody sees. Asked for by name, that driver is what the caller wants.
    const std::string_view driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw std::runtime_error("cannot open a display: neither DISPLAY nor WAYLAND_DISPLAY names one that answers "
                                 "(--headless runs without a window)");
    }
}

Window::Video::~Video() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

bool rasterisesOnTheCpu(std::string_view glRenderer) {
    static constexpr std::string_view mesas[] = {"llvmpipe", "softpipe", "Software Rasterizer"};
    return std::any_of(std::begin(mesas), std::end(mesas),
                       [&](std::string_view m) { return glRenderer.find(m) != std::string_view::npos; });
}

namespace {

// What the GL driver calls the device it draws with; empty when `r` does not draw with GL.
std::string glRendererName(SDL_Renderer* r) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(r, &info) != 0 || std::string_view(info.name).substr(0, 6) != "opengl") return {};
    auto getString = reinterpret_cast<const GLubyte*(APIENTRY*)(GLenum)>(SDL_GL_GetProcAddress("glGetString"));
    const GLubyte* name = getString ? getString(GL_RENDERER) : nullptr;
    return name ? reinterpret_cast<const char*>(name) : "";
}

ScreenArea usableArea(int display) {
    SDL_Rect r{0, 0, 540, 960};
    if (SDL_GetDisplayUsableBounds(display, &r) != 0) SDL_GetDisplayBounds(display, &r);
    return {r.x, r.y, r.w, r.h};
}

} // namespace

// A remembered place that no display's usable area holds any more (a screen unplugged or
// made smaller) gives way to a fitted one.
WindowGeometry Window::opening(const WindowSetup& setup, bool& fitted) const {
    const ScreenArea first = usableArea(0);
    fitted = false;
    if (setup.width) {
        WindowGeometry g = fitPhoneShape(first, {});
        g.x += (g.width - setup.width) / 2;
        g.y += (g.height - setup.height) / 2;
        g.width = setup.width;
        g.height = setup.height;
        return g;
    }
    if (auto kept = readWindowGeometry(setup.stateFile))
        for (int d = 0; d < SDL_GetNumVideoDisplays(); ++d)
            if (belongsTo(*kept, usableArea(d))) return *kept;
    fitted = true;
    return fitPhoneShape(first, {});
}

Window::Window(Log& log, const WindowSetup& setup)
    : stateFile(setup.width ? std::filesystem::path() : setup.stateFile), log(log) {
    bool fitted = false;
    normal = opening(setup, fitted);
    window.reset(SDL_CreateWindow("caseroll", normal.x, normal.y, normal.width, normal.height,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                                      (normal.fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0)));
    if (!window) throw std::runtime_error(std::string("cannot open the window: ") + SDL_GetError());
    if (fitted) framePending = framePatience;
    if (!setup.icon.empty()) setIcon(setup.icon);
    sdl.reset(SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC));
    // A GL driver that rasterises on the CPU draws the game's frames no better than SDL's own
    // renderer and keeps far more memory: a shader compiler, and a copy of its sampler state
    // for every change of texture until the frame is drawn.
    if (std::string gl = sdl ? glRendererName(sdl.get()) : ""; rasterisesOnTheCpu(gl)) {
        log.line("the GL driver draws on the CPU (" + gl + "), drawing in software");
        sdl.reset();
    } else if (!sdl) {
        log.line(std::string("no accelerated renderer (") + SDL_GetError() + "), drawing in software");
    }
    if (!sdl) {
        // Into the window's own buffer: SDL would otherwise copy each frame through GL again.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        sdl.reset(SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_SOFTWARE));
        paced = true;
    }
    if (!sdl) throw std::runtime_error(std::string("cannot make a renderer for the window: ") + SDL_GetError());
    painter = std::make_unique<Renderer>(sdl.get());
    // The input method shows what it is composing itself; the field gets the committed text.
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    SDL_StopTextInput();
}

// The renderer's textures go before the SDL renderer, which goes before the window.
Window::~Window() {
    if (stateFile.empty()) return;
    normal.fullScreen = (SDL_GetWindowFlags(window.get()) & SDL_WINDOW_FULLSCREEN) != 0;
    noteGeometry();
    if (auto problem = writeWindowGeometry(stateFile, normal); !problem.empty())
        log.warn("the window's size and place are not kept: " + problem);
}

// The frame the window manager draws is known some events after the window shows: a fitted
// window then shrinks to leave room for it.
void Window::fitFrame() {
    FrameSizes frame;
    if (SDL_GetWindowBordersSize(window.get(), &frame.top, &frame.left, &frame.bottom, &frame.right) != 0 ||
        frame.top + frame.bottom == 0) {
        --framePending;
        return;
    }
    framePending = 0;
    if (SDL_GetWindowFlags(window.get()) & SDL_WINDOW_FULLSCREEN) return;
    normal = fitPhoneShape(usableArea(SDL_GetWindowDisplayIndex(window.get())), frame);
    SDL_SetWindowSize(window.get(), normal.width, normal.height);
    SDL_SetWindowPosition(window.get(), normal.x, normal.y);
}

void Window::noteGeometry() {
    if (SDL_GetWindowFlags(window.get()) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED))
        return;
    SDL_GetWindowPosition(window.get(), &normal.x, &normal.y);
    SDL_GetWindowSize(window.get(), &normal.width, &normal.height);
}

void Window::setIcon(const std::filesystem::path& svg) {
    std::string why;
    const ImageLibrary* img = images(why);
    SDL_RWops* in = img ? SDL_RWFromFile(svg.c_str(), "rb") : nullptr;
    // One size the window manager scales from; SDL hands it over as _NET_WM_ICON on X11.
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> icon{in ? img->LoadSizedSVG_RW(in, 128, 128) : nullptr,
                                                              SDL_FreeSurface};
    if (in) SDL_RWclose(in);
    if (icon) SDL_SetWindowIcon(window.get(), icon.get());
    else
        log.warn("the window has no icon: " + svg.string() + ": " + (img ? SDL_GetError() : why));
}

Vec2 Window::canvasPoint(float pixelX, float pixelY) const {
    return painter->toCanvas(int(std::floor(pixelX)), int(std::floor(pixelY)));
}

// Window coordinates are points; on a high-density display the output has more pixels.
Vec2 Window::fromWindow(int x, int y) const {
    int ww = 1, wh = 1, pw = 1, ph = 1;
    SDL_GetWindowSize(window.get(), &ww, &wh);
    SDL_GetRendererOutputSize(sdl.get(), &pw, &ph);
    return canvasPoint(float(x) * pw / ww, float(y) * ph / wh);
}

void Window::keyDown(const SDL_KeyboardEvent& k, Input& in) {
    const bool enter = k.keysym.sym == SDLK_RETURN || k.keysym.sym == SDLK_KP_ENTER;
    if (k.keysym.sym == SDLK_F11 || (enter && (k.keysym.mod & KMOD_ALT))) {
        if (k.repeat) return;
        const bool full = SDL_GetWindowFlags(window.get()) & SDL_WINDOW_FULLSCREEN;
        SDL_SetWindowFullscreen(window.get(), full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        redraw = true;
        return;
    }
    if (k.keysym.sym == SDLK_ESCAPE && !k.repeat) in.backDown = true;
    if (k.keysym.sym == SDLK_v && (k.keysym.mod & KMOD_CTRL)) {
        std::unique_ptr<char, decltype(&SDL_free)> clip(SDL_GetClipboardText(), SDL_free);
        if (clip && *clip) in.keys.push_back({Key::Text, clip.get()});
        return;
    }
    static constexpr std::pair<SDL_Keycode, Key> keys[] = {
        {SDLK_RETURN, Key::Enter},  {SDLK_KP_ENTER, Key::Enter}, {SDLK_BACKSPACE, Key::Backspace},
        {SDLK_DELETE, Key::Delete}, {SDLK_LEFT, Key::Left},      {SDLK_RIGHT, Key::Right},
        {SDLK_HOME, Key::Home},     {SDLK_END, Key::End},        {SDLK_TAB, Key::Tab}};
    for (auto [sym, key] : keys)
        if (k.keysym.sym == sym) in.keys.push_back({key, {}});
}

// Text input is on only while a field has focus: a phone shows its keyboard then, and an
// input method places its window beside the field.
void Window::followTextArea(const Input& in) {
    if (in.textArea == textArea) return;
    textArea = in.textArea;
    if (!textArea) {
        SDL_StopTextInput();
        return;
    }
    Vec2 a = painter->toScreen({textArea->x, textArea->yMax()}), b = painter->toScreen({textArea->xMax(), textArea->y});
    int ww = 1, wh = 1, pw = 1, ph = 1;
    SDL_GetWindowSize(window.get(), &ww, &wh);
    SDL_GetRendererOutputSize(sdl.get(), &pw, &ph);
    SDL_Rect r{int(a.x * ww / pw), int(a.y * wh / ph), int((b.x - a.x) * ww / pw), int((b.y - a.y) * wh / ph)};
    SDL_SetTextInputRect(&r);
    SDL_StartTextInput();
}

void Window::pumpEvents(Engine& engine) {
    passStart = std::chrono::steady_clock::now();
    Input& in = engine.input();
    followTextArea(in);
    in.beginFrame();
    int pw = 0, ph = 0;
    SDL_GetRendererOutputSize(sdl.get(), &pw, &ph);
    engine.setScreenSize(pw, ph);

    auto press = [&](Vec2 at) {
        in.pointer = at;
        in.pointerDown = in.pointerHeld = true;
    };
    auto release = [&](Vec2 at) {
        in.pointer = at;
        if (in.pointerHeld) in.pointerUp = true;
        in.pointerHeld = false;
    };
    auto fingerPoint = [&](const SDL_TouchFingerEvent& f) {
        SDL_GetRendererOutputSize(sdl.get(), &pw, &ph);
        return canvasPoint(f.x * pw, f.y * ph);
    };

    if (framePending > 0) fitFrame();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT: engine.quit(); break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) engine.quit();
            if (e.window.event == SDL_WINDOWEVENT_MOVED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                noteGeometry();
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                SDL_GetRendererOutputSize(sdl.get(), &pw, &ph);
                engine.setScreenSize(pw, ph);
            }
            redraw = redraw || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                     e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
                     e.window.event == SDL_WINDOWEVENT_RESTORED;
            break;
        // Touches arrive as finger events; SDL's mouse copies of them are dropped.
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID) in.pointer = fromWindow(e.motion.x, e.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            if (e.type == SDL_MOUSEBUTTONDOWN) press(fromWindow(e.button.x, e.button.y));
            else
                release(fromWindow(e.button.x, e.button.y));
            break;
        case SDL_FINGERDOWN:
            if (finger) break;
            finger = e.tfinger.fingerId;
            press(fingerPoint(e.tfinger));
            break;
        case SDL_FINGERMOTION:
            if (finger == e.tfinger.fingerId) in.pointer = fingerPoint(e.tfinger);
            break;
        case SDL_FINGERUP:
            if (finger != e.tfinger.fingerId) break;
            finger.reset();
            release(fingerPoint(e.tfinger));
            break;
        case SDL_MOUSEWHEEL:
            in.wheel += e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.preciseY : e.wheel.preciseY;
            break;
        case SDL_KEYDOWN: keyDown(e.key, in); break;
        // Also the text an input method composed, once the player commits it.
        case SDL_TEXTINPUT: in.keys.push_back({Key::Text, e.text.text}); break;
        }
    }
}

void Window::waitEvents(float seconds) { SDL_WaitEventTimeout(nullptr, std::max(1, int(seconds * 1000))); }

bool Window::drawIfChanged(Engine& engine, bool force) {
    drawTree(engine, frame);
    if (!std::exchange(redraw, false) && !force && frame.sameFrame(shown)) {
        // An idle pass gives the helper more of what the frame shown clips away.
        painter->prepareLater(engine, frame.items);
        return false;
    }
    // A forced frame is saved as a picture, so it shows everything; so does the window's first
    // (the player's first look, and what a start is timed to), and one after many that lacked
    // something, which a screen with more than the caches hold would otherwise be.
    const bool firstFrame = !shown.engine;
    if (!force && !firstFrame && lackingFrames < lackingPatience) painter->drawBy(passStart + makeBudget);
    painter->prepare(engine, frame.items);
    frame.replay(*painter);
    redraw = painter->leftOut(); // the next pass shows more of it
    lackingFrames = redraw ? lackingFrames + 1 : 0;
    std::swap(frame, shown);
    return true;
}

void Window::present() {
    SDL_RenderPresent(sdl.get());
    if (!paced) return;
    // The software renderer presents at once however often it is asked. Held to a display's
    // sixty frames a second, a roll does not take a whole core.
    auto now = std::chrono::steady_clock::now();
    if (now < nextPresent) std::this_thread::sleep_until(nextPresent);
    else
        nextPresent = now;
    nextPresent += softwareFrame;
}

void Window::savePng(const std::string& file) const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdl.get(), &w, &h);
    std::string why;
    const ImageLibrary* img = images(why);
    if (!img) throw std::runtime_error("cannot save the frame to " + file + ": " + why);
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> frame{
        SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32), SDL_FreeSurface};
    if (!frame || SDL_RenderReadPixels(sdl.get(), nullptr, SDL_PIXELFORMAT_RGBA32, frame->pixels, frame->pitch) != 0 ||
        img->SavePNG(frame.get(), file.c_str()) != 0)
        throw std::runtime_error("cannot save the frame to " + file + ": " + SDL_GetError());
}

} // namespace cr
