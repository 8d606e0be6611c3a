/*
 * Compares the picture size read from a file's header with the size the SDL_image decoder arrives
 * at. statedPictureSize works on bytes alone and returns nothing when the header leaves the size
 * open; spriteSize works on a sprite's file and then has to fall back on decoding. Helpers write
 * genuine PNGs and small SVGs, and decodedSize supplies the decoder's answer, so the tests can
 * hold the quick way against the slow one.
 */
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "platform/core/Engine.h"
#include "platform/resources/Picture.h"
#include "platform/resources/Resources.h"
#include "platform/storage/TempDir.h"

namespace cr {
namespace {

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, not an exception.
std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A real PNG of that size, as SDL_image writes it.
std::string pngOf(int w, int h, const std::filesystem::path& file) {
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> s{
        SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32), SDL_FreeSurface};
    // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot stand in a
    // function that returns one.
    EXPECT_EQ(IMG_SavePNG(s.get(), file.string().c_str()), 0) << IMG_GetError();
    return readFile(file);
}

// What the decoder makes of the bytes at their natural size.
std::optional<PixelSize> decodedSize(const std::string& bytes) {
    // SDL reads straight from the string without copying it, so bytes must outlive the load. The 1
    // passed to IMG_Load_RW makes it close rw, also when decoding fails.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    SDL_Surface* s = IMG_Load_RW(rw, 1);
    if (!s) return std::nullopt;
    PixelSize size{s->w, s->h};
    SDL_FreeSurface(s);
    return size;
}

const char* svgNs = R"(xmlns="http://www.w3.org/2000/svg")";
// The 10 x 10 rectangle inside is the same for all of them, so a differing size can come only from
// the attributes.
std::string svg(const std::string& attributes) {
    return std::string("<svg ") + svgNs + " " + attributes + R"(><rect width="10" height="10"/></svg>)";
}

TEST(PictureSize, IsReadFromTheHeaderWithoutDecoding) {
    test::TempDir dir;
    struct Case {
        const char* name;
        std::string bytes;
        // No value means the header does not settle the size, which is not necessarily an error.
        // Width and height are settled separately: width="100" with a viewBox of 50 x 25 gives 100
        // x 25, the missing height being taken from the viewBox unscaled.
        std::optional<PixelSize> want;
    } cases[] = {
        {"PNG header", pngOf(7, 3, dir.path / "a.png"), PixelSize{7, 3}},
        {"SVG width and height", svg(R"(width="320" height="240" viewBox="0 0 32 24")"), PixelSize{320, 240}},
        {"SVG in px", svg(R"(width='64px' height = '48px')"), PixelSize{64, 48}},
        {"SVG viewBox only", svg(R"(viewBox="0,0 192 96")"), PixelSize{192, 96}},
        {"fractional sizes round up", svg(R"(width="100.2" viewBox="0 0 50 25.5")"), PixelSize{101, 26}},
        {"SVG width and a viewBox", svg(R"(width="100" viewBox="0 0 50 25")"), PixelSize{100, 25}},
        {"after a declaration and a comment",
         "<?xml version=\"1.0\"?>\n<!-- <svgish> -->\n" + svg(R"(width="12" height="34")"), PixelSize{12, 34}},
        {"a stroke-width is not the width", svg(R"(stroke-width="5" viewBox="0 0 40 30")"), PixelSize{40, 30}},
        {"relative width: left to the decoder", svg(R"(width="50%" height="20")"), std::nullopt},
        {"print units: left to the decoder", svg(R"(width="2in" height="1in")"), std::nullopt},
        {"nothing stated", svg(""), std::nullopt},
        {"not a picture", "this is not a picture", std::nullopt},
        {"cut-off PNG", pngOf(5, 5, dir.path / "b.png").substr(0, 20), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The PNG cut to 20 bytes still has its whole width but none of its height, which starts
        // at byte 20, so it must count as unknown.
        EXPECT_EQ(statedPictureSize(c.bytes), c.want);
    }
}

// The shortcut must agree with the decoder, or pictures would be drawn at another aspect.
TEST(PictureSize, AgreesWithTheDecoderOnFractionsAndEveryShippedPicture) {
    for (const std::string& bytes : {svg(R"(width="100.7" height="50.2")"), svg(R"(viewBox="0 0 99.6 40.4")"),
                                     svg(R"(width="64px" height="32" viewBox="0 0 8 8")")}) {
        SCOPED_TRACE(bytes);
        EXPECT_EQ(statedPictureSize(bytes), decodedSize(bytes));
    }
    // Counts the pictures compared, since a walk that finds none would otherwise pass without
    // testing anything.
    int checked = 0;
    for (auto& entry : std::filesystem::recursive_directory_iterator(CASEROLL_SOURCE_ASSETS)) {
        auto ext = entry.path().extension();
        if (ext != ".svg" && ext != ".png") continue;
        SCOPED_TRACE(entry.path().string());
        std::string bytes = readFile(entry.path());
        auto stated = statedPictureSize(bytes);
        // Stricter than the function itself: a shipped picture has to state its size, so an SVG
        // with a relative width fails here even though the decoder could size it.
        ASSERT_TRUE(stated);
        EXPECT_EQ(stated, decodedSize(bytes));
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

TEST(PictureSize, SpriteSizeIsKnownHeadless) {
    test::TempDir assets;
    Engine engine{Resources(assets.path)};
    // The temporary stream closes at the end of the statement, so the file is complete before
    // anything reads it.
    std::ofstream(assets.path / "size-test-stated.svg") << svg(R"(width="30" height="20")");
    std::ofstream(assets.path / "size-test-decoded.svg") << svg(R"(width="10%" height="40")");
    pngOf(9, 4, assets.path / "size-test.png");
    std::ofstream(assets.path / "size-test-broken.png") << "not a picture";
    // For the SVG with a relative width the expected size is asked of the decoder, as the header
    // gives no number to write down here. Broken and missing files both come out as 0 x 0.
    struct Case {
        const char* path;
        PixelSize want;
    } cases[] = {
        {"size-test-stated.svg", {30, 20}},
        {"size-test-decoded.svg", *decodedSize(readFile(assets.path / "size-test-decoded.svg"))},
        {"size-test.png", {9, 4}},
        {"size-test-broken.png", {0, 0}},
        {"size-test-missing.png", {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(spriteSize(engine, Sprite::fromPath(c.path)), c.want);
    }
    // A size of 0 x 0 does not say what went wrong; the problem text does, and it stays empty for
    // a file that loads.
    EXPECT_FALSE(pictureFile(engine, Sprite::fromPath("size-test-broken.png")).problem.empty());
    EXPECT_TRUE(pictureFile(engine, Sprite::fromPath("size-test.png")).problem.empty());
}

} // namespace
} // namespace cr
