#pragma once
#include <SDL_ttf.h>

namespace cr {

// The functions of SDL_ttf the renderer uses. The library, with the font libraries it brings
// (FreeType, HarfBuzz, GLib, ...), is loaded when the first renderer is made, not with the
// program: a headless run that draws nothing never loads it.
struct FontLibrary {
    decltype(&::TTF_Init) Init;
    decltype(&::TTF_Quit) Quit;
    decltype(&::TTF_OpenFontIndex) OpenFontIndex;
    decltype(&::TTF_OpenFontRW) OpenFontRW;
    decltype(&::TTF_OpenFontIndexRW) OpenFontIndexRW;
    decltype(&::TTF_CloseFont) CloseFont;
    decltype(&::TTF_SetFontSize) SetFontSize;
    decltype(&::TTF_SetFontStyle) SetFontStyle;
    decltype(&::TTF_FontAscent) FontAscent;
    decltype(&::TTF_FontHeight) FontHeight;
    decltype(&::TTF_GlyphIsProvided32) GlyphIsProvided32;
    decltype(&::TTF_SizeUTF8) SizeUTF8;
    decltype(&::TTF_RenderUTF8_Blended) RenderUTF8_Blended;
};

// SDL_ttf, loaded by the first caller of any thread and kept for the process; throws
// std::runtime_error with the reason when it cannot be loaded.
const FontLibrary& fonts();

} // namespace cr
