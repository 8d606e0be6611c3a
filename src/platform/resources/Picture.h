#pragma once
// A picture file as the renderer and headless code both see it: its bytes and its natural
// size, known without drawing it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/resources/Asset.h"

namespace cr {

class Engine;

struct PixelSize {
    int w = 0;
    int h = 0;
    friend bool operator==(PixelSize, PixelSize) = default;
};

// The width and height a PNG's header chunk states, as it states them; nothing when the bytes
// do not start with the PNG signature and that chunk.
struct PngHeader {
    uint32_t width = 0;
    uint32_t height = 0;
};
std::optional<PngHeader> pngHeader(std::string_view bytes);

// The natural size that a PNG header or an SVG root element states (SVG: width and height in
// plain numbers or px, else the viewBox), read without decoding; nothing when the bytes do
// not say it that plainly.
std::optional<PixelSize> statedPictureSize(std::string_view bytes);

struct PictureFile {
    std::string file;      // where it was read from
    std::string bytes;     // the whole file
    bool vector = false;   // SVG: rasterised at each size it is drawn at
    PixelSize size;        // natural size, in pixels
    std::string problem;   // why it cannot be drawn; empty when it can
    bool reported = false; // the problem has been logged
};

// Read from the engine's content once per asset and kept in the engine's picture cache. The
// size comes from the header where it is stated; other files are decoded once to learn it.
// Only for sprites of files: a picture made at run time has no file.
PictureFile& pictureFile(Engine& engine, const Sprite& sprite);
// Whether pictureFile has read the sprite's file already.
bool pictureFileRead(Engine& engine, const Sprite& sprite);

// A sprite's width and height in its picture, headless; {0, 0} for a picture that cannot be read.
// A picture made at run time (MemoryPicture) has the size of its pixels.
PixelSize spriteSize(Engine& engine, const Sprite& sprite);

} // namespace cr
