/*
 * Pairs an in-memory surface with a software renderer drawing into it and saves it as a PNG;
 * construction throws unless both exist.
 */
#include "platform/render/HeadlessTarget.h"

#include <stdexcept>

#include "platform/resources/ImageLibrary.h"

namespace cr {

HeadlessTarget::HeadlessTarget(int width, int height) {
    pixels = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (pixels) sdl = SDL_CreateSoftwareRenderer(pixels);
    if (!sdl) {
        // Copied first, since the cleanup may change SDL's error text.
        std::string why = SDL_GetError();
        SDL_FreeSurface(pixels);
        throw std::runtime_error("cannot make a " + std::to_string(width) + " x " + std::to_string(height) +
                                 " offscreen target: " + why);
    }
}

HeadlessTarget::~HeadlessTarget() {
    // The renderer draws into the surface, so it goes first.
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(pixels);
}

void HeadlessTarget::savePng(const std::string& file) const {
    std::string why;
    const ImageLibrary* img = images(why);
    if (!img) throw std::runtime_error("cannot save the frame to " + file + ": " + why);
    // SDL may batch draw calls; without the flush the file could lack the latest.
    SDL_RenderFlush(sdl);
    if (img->SavePNG(pixels, file.c_str()) != 0)
        throw std::runtime_error("cannot save the frame to " + file + ": " + SDL_GetError());
}

} // namespace cr
