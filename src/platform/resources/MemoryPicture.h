#pragma once
// Pictures that arrive at run time, such as a fetched avatar: decoded from bytes in memory,
// then shown as sprites cut from them. Headless: no renderer is needed to make or measure one.
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Math.h"
#include "platform/resources/Asset.h"

struct SDL_Surface;

namespace cr {

// In pixels, x and y from the picture's bottom-left corner.
struct PixelRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

class MemoryPicture {
public:
    // No side of a decoded picture is longer (64 MiB of pixels at most).
    static constexpr long maxSide = 4096;

    // PNG or JPEG bytes, as a fetch returns them; `name` names the picture in errors and is
    // the name of its sprites. Anything else (an error page, a truncated download, another
    // format, a header that does not say the size, a picture wider or higher than maxSide) throws OperationFailed, so
    // no picture is made of it.
    static MemoryPicture decode(std::string_view bytes, std::string name);

    int width() const;
    int height() const;

    // A sprite showing `region` of the picture, with its pivot at `pivot` (0..1 across the
    // region from its bottom-left corner). Throws OperationFailed when the region is empty or
    // reaches outside the picture.
    Sprite cut(PixelRect region, Vec2 pivot) const;
    // The whole picture, pivot at its centre.
    Sprite whole() const;

private:
    MemoryPicture(std::string name, std::shared_ptr<SDL_Surface> pixels);
    std::string name;
    std::shared_ptr<SDL_Surface> pixels; // RGBA32, top row first as SDL keeps it
};

} // namespace cr
