/*
 * Checks how functions are looked up in shared libraries at run time. RuntimeLibrary gathers a
 * failure as a readable reason, while loadedOnce fills a table of function pointers or throws with
 * that reason. SDL2 is the library that is expected to be present on the machine running the
 * tests.
 */
#include <gtest/gtest.h>

#include <SDL_version.h>

#include <stdexcept>
#include <string>

#include "platform/core/RuntimeLibrary.h"

namespace cr {
namespace {

TEST(RuntimeLibraryTest, AMissingLibraryOrFunctionLeavesItIncompleteWithTheReason) {
    struct Row {
        const char* file;
        const char* function;
        const char* named; // what the reason names
    };
    // The first row fails at the library, the second at a function of a library that does load.
    // The reason has to name the part that was missing.
    const Row rows[] = {
        {"libcaseroll-not-installed.so.0", "SDL_GetVersion", "libcaseroll-not-installed.so.0"},
        {"libSDL2-2.0.so.0", "SDL_NoSuchFunction", "SDL_NoSuchFunction"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.file) + " " + row.function);
        RuntimeLibrary lib(row.file);
        void (*fn)() = nullptr;
        lib.find(fn, row.function);
        EXPECT_FALSE(lib.complete());
        EXPECT_EQ(fn, nullptr);
        EXPECT_NE(lib.reason().find(row.named), std::string::npos) << lib.reason();
    }
}

TEST(RuntimeLibraryTest, ALibraryThatCannotBeLoadedIsReportedWithItsReasonAtEveryCall) {
    struct Missing {
        void (*fn)();
    };
    // Both rounds go through this one lambda, so the second repeats the very same loadedOnce call.
    auto load = [] {
        return loadedOnce<Missing>("the test library", "libcaseroll-not-installed.so.0",
                                   [](RuntimeLibrary& lib, Missing& m) { lib.find(m.fn, "cr_nothing"); });
    };
    // The second round shows that a failed load is reported again, and that no unfilled table is
    // handed out later.
    for (int call = 0; call < 2; ++call) {
        try {
            load();
            ADD_FAILURE() << "a missing library was loaded";
        } catch (const std::runtime_error& e) {
            std::string what = e.what();
            EXPECT_NE(what.find("the test library could not be loaded"), std::string::npos) << what;
            EXPECT_NE(what.find("libcaseroll-not-installed.so.0"), std::string::npos) << what;
        }
    }
}

TEST(RuntimeLibraryTest, ALoadedTableCallsIntoTheLibrary) {
    struct Sdl {
        // The type comes from SDL's own header, so the pointer always matches the declared
        // signature.
        decltype(&::SDL_GetVersion) GetVersion;
    };
    const Sdl& sdl = loadedOnce<Sdl>("SDL", "libSDL2-2.0.so.0",
                                     [](RuntimeLibrary& lib, Sdl& s) { lib.find(s.GetVersion, "SDL_GetVersion"); });
    // Starts at zero, so a major version of 2 must have been written by the library.
    SDL_version v{};
    sdl.GetVersion(&v);
    EXPECT_EQ(v.major, 2);
}

} // namespace
} // namespace cr
