#pragma once
#include <SDL.h>

#include <string>

namespace cr {

// An offscreen RGBA picture with a software renderer on it: drawing with no display.
class HeadlessTarget {
public:
    HeadlessTarget(int width, int height); // throws std::runtime_error
    ~HeadlessTarget();
    HeadlessTarget(const HeadlessTarget&) = delete;
    HeadlessTarget& operator=(const HeadlessTarget&) = delete;

    SDL_Renderer* sdlRenderer() const { return sdl; }
    // RGBA32 pixels; holds what was drawn once the renderer has been flushed.
    SDL_Surface* surface() const { return pixels; }
    int width() const { return pixels->w; }
    int height() const { return pixels->h; }

    void savePng(const std::string& file) const; // throws std::runtime_error

private:
    SDL_Surface* pixels = nullptr;
    SDL_Renderer* sdl = nullptr;
};

} // namespace cr
