/*
 * Answers by-name library and function lookups from constant tables compiled into the program. The
 * constructor matches a file name against the list of libraries and keeps the matching entry as
 * its handle; function() then scans that entry's table for the name and returns the address. Both
 * record the first failure in problem and in SDL's error text, so a caller can read either after a
 * null result.
 */
#include <SDL_error.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <cstring>
#include <string>

#include "platform/core/RuntimeLibrary.h"

namespace cr {

namespace {

// The web build has no shared libraries: the ones the desktop loads when first wanted are
// linked in, and their functions are found here by the desktop's file and function names.
struct Linked {
    const char* name;
    void* address;
};

struct LinkedLibrary {
    const char* file;
    const Linked* functions;
    size_t count;
};

// One token supplies both the lookup string and the address, so the two cannot drift apart:
// CASEROLL_LINKED(TTF_Init) becomes {"TTF_Init", address of TTF_Init}.
#define CASEROLL_LINKED(fn)                                                                                            \
    { #fn, reinterpret_cast < void*>(&fn) }

// A function missing from its table cannot be found by name even if it is linked, so newly wanted
// ones must be added here.
const Linked mixer[] = {
    CASEROLL_LINKED(Mix_OpenAudio),        CASEROLL_LINKED(Mix_AllocateChannels), CASEROLL_LINKED(Mix_HaltChannel),
    CASEROLL_LINKED(Mix_FreeChunk),        CASEROLL_LINKED(Mix_CloseAudio),       CASEROLL_LINKED(Mix_LoadWAV_RW),
    CASEROLL_LINKED(Mix_GroupAvailable),   CASEROLL_LINKED(Mix_GroupOldest),      CASEROLL_LINKED(Mix_Volume),
    CASEROLL_LINKED(Mix_PlayChannelTimed),
};

const Linked ttf[] = {
    CASEROLL_LINKED(TTF_Init),
    CASEROLL_LINKED(TTF_Quit),
    CASEROLL_LINKED(TTF_OpenFontIndex),
    CASEROLL_LINKED(TTF_OpenFontRW),
    CASEROLL_LINKED(TTF_OpenFontIndexRW),
    CASEROLL_LINKED(TTF_CloseFont),
    CASEROLL_LINKED(TTF_SetFontSize),
    CASEROLL_LINKED(TTF_SetFontStyle),
    CASEROLL_LINKED(TTF_FontAscent),
    CASEROLL_LINKED(TTF_FontHeight),
    CASEROLL_LINKED(TTF_GlyphIsProvided32),
    CASEROLL_LINKED(TTF_SizeUTF8),
    CASEROLL_LINKED(TTF_RenderUTF8_Blended),
};

const Linked image[] = {
    CASEROLL_LINKED(IMG_Init),       CASEROLL_LINKED(IMG_isPNG),           CASEROLL_LINKED(IMG_isJPG),
    CASEROLL_LINKED(IMG_isSVG),      CASEROLL_LINKED(IMG_Load_RW),         CASEROLL_LINKED(IMG_LoadTyped_RW),
    CASEROLL_LINKED(IMG_LoadSVG_RW), CASEROLL_LINKED(IMG_LoadSizedSVG_RW), CASEROLL_LINKED(IMG_SavePNG),
};

#undef CASEROLL_LINKED

const LinkedLibrary libraries[] = {
    {"libSDL2_mixer-2.0.so.0", mixer, std::size(mixer)},
    {"libSDL2_ttf-2.0.so.0", ttf, std::size(ttf)},
    {"libSDL2_image-2.0.so.0", image, std::size(image)},
};

// The match is exact, version suffix included: "libSDL2_ttf.so" finds nothing.
const LinkedLibrary* linked(const char* file) {
    for (const LinkedLibrary& library : libraries)
        if (std::strcmp(library.file, file) == 0) return &library;
    return nullptr;
}

} // namespace

// The handle points into the constant table above, not at anything allocated.
RuntimeLibrary::RuntimeLibrary(const char* file) : handle(linked(file)) {
    if (!handle) {
        problem = std::string(file) + " is not linked into the web version";
        SDL_SetError("%s", problem.c_str());
    }
}

void* RuntimeLibrary::function(const char* name) {
    if (const auto* library = static_cast<const LinkedLibrary*>(handle))
        for (size_t i = 0; i < library->count; ++i)
            if (std::strcmp(library->functions[i].name, name) == 0) return library->functions[i].address;
    // Only the first failure is kept; later misses still return null but leave the earlier message
    // standing.
    if (problem.empty()) {
        problem = std::string(name) + " is not linked into the web version";
        SDL_SetError("%s", problem.c_str());
    }
    return nullptr;
}

} // namespace cr
