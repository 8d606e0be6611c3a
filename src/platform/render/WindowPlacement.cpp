/*
 * Works out where the window opens and keeps that geometry in a small text file between runs.
 * Reading and writing share one format of five name and value pairs, so a new field has to be
 * added to both functions and to the count the reader checks. Neither reports trouble by an
 * exception of its own: the reader returns nothing and the writer returns a text.
 */
#include "platform/render/WindowPlacement.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>

namespace cr {
namespace fs = std::filesystem;

WindowGeometry fitPhoneShape(const ScreenArea& usable, const FrameSizes& frame, int preferredHeight) {
    const int roomW = std::max(1, usable.width - frame.left - frame.right);
    const int roomH = std::max(1, usable.height - frame.top - frame.bottom);
    WindowGeometry g;
    // The tightest of three limits wins. With 1920x1080 usable and a 30 point top frame the room
    // is 1920x1050, so 960 wins over 1050 and 3413, and the width becomes 540.
    g.height = std::max(1, std::min({preferredHeight, roomH, roomW * 16 / 9}));
    g.width = std::max(1, g.height * 9 / 16);
    g.x = usable.x + frame.left + (roomW - g.width) / 2;
    g.y = usable.y + frame.top + (roomH - g.height) / 2;
    return g;
}

bool belongsTo(const WindowGeometry& g, const ScreenArea& u) {
    // The right and bottom edges are exclusive, so a centre exactly on the border of two adjoining
    // screens belongs to one of them.
    const long cx = long(g.x) + g.width / 2, cy = long(g.y) + g.height / 2;
    return g.width > 0 && g.height > 0 && g.width <= u.width && g.height <= u.height && cx >= u.x && cy >= u.y &&
           cx < long(u.x) + u.width && cy < long(u.y) + u.height;
}

// One "name value" pair a line.
std::optional<WindowGeometry> readWindowGeometry(const fs::path& file) {
    std::ifstream in(file);
    WindowGeometry g;
    std::string name;
    int value = 0, seen = 0;
    while (in >> name >> value) {
        int* field = name == "x"        ? &g.x
                     : name == "y"      ? &g.y
                     : name == "width"  ? &g.width
                     : name == "height" ? &g.height
                                        : nullptr;
        if (field) *field = value;
        else if (name == "fullscreen")
            g.fullScreen = value != 0;
        else
            return std::nullopt;
        ++seen;
    }
    // A value that is not a number stops the loop before the end of the file, and a file that ends
    // early has fewer than five pairs.
    if (!in.eof() || seen != 5 || g.width <= 0 || g.height <= 0) return std::nullopt;
    return g;
}

std::string writeWindowGeometry(const fs::path& file, const WindowGeometry& g) {
    std::error_code error;
    fs::create_directories(file.parent_path(), error);
    const fs::path next = file.string() + ".new";
    {
        std::ofstream out(next, std::ios::trunc);
        out << "x " << g.x << "\ny " << g.y << "\nwidth " << g.width << "\nheight " << g.height << "\nfullscreen "
            << (g.fullScreen ? 1 : 0) << "\n";
        // Pushes the buffered text out so that the check below sees a failed write, before the
        // rename replaces the old file.
        out.flush();
        if (!out) return "cannot write " + next.string() + ": " + std::strerror(errno);
    }
    fs::rename(next, file, error);
    if (error) return "cannot write " + file.string() + ": " + error.message();
    return "";
}

} // namespace cr
