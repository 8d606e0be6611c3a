#pragma once
// A shared library loaded when it is first wanted, not with the program, and the functions
// found in it. A missing library or function leaves complete() false, with the reason in
// SDL_GetError(). The library stays loaded for the process.
#include <SDL_loadso.h>

namespace cr {

class RuntimeLibrary {
public:
    explicit RuntimeLibrary(const char* file) : handle(SDL_LoadObject(file)), found(handle != nullptr) {}

    template <class Fn>
    void find(Fn*& fn, const char* name) {
        fn = handle ? reinterpret_cast<Fn*>(SDL_LoadFunction(handle, name)) : nullptr;
        found = found && fn;
    }

    bool complete() const { return found; }

private:
    void* handle;
    bool found;
};

} // namespace cr
