/*
 * Finds out how large a picture is, from its bytes where they state it and by decoding where they
 * do not. A sprite's first lookup loads its file into a cache shared through the engine, and later
 * lookups return that same entry, including one that records a failure. Loading tries the PNG
 * header, then the SVG root element, and only then a full decode. Sprites made at run time carry
 * their own pixels and bypass the cache.
 */
#include "platform/resources/Picture.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <unordered_map>

#include "platform/core/Engine.h"
#include "platform/resources/ImageLibrary.h"

namespace cr {

namespace {

// Sides of zero or above 2^30 count as not stated, which also keeps the casts to int in range.
std::optional<PixelSize> pngSize(std::string_view b) {
    std::optional<PngHeader> header = pngHeader(b);
    if (!header) return std::nullopt;
    uint32_t w = header->width, h = header->height;
    if (w == 0 || h == 0 || w > 1u << 30 || h > 1u << 30) return std::nullopt;
    return PixelSize{int(w), int(h)};
}

// The value of attribute `name` in the start tag `tag`, unquoted.
std::optional<std::string_view> attribute(std::string_view tag, std::string_view name) {
    // A match counts only after white space and before an equals sign, so looking for "width"
    // passes over the one inside "stroke-width" and searches on.
    for (size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
        bool own = at > 0 && std::isspace(static_cast<unsigned char>(tag[at - 1]));
        size_t eq = tag.find_first_not_of(" \t\r\n", at + name.size());
        if (!own || eq == std::string_view::npos || tag[eq] != '=') continue;
        size_t open = tag.find_first_not_of(" \t\r\n", eq + 1);
        if (open == std::string_view::npos || (tag[open] != '"' && tag[open] != '\'')) return std::nullopt;
        size_t close = tag.find(tag[open], open + 1);
        if (close == std::string_view::npos) return std::nullopt;
        return tag.substr(open + 1, close - open - 1);
    }
    return std::nullopt;
}

// A length in user units: a plain number or one in px. Anything relative or in print units
// is left to the decoder.
std::optional<float> length(std::string_view v) {
    while (!v.empty() && std::isspace(static_cast<unsigned char>(v.front()))) v.remove_prefix(1);
    while (!v.empty() && std::isspace(static_cast<unsigned char>(v.back()))) v.remove_suffix(1);
    float x = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), x);
    std::string_view unit(end, size_t(v.data() + v.size() - end));
    // "24" and "24px" give 24, while "100%" and "10mm" give nothing. Writing the test as !(x > 0)
    // turns away NaN along with zero and negatives.
    if (ec != std::errc() || (!unit.empty() && unit != "px") || !(x > 0)) return std::nullopt;
    return x;
}

std::optional<PixelSize> svgSize(std::string_view b) {
    size_t open = b.find("<svg");
    // Passes over longer element names that merely begin with "<svg"; the real tag has white space
    // after it.
    while (open != std::string_view::npos && open + 4 < b.size() &&
           !std::isspace(static_cast<unsigned char>(b[open + 4])))
        open = b.find("<svg", open + 4);
    if (open == std::string_view::npos) return std::nullopt;
    size_t close = b.find('>', open);
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view tag = b.substr(open, close - open);

    std::optional<float> w, h;
    if (auto v = attribute(tag, "width")) w = length(*v);
    if (auto v = attribute(tag, "height")) h = length(*v);
    // The box only fills in a side that width or height left open. With neither given,
    // "0,0,23.5,12" yields 23.5 and 12, which become 24x12 pixels.
    if (auto box = attribute(tag, "viewBox"); box && (!w || !h)) {
        std::string text(*box);
        for (char& c : text)
            if (c == ',') c = ' ';
        float v[4];
        const char* p = text.data();
        const char* end = p + text.size();
        for (float& x : v) {
            while (p < end && std::isspace(static_cast<unsigned char>(*p))) ++p;
            auto r = std::from_chars(p, end, x);
            if (r.ec != std::errc()) return std::nullopt;
            p = r.ptr;
        }
        if (!(v[2] > 0) || !(v[3] > 0)) return std::nullopt;
        if (!w) w = v[2];
        if (!h) h = v[3];
    }
    if (!w || !h) return std::nullopt;
    // Whole pixels rounded up, as the decoder sizes its surface.
    return PixelSize{int(std::ceil(*w)), int(std::ceil(*h))};
}

