#include "platform/resources/ImageLibrary.h"

#include "platform/core/RuntimeLibrary.h"

namespace cr {

const ImageLibrary* images(std::string& why) try {
    return &loadedOnce<ImageLibrary>("SDL_image", "libSDL2_image-2.0.so.0", [](RuntimeLibrary& lib, ImageLibrary& img) {
        lib.find(img.Init, "IMG_Init");
        lib.find(img.isPNG, "IMG_isPNG");
        lib.find(img.isJPG, "IMG_isJPG");
        lib.find(img.isSVG, "IMG_isSVG");
        lib.find(img.Load_RW, "IMG_Load_RW");
        lib.find(img.LoadTyped_RW, "IMG_LoadTyped_RW");
        lib.find(img.LoadSVG_RW, "IMG_LoadSVG_RW");
        lib.find(img.LoadSizedSVG_RW, "IMG_LoadSizedSVG_RW");
        lib.find(img.SavePNG, "IMG_SavePNG");
        // Started here, while the other threads wait for the library, so that no two of them
        // start a decoder at once (the fetch worker decodes while the prepare threads do).
        if (lib.complete()) img.Init(IMG_INIT_PNG | IMG_INIT_JPG);
    });
} catch (const std::runtime_error& e) {
    why = e.what();
    return nullptr;
}

} // namespace cr
