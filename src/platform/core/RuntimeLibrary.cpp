/*
 * Opens a shared library through SDL and looks up its functions, keeping failures as text instead
 * of throwing.
 */
#include "platform/core/RuntimeLibrary.h"

#include <SDL_error.h>
#include <SDL_loadso.h>

namespace cr {

RuntimeLibrary::RuntimeLibrary(const char* file) : handle(SDL_LoadObject(file)) {
    if (!handle) problem = SDL_GetError();
}

void* RuntimeLibrary::function(const char* name) {
    void* fn = handle ? SDL_LoadFunction(const_cast<void*>(handle), name) : nullptr;
    // The first reason stays; later failures don't replace it.
    if (!fn && problem.empty()) problem = SDL_GetError();
    return fn;
}

} // namespace cr
