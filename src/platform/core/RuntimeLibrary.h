#pragma once
// A shared library loaded when it is first wanted, not with the program, and the functions
// found in it. A missing library or function leaves complete() false, with the reason in
// reason() (and, on the loading thread, in SDL_GetError()). The library stays loaded for the
// process.
#include <stdexcept>
#include <string>

namespace cr {

// The web build links these libraries instead: there its RuntimeLibrary finds the same names
// in a table of the linked functions (WebRuntimeLibrary.cpp).
class RuntimeLibrary {
public:
    explicit RuntimeLibrary(const char* file);

    template <class Fn>
    void find(Fn*& fn, const char* name) {
        fn = reinterpret_cast<Fn*>(function(name));
    }

    bool complete() const { return problem.empty(); }
    const std::string& reason() const { return problem; }

private:
    void* function(const char* name); // nothing, with the reason kept, when it is not there

    const void* handle;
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
