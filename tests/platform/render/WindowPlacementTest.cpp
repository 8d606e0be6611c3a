/*
 * Checks where a phone-shaped window goes on a screen, whether a remembered place can be used
 * again, and that a place survives being written to a file and read back. The first two checks run
 * tables of plain numbers through pure calculations, with no window opened. The file check works
 * in a folder under the test temp directory, and its steps build on each other: later ones need
 * the folder and file that earlier ones left.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>

#include "platform/render/WindowPlacement.h"

namespace cr {
namespace {
namespace fs = std::filesystem;

TEST(WindowPlacementTest, FitsThePhoneShapeInTheUsableArea) {
    struct Case {
        const char* name;
        ScreenArea usable;
        FrameSizes frame;
        WindowGeometry fitted;
    };
    // The third row traced: 741 high less 24 above and 1 below leaves 716, and 716 * 9 / 16 is 402
    // in whole numbers. Across, (1364 - 402) / 2 = 481, plus 1 for the left frame, gives x 482.
    const Case cases[] = {
        {"a tall screen keeps the preferred size", {0, 0, 1920, 1200}, {}, {690, 120, 540, 960}},
        {"a laptop screen: as tall as it is", {0, 0, 1366, 768}, {}, {467, 0, 432, 768}},
        {"a panel and a title bar take their share", {0, 27, 1366, 741}, {24, 1, 1, 1}, {482, 51, 402, 716}},
        {"a narrow area bounds the width", {100, 0, 300, 1000}, {}, {100, 233, 299, 533}},
        {"a second screen to the right", {1920, 0, 1280, 1024}, {}, {2290, 32, 540, 960}},
    };
    for (const Case& c : cases) {
        const WindowGeometry g = fitPhoneShape(c.usable, c.frame);
        // Width follows from the rounded height, never the reverse. A 300 wide area gives height
        // 533, and 533 * 9 / 16 is 299, not 300.
        EXPECT_EQ(g.width, g.height * 9 / 16) << c.name;
        EXPECT_EQ((std::array{g.x, g.y, g.width, g.height}),
                  (std::array{c.fitted.x, c.fitted.y, c.fitted.width, c.fitted.height}))
            << c.name;
        // The frame stays inside the usable area.
        EXPECT_GE(g.x - c.frame.left, c.usable.x) << c.name;
        EXPECT_GE(g.y - c.frame.top, c.usable.y) << c.name;
        EXPECT_LE(g.x + g.width + c.frame.right, c.usable.x + c.usable.width) << c.name;
        EXPECT_LE(g.y + g.height + c.frame.bottom, c.usable.y + c.usable.height) << c.name;
    }
}

TEST(WindowPlacementTest, ARememberedWindowBelongsWhereItsCentreIsAndItsSizeFits) {
    const ScreenArea laptop{0, 0, 1366, 768};
    struct Case {
        const char* name;
        WindowGeometry kept;
        bool belongs;
    };
    // Position is judged by the centre alone: at y 300 with height 768 the centre is 684, still on
    // the screen, while x -300 with width 432 puts it at -84.
    const Case cases[] = {
        {"inside", {100, 0, 432, 768}, true},
        {"reaching past the bottom edge", {100, 300, 432, 768}, true},
        {"taller than the screen", {100, 0, 540, 960}, false},
        {"on a screen that is gone", {2000, 100, 432, 768}, false},
        {"centre just off the left edge", {-300, 0, 432, 700}, false},
        {"no size", {0, 0, 0, 0}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(belongsTo(c.kept, laptop), c.belongs) << c.name;
}

TEST(WindowPlacementTest, GeometryFileRoundTripsAndRefusesWhatItDidNotWrite) {
    const fs::path dir = fs::path(testing::TempDir()) / "window-placement";
    fs::remove_all(dir);
    const fs::path file = dir / "state/caseroll/window";
    EXPECT_FALSE(readWindowGeometry(file)) << "no file yet";
    ASSERT_EQ(writeWindowGeometry(file, {-20, 35, 416, 740, true}), "") << "the folder is made";
    const auto back = readWindowGeometry(file);
    ASSERT_TRUE(back);
    EXPECT_EQ((std::array{back->x, back->y, back->width, back->height}), (std::array{-20, 35, 416, 740}));
    EXPECT_TRUE(back->fullScreen);
    // The temporary name must be gone after a successful write.
    EXPECT_FALSE(fs::exists(file.string() + ".new"));

    const char* refused[] = {
        "",
        "x 1\ny 2\nwidth 300\n",                                   // cut short
        "x 1\ny 2\nwidth 300\nheight 533\nfullscreen 0\nzoom 2\n", // a name it does not know
        "x 1\ny 2\nwidth 300\nheight tall\nfullscreen 0\n",        // not a number
        "x 1\ny 2\nwidth 0\nheight 533\nfullscreen 0\n",           // no size
    };
    for (const char* text : refused) {
        // The stream makes no folders, so this relies on the write above having made them.
        std::ofstream(file, std::ios::trunc) << text;
        EXPECT_FALSE(readWindowGeometry(file)) << text;
    }
    // Here a file stands where a folder is needed, so the write must return an error text.
    EXPECT_NE(writeWindowGeometry(dir / "state/caseroll/window/inside-a-file", {}), "");
}

} // namespace
} // namespace cr
