#pragma once
// Picture files made in memory for tests.
#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace cr::test {

// A 4 x 3 picture whose every pixel is unique: red counts columns from the left (0, 60, ...),
// green rows from the top (0, 100, 200), as SDL stores them.
inline std::shared_ptr<SDL_Surface> numberedPicture() {
    std::shared_ptr<SDL_Surface> s(SDL_CreateRGBSurfaceWithFormat(0, 4, 3, 32, SDL_PIXELFORMAT_RGBA32),
                                   SDL_FreeSurface);
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] =
                SDL_MapRGBA(s->format, Uint8(x * 60), Uint8(y * 100), 7, 255);
    return s;
}

// How many rows of two pictures of one size and 32-bit format differ.
inline long rowsThatDiffer(const SDL_Surface* a, const SDL_Surface* b) {
    long differing = 0;
    for (int y = 0; y < a->h; ++y)
        differing += std::memcmp(static_cast<const Uint8*>(a->pixels) + y * a->pitch,
                                 static_cast<const Uint8*>(b->pixels) + y * b->pitch, size_t(a->w) * 4) != 0;
    return differing;
}

// A picture as the bytes of a PNG or a JPEG file.
inline std::string pictureFile(SDL_Surface* s, bool png) {
    std::string bytes(size_t(s->w) * size_t(s->h) * 4 + (1 << 16), '\0');
    SDL_RWops* rw = SDL_RWFromMem(bytes.data(), int(bytes.size()));
    int failed = png ? IMG_SavePNG_RW(s, rw, 0) : IMG_SaveJPG_RW(s, rw, 0, 95);
    bytes.resize(size_t(SDL_RWtell(rw)));
    SDL_RWclose(rw);
    if (failed) throw std::runtime_error(std::string("cannot encode the test picture: ") + IMG_GetError());
    return bytes;
}

inline std::string numberedPictureFile(bool png) { return pictureFile(numberedPicture().get(), png); }

// A black picture of that size.
inline std::string blankPictureFile(int w, int h, bool png) {
    std::shared_ptr<SDL_Surface> s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32),
                                   SDL_FreeSurface);
    return pictureFile(s.get(), png);
}

} // namespace cr::test
