#include "app/AssetsPath.h"

#include <SDL_filesystem.h>
#include <SDL_stdinc.h>

#include <cstdlib>
#include <memory>

namespace cr {
namespace fs = std::filesystem;

std::filesystem::path findAssets() {
    if (const char* env = std::getenv("CASEROLL_ASSETS"); env && *env) return env;
    // SDL_GetBasePath needs no SDL_Init; it is the folder of the running executable.
    std::unique_ptr<char, decltype(&SDL_free)> base(SDL_GetBasePath(), SDL_free);
    if (base) {
        std::error_code ec;
        fs::path installed = fs::path(base.get()) / CASEROLL_INSTALLED_ASSETS;
        if (fs::exists(installed / "scenes/build.json", ec)) return installed.lexically_normal();
    }
    return CASEROLL_SOURCE_ASSETS;
}

} // namespace cr