// An engine's pictures, by asset.
struct PictureFiles {
    // Keyed by the record's address, so handles that share a record share one entry.
    std::unordered_map<const AssetRecord*, std::unique_ptr<PictureFile>> byAsset;
};

// A file that cannot be opened or decoded still yields an entry, with `problem` set, so the caller
// caches the failure and does not read the file again.
std::unique_ptr<PictureFile> load(const Resources& content, const std::string& path) {
    auto p = std::make_unique<PictureFile>();
    p->file = content.resolve(path).string();
    std::ifstream in(p->file, std::ios::binary);
    if (!in) {
        p->problem = "cannot open the file";
        return p;
    }
    p->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::string why;
    const ImageLibrary* img = images(why);
    if (!img) {
        p->problem = "cannot decode it: " + why;
        return p;
    }
    // The stream reads straight from `bytes` without a copy, so the string must not change until
    // the stream is closed.
    SDL_RWops* rw = SDL_RWFromConstMem(p->bytes.data(), int(p->bytes.size()));
    p->vector = img->isSVG(rw);
    if (auto stated = statedPictureSize(p->bytes)) {
        p->size = *stated;
    } else {
        // The 0 leaves the stream open after loading, because it is closed once below for every
        // path. If decoding fails, the size stays 0x0 and that sets `problem`.
        SDL_Surface* s = p->vector ? img->LoadSVG_RW(rw) : img->Load_RW(rw, 0);
        if (s) p->size = {s->w, s->h};
        SDL_FreeSurface(s);
    }
    SDL_RWclose(rw);
    if (p->size.w <= 0 || p->size.h <= 0) p->problem = std::string("cannot decode it: ") + SDL_GetError();
    return p;
}

} // namespace

std::optional<PngHeader> pngHeader(std::string_view b) {
    constexpr std::string_view signature{"\x89PNG\r\n\x1a\n", 8};
    // 24 bytes cover the signature (8), the chunk's length (4) and type (4), then width and height
    // (4 each), so the reads at 16 and 20 stay in bounds.
    if (b.size() < 24 || b.substr(0, 8) != signature || b.substr(12, 4) != "IHDR") return std::nullopt;
    auto be32 = [&](size_t at) {
        uint32_t v = 0;
        // Most significant byte first: 00 00 01 2C gives 300. The cast keeps bytes above 0x7F from
        // turning negative where char is signed.
        for (size_t i = 0; i < 4; ++i) v = v << 8 | uint8_t(b[at + i]);
        return v;
    };
    return PngHeader{be32(16), be32(20)};
}

std::optional<PixelSize> statedPictureSize(std::string_view bytes) {
    if (auto s = pngSize(bytes)) return s;
    return svgSize(bytes);
}

PixelSize spriteSize(Engine& engine, const Sprite& sprite) {
    if (!sprite) return {};
    // Has to come before the file lookup, since the path of such a record is only a name and not a
    // file to open.
    if (const SDL_Surface* made = sprite.record()->pixels.get()) return {made->w, made->h};
    return pictureFile(engine, sprite).size;
}

PictureFile& pictureFile(Engine& engine, const Sprite& sprite) {
    // The lookup inserts an empty pointer for a new record, which the next line takes as the sign
    // to load.
    auto& file = engine.shared<PictureFiles>().byAsset[sprite.record()];
    if (!file) file = load(engine.resources(), sprite.path());
    return *file;
}

bool pictureFileRead(Engine& engine, const Sprite& sprite) {
    // Looks without inserting, so asking does not start a load. It is also true for a file whose
    // load ended in a problem.
    return engine.shared<PictureFiles>().byAsset.contains(sprite.record());
}

} // namespace cr
