#pragma once
// A shared library loaded when it is first wanted, not with the program, and the functions
// found in it. A missing library or function leaves complete() false, with the reason in
// reason() (and, on the loading thread, in SDL_GetError()). The library stays loaded for the
// process.
#include <SDL_error.h>
#include <SDL_loadso.h>

#include <stdexcept>
#include <string>

namespace cr {

class RuntimeLibrary {
public:
    explicit RuntimeLibrary(const char* file) : handle(SDL_LoadObject(file)) {
        if (!handle) problem = SDL_GetError();
    }

    template <class Fn>
    void find(Fn*& fn, const char* name) {
        fn = handle ? reinterpret_cast<Fn*>(SDL_LoadFunction(handle, name)) : nullptr;
        if (!fn && problem.empty()) problem = SDL_GetError();
    }

    bool complete() const { return problem.empty(); }
    const std::string& reason() const { return problem; }

private:
    void* handle;
    std::string problem;
};

// The table of functions `find` fills from `file`, loaded by the first caller (any thread:
// the others wait for it) and kept for the process. Every call throws std::runtime_error
// naming `what` and the reason when the library or one of the functions is missing. One
// table type is loaded from one file.
template <class Table, class Find>
const Table& loadedOnce(const char* what, const char* file, Find find) {
    struct Loaded {
        Table table{};
        std::string problem;
    };
    static const Loaded loaded = [&] {
        Loaded l;
        RuntimeLibrary lib(file);
        find(lib, l.table);
        l.problem = lib.reason();
        return l;
    }();
    if (!loaded.problem.empty())
        throw std::runtime_error(std::string(what) + " could not be loaded: " + loaded.problem);
    return loaded.table;
}

} // namespace cr
