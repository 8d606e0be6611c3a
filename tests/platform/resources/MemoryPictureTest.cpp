/*
 * Decodes PNG and JPEG bytes held in memory, cuts sprites out of the result and checks their
 * pixels, sizes and pivots, then checks that bad bytes and bad regions throw OperationFailed.
 * Regions count from the bottom-left corner while SDL stores rows from the top, so the pixel
 * helper turns rows over before the tests compare colours. The test picture is 4 x 3, with red
 * telling the column and green the row, so a shifted or flipped cut shows up as a wrong number.
 */
#include "platform/resources/MemoryPicture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/resources/Picture.h"
#include "support/Pictures.h"

namespace cr {
namespace {

std::string encoded(bool png) { return test::numberedPictureFile(png); }

// Red and green of the pixel at (x, y) counted from the sprite's bottom-left corner.
std::pair<int, int> at(const Sprite& sprite, int x, int y) {
    SDL_Surface* s = sprite.record()->pixels.get();
    // The pixels are read as 32-bit values, so pitch, which is in bytes, is divided by 4. In a
    // sprite 2 high, y 0 reads stored row 1. The coordinates are not checked and must lie inside
    // the sprite.
    Uint32 v = static_cast<Uint32*>(s->pixels)[(s->h - 1 - y) * s->pitch / 4 + x];
    Uint8 r, g, b, a;
    SDL_GetRGBA(v, s->format, &r, &g, &b, &a);
    return {r, g};
}

TEST(MemoryPicture, AFetchedPngOrJpegBecomesSpritesCutFromTheBottomLeft) {
    MemoryPicture png = MemoryPicture::decode(encoded(true), "avatar");
    EXPECT_EQ(png.width(), 4);
    EXPECT_EQ(png.height(), 3);

    Sprite whole = png.whole();
    EXPECT_EQ(whole.path(), "avatar");
    EXPECT_EQ(whole.record()->pixels->w, 4);
    EXPECT_EQ(whole.record()->pixels->h, 3);
    EXPECT_EQ(whole.record()->pivot, (Vec2{0.5f, 0.5f}));
    EXPECT_EQ(at(whole, 0, 0), std::make_pair(0, 200)); // the bottom row is SDL's last

    Sprite corner = png.cut({1, 0, 2, 2}, {0, 0});
    EXPECT_EQ(corner.record()->pixels->w, 2);
    EXPECT_EQ(corner.record()->pixels->h, 2);
    EXPECT_EQ(corner.record()->pivot, (Vec2{0, 0}));
    // Red grows by 60 a column and green by 100 a row from the top. The cut starts at column 1 of
    // the bottom row, hence 60 and 200; one step right and up gives 120 and 100.
    EXPECT_EQ(at(corner, 0, 0), std::make_pair(60, 200));
    EXPECT_EQ(at(corner, 1, 1), std::make_pair(120, 100));
    EXPECT_FALSE(corner == png.cut({1, 0, 2, 2}, {0, 0})); // each cut is a picture of its own
    Engine engine;
    EXPECT_EQ(spriteSize(engine, corner), (PixelSize{2, 2}));
    EXPECT_EQ(spriteSize(engine, whole), (PixelSize{4, 3}));

    MemoryPicture jpeg = MemoryPicture::decode(encoded(false), "photo");
    // Sizes alone are compared here, as JPEG compression does not keep colours exactly.
    EXPECT_EQ(jpeg.width(), 4);
    EXPECT_EQ(jpeg.height(), 3);
    // The largest sides still decode, read from either header.
    EXPECT_EQ(MemoryPicture::decode(test::blankPictureFile(4096, 1, true), "wide").width(), 4096);
    EXPECT_EQ(MemoryPicture::decode(test::blankPictureFile(1, 4096, false), "tall").height(), 4096);
}

TEST(MemoryPicture, ABodyThatIsNoPictureOrARegionOutsideItIsAnError) {
    std::string png = encoded(true);
    // A real file whose header says it is enormous: refused before a pixel is allocated.
    std::string hugeHeader = png;
    // A PNG holds its width in bytes 16 to 19 and its height in 20 to 23, highest byte first:
    // 100000 becomes 00 01 86 A0. The header's checksum is left as it was, so the expected message
    // can come only from a size check made ahead of the full decoding.
    for (int i = 0; i < 4; ++i) {
        hugeHeader[size_t(16 + i)] = char((100000 >> (8 * (3 - i))) & 0xFF);
        hugeHeader[size_t(20 + i)] = char((70000 >> (8 * (3 - i))) & 0xFF);
    }
    struct Row {
        std::string bytes;
        const char* error;
    };
    // The BMP and SVG starts are formats SDL_image can know, yet they are refused like any other
    // text. The halved PNG keeps its signature and header, so it passes as a picture and fails
    // later, with another message. 4097 is one past the limit, tried on either side.
    const Row rows[] = {
        {"<html><body>Service Unavailable</body></html>", "not a PNG or JPEG picture"},
        {"", "not a PNG or JPEG picture"},
        {"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"/>", "not a PNG or JPEG picture"},
        {"BM" + std::string(60, '\0'), "not a PNG or JPEG picture"},
        {png.substr(0, png.size() / 2), "cannot decode the picture"},
        {hugeHeader, "the picture is 100000x70000 pixels, more than 4096 on a side"},
        {test::blankPictureFile(4097, 1, true), "the picture is 4097x1 pixels"},
        {test::blankPictureFile(2, 4097, false), "the picture is 2x4097 pixels"},
    };
    for (const Row& r : rows) {
        try {
            MemoryPicture::decode(r.bytes, "https://cdn.example/a.png");
            ADD_FAILURE() << "decoded: " << r.error;
        } catch (const OperationFailed& e) {
            // The name given to decode must come right before the reason, so a log tells which
            // picture failed.
            EXPECT_NE(std::string(e.what()).find(std::string("https://cdn.example/a.png: ") + r.error),
                      std::string::npos)
                << e.what();
        }
    }
    MemoryPicture picture = MemoryPicture::decode(png, "avatar");
    // In turn: far too large, starting inside but ending at column 5 of 4, starting below the
    // bottom row, and having no width.
    for (PixelRect outside :
         {PixelRect{0, 0, 140, 140}, PixelRect{3, 0, 2, 1}, PixelRect{0, -1, 1, 1}, PixelRect{0, 0, 0, 3}}) {
        try {
            picture.cut(outside, {0, 0});
            ADD_FAILURE() << "cut " << outside.x << "," << outside.y << " " << outside.w << "x" << outside.h;
        } catch (const OperationFailed& e) {
            EXPECT_NE(std::string(e.what()).find("is not inside the 4x3 picture"), std::string::npos) << e.what();
        }
    }
}

} // namespace
} // namespace cr
