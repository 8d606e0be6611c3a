#pragma once
#include <SDL_image.h>

#include <string>

namespace cr {

// The functions of SDL_image the game uses. The library, with the decoders it brings (PNG,
// JPEG, TIFF, WebP, ...), is loaded when a picture is first decoded or written, not with the
// program: a headless run that draws nothing never loads it.
struct ImageLibrary {
    decltype(&::IMG_Init) Init;
    decltype(&::IMG_isPNG) isPNG;
    decltype(&::IMG_isJPG) isJPG;
    decltype(&::IMG_isSVG) isSVG;
    decltype(&::IMG_Load_RW) Load_RW;
    decltype(&::IMG_LoadTyped_RW) LoadTyped_RW;
    decltype(&::IMG_LoadSVG_RW) LoadSVG_RW;
    decltype(&::IMG_LoadSizedSVG_RW) LoadSizedSVG_RW;
    decltype(&::IMG_SavePNG) SavePNG;
};

// SDL_image, loaded by the first caller of any thread with its PNG and JPEG decoders started,
// and kept for the process; null with the reason in `why` when it cannot be loaded.
const ImageLibrary* images(std::string& why);

} // namespace cr
