#include "platform/resources/MemoryPicture.h"

#include <SDL.h>

#include "platform/core/Engine.h"
#include "platform/resources/ImageLibrary.h"
#include "platform/resources/Picture.h"

namespace cr {
namespace {

struct Size {
    long w = 0;
    long h = 0;
};

unsigned byteAt(std::string_view b, size_t i) { return static_cast<unsigned char>(b[i]); }
long bigEndian(std::string_view b, size_t at, int count) {
    long v = 0;
    for (int i = 0; i < count; ++i) v = v * 256 + byteAt(b, at + size_t(i));
    return v;
}

// The size a PNG or JPEG header announces, read before anything is decoded; {0, 0} when the
// header does not say (the decoder then finds the file broken).
Size announcedSize(std::string_view b, bool png) {
    if (png) {
        std::optional<PngHeader> header = pngHeader(b);
        return header ? Size{header->width, header->height} : Size{};
    }
    // JPEG: segments after the start marker until a start-of-frame, which holds the size.
    size_t at = 2;
    while (at + 4 <= b.size()) {
        if (byteAt(b, at) != 0xFF) return {};
        unsigned marker = byteAt(b, at + 1);
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return {}; // end of image, start of scan
        bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) return at + 9 <= b.size() ? Size{bigEndian(b, at + 7, 2), bigEndian(b, at + 5, 2)} : Size{};
        at += 2 + size_t(bigEndian(b, at + 2, 2));
    }
    return {};
}

std::string describe(PixelRect r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" + std::to_string(r.h);
}

} // namespace

MemoryPicture::MemoryPicture(std::string n, std::shared_ptr<SDL_Surface> p) : name(std::move(n)), pixels(std::move(p)) {}

MemoryPicture MemoryPicture::decode(std::string_view bytes, std::string name) {
    if (bytes.empty()) throw OperationFailed(name + ": not a PNG or JPEG picture, the body is empty");
    std::string why;
    const ImageLibrary* img = images(why);
    if (!img) throw OperationFailed(name + ": cannot decode the picture: " + why);
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    if (!rw) throw OperationFailed(name + ": " + SDL_GetError());
    // Only the two formats pictures are fetched in: the other decoders of SDL_image (SVG among
    // them) are not for bytes from the network.
    const char* kind = img->isPNG(rw) ? "PNG" : img->isJPG(rw) ? "JPG" : nullptr;
    if (!kind) {
        SDL_RWclose(rw);
        throw OperationFailed(name + ": not a PNG or JPEG picture");
    }
    // A few compressed bytes can announce gigabytes of pixels, which would be allocated
    // before the first row is read.
    Size announced = announcedSize(bytes, kind[0] == 'P');
    if (announced.w > maxSide || announced.h > maxSide) {
        SDL_RWclose(rw);
        throw OperationFailed(name + ": the picture is " + std::to_string(announced.w) + "x" +
                              std::to_string(announced.h) + " pixels, more than " + std::to_string(maxSide) +
                              " on a side");
    }
    SDL_Surface* decoded = img->LoadTyped_RW(rw, 0, kind);
    SDL_RWclose(rw);
    if (!decoded) throw OperationFailed(name + ": cannot decode the picture: " + SDL_GetError());
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(decoded);
    if (!rgba) throw OperationFailed(name + ": " + SDL_GetError());
    return MemoryPicture(std::move(name), std::shared_ptr<SDL_Surface>(rgba, SDL_FreeSurface));
}

int MemoryPicture::width() const { return pixels->w; }
int MemoryPicture::height() const { return pixels->h; }

Sprite MemoryPicture::cut(PixelRect r, Vec2 pivot) const {
    if (r.w <= 0 || r.h <= 0 || r.x < 0 || r.y < 0 || r.w > width() - r.x || r.h > height() - r.y)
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
