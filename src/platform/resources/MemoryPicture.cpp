#include "platform/resources/MemoryPicture.h"

#include <SDL.h>
#include <SDL_image.h>

#include "platform/core/Engine.h"

namespace cr {
namespace {

std::string describe(PixelRect r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" + std::to_string(r.h);
}

} // namespace

MemoryPicture::MemoryPicture(std::string n, std::shared_ptr<SDL_Surface> p) : name(std::move(n)), pixels(std::move(p)) {}

MemoryPicture MemoryPicture::decode(std::string_view bytes, std::string name) {
    if (bytes.empty()) throw OperationFailed(name + ": not a PNG or JPEG picture, the body is empty");
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    if (!rw) throw OperationFailed(name + ": " + SDL_GetError());
    // Only the two formats pictures are fetched in: the other decoders of SDL_image (SVG among
    // them) are not for bytes from the network.
    const char* kind = IMG_isPNG(rw) ? "PNG" : IMG_isJPG(rw) ? "JPG" : nullptr;
    SDL_Surface* decoded = kind ? IMG_LoadTyped_RW(rw, 0, kind) : nullptr;
    SDL_RWclose(rw);
    if (!kind) throw OperationFailed(name + ": not a PNG or JPEG picture");
    if (!decoded) throw OperationFailed(name + ": cannot decode the picture: " + IMG_GetError());
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(decoded);
    if (!rgba) throw OperationFailed(name + ": " + SDL_GetError());
    return MemoryPicture(std::move(name), std::shared_ptr<SDL_Surface>(rgba, SDL_FreeSurface));
}

int MemoryPicture::width() const { return pixels->w; }
int MemoryPicture::height() const { return pixels->h; }

Sprite MemoryPicture::cut(PixelRect r, Vec2 pivot) const {
    if (r.w <= 0 || r.h <= 0 || r.x < 0 || r.y < 0 || r.x + r.w > width() || r.y + r.h > height())
        throw OperationFailed(name + ": the region " + describe(r) + " is not inside the " + std::to_string(width()) +
                              "x" + std::to_string(height()) + " picture");
    std::shared_ptr<SDL_Surface> shown = pixels;
    if (r.w != width() || r.h != height()) {
        SDL_Surface* part = SDL_CreateRGBSurfaceWithFormat(0, r.w, r.h, 32, SDL_PIXELFORMAT_RGBA32);
        if (!part) throw OperationFailed(name + ": " + SDL_GetError());
        // SDL counts rows from the top.
        SDL_Rect from{r.x, height() - r.y - r.h, r.w, r.h};
        SDL_SetSurfaceBlendMode(pixels.get(), SDL_BLENDMODE_NONE);
        SDL_BlitSurface(pixels.get(), &from, part, nullptr);
        shown.reset(part, SDL_FreeSurface);
    }
    return Sprite::fromRecord(std::make_shared<const AssetRecord>(AssetRecord{name, std::move(shown), pivot}));
}

Sprite MemoryPicture::whole() const { return cut({0, 0, width(), height()}, {0.5f, 0.5f}); }

} // namespace cr
