#include "platform/resources/MemoryPicture.h"

#include <SDL.h>

#include <cstdint>
#include <optional>

#include "platform/core/Engine.h"
#include "platform/resources/ImageLibrary.h"
#include "platform/resources/Picture.h"

namespace cr {
namespace {

struct Size {
    int64_t w = 0; // wide enough for any PNG dimension where long is 32 bits
    int64_t h = 0;
};

unsigned byteAt(std::string_view b, size_t i) { return static_cast<unsigned char>(b[i]); }
long bigEndian(std::string_view b, size_t at, int count) {
    long v = 0;
    for (int i = 0; i < count; ++i) v = v * 256 + byteAt(b, at + size_t(i));
    return v;
}

// The size a PNG or JPEG header announces, read before anything is decoded; none when the
// header does not say, and then the bytes are not decoded either.
std::optional<Size> announcedSize(std::string_view b, bool png) {
    if (png) {
        std::optional<PngHeader> header = pngHeader(b);
        return header ? std::optional<Size>(Size{header->width, header->height}) : std::nullopt;
    }
    // JPEG: the markers after the start marker, walked as the decoder walks them, up to the
    // first start-of-frame, which holds the size. Bytes between segments that are not a
    // marker are skipped, and so are fill bytes; a restart, TEM or start marker has no length.
    size_t at = 2;
    while (at < b.size()) {
        if (byteAt(b, at) != 0xFF) {
            ++at;
            continue;
        }
        while (at + 1 < b.size() && byteAt(b, at + 1) == 0xFF) ++at;
        if (at + 1 >= b.size()) return std::nullopt;
        const unsigned marker = byteAt(b, at + 1);
        at += 2;
        if (marker == 0x00) continue; // an escaped 0xFF is data, not a marker
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;
        if (marker == 0xD9 || marker == 0xDA) return std::nullopt; // end of image, or a scan before any frame
        if (at + 2 > b.size()) return std::nullopt;
        const size_t length = size_t(bigEndian(b, at, 2));
        if (length < 2) return std::nullopt;
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame)
            return at + 7 <= b.size() ? std::optional<Size>(Size{bigEndian(b, at + 5, 2), bigEndian(b, at + 3, 2)})
                                      : std::nullopt;
        at += length;
    }
    return std::nullopt;
}

std::string describe(PixelRect r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" + std::to_string(r.h);
}

} // namespace

MemoryPicture::MemoryPicture(std::string n, std::shared_ptr<SDL_Surface> p)
    : name(std::move(n)), pixels(std::move(p)) {}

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
    std::optional<Size> announced = announcedSize(bytes, kind[0] == 'P');
    std::string refusal;
    if (!announced) refusal = "the picture's header does not say its size";
    else if (announced->w > maxSide || announced->h > maxSide)
        refusal = "the picture is " + std::to_string(announced->w) + "x" + std::to_string(announced->h) +
                  " pixels, more than " + std::to_string(maxSide) + " on a side";
    else if (announced->w <= 0 || announced->h <= 0)
        refusal = "the picture's header gives it no pixels";
    if (!refusal.empty()) {
        SDL_RWclose(rw);
        throw OperationFailed(name + ": " + refusal);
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
