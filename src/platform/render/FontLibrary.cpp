/*
 * Fills one table of SDL_ttf function pointers by symbol name, in the callback handed to
 * loadedOnce.
 */
#include "platform/render/FontLibrary.h"

#include "platform/core/RuntimeLibrary.h"

namespace cr {

const FontLibrary& fonts() {
    return loadedOnce<FontLibrary>("SDL_ttf", "libSDL2_ttf-2.0.so.0", [](RuntimeLibrary& lib, FontLibrary& ttf) {
        // The member's type comes from the SDL_ttf header but the string picks the symbol, so both
        // must name the same function; a member added to the table needs its own line here.
        lib.find(ttf.Init, "TTF_Init");
        lib.find(ttf.Quit, "TTF_Quit");
        lib.find(ttf.OpenFontIndex, "TTF_OpenFontIndex");
        lib.find(ttf.OpenFontRW, "TTF_OpenFontRW");
        lib.find(ttf.OpenFontIndexRW, "TTF_OpenFontIndexRW");
        lib.find(ttf.CloseFont, "TTF_CloseFont");
        lib.find(ttf.SetFontSize, "TTF_SetFontSize");
        lib.find(ttf.SetFontStyle, "TTF_SetFontStyle");
        lib.find(ttf.FontAscent, "TTF_FontAscent");
        lib.find(ttf.FontHeight, "TTF_FontHeight");
        lib.find(ttf.GlyphIsProvided32, "TTF_GlyphIsProvided32");
        lib.find(ttf.SizeUTF8, "TTF_SizeUTF8");
        lib.find(ttf.RenderUTF8_Blended, "TTF_RenderUTF8_Blended");
    });
}

} // namespace cr
