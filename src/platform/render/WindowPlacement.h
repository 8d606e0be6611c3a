#pragma once
// Where the desktop window opens: a phone-shaped size that fits the screen's usable area, or
// the size and place the player left it at, kept in a small file between runs.
#include <filesystem>
#include <optional>
#include <string>

namespace cr {

struct WindowGeometry {
    int x = 0, y = 0;          // the top left of the window's inside, in screen points
    int width = 0, height = 0; // its inside, in points
    bool fullScreen = false;
};

struct ScreenArea {
    int x = 0, y = 0, width = 0, height = 0;
};

// The window's frame around its inside, as the window manager draws it.
struct FrameSizes {
    int top = 0, left = 0, bottom = 0, right = 0;
};

// The largest size of the phone's shape (9:16) up to `preferredHeight` points tall whose frame
// fits in `usable`, centred there.
WindowGeometry fitPhoneShape(const ScreenArea& usable, const FrameSizes& frame, int preferredHeight = 960);

// Whether a window of this size, centred where it is, belongs to `usable`: its centre is there
// and its size fits (the window may reach past the edges, as the player left it).
bool belongsTo(const WindowGeometry& g, const ScreenArea& usable);

// The geometry a file of writeWindowGeometry holds; none when the file is missing or unreadable.
std::optional<WindowGeometry> readWindowGeometry(const std::filesystem::path& file);
// Writes the geometry through a file beside it, so a crash leaves the old one; makes the
// folder. Returns an error text, empty on success.
std::string writeWindowGeometry(const std::filesystem::path& file, const WindowGeometry& g);

} // namespace cr
