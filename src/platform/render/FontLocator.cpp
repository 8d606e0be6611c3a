#include "platform/render/FontLocator.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace cr {

namespace {
const FcChar8* fc(const char* s) { return reinterpret_cast<const FcChar8*>(s); }
} // namespace

FontFile locateFont() {
    if (const char* chosen = std::getenv("CASEROLL_FONT"); chosen && *chosen) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(chosen, ec))
            throw std::runtime_error(std::string("CASEROLL_FONT is set to ") + chosen + ", which is not a font file");
        return {chosen, 0};
    }

    FontFile found;
    FcPattern* pattern = FcNameParse(fc(":lang=zh-cn"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    // fontconfig always offers its nearest font; it only counts if it really covers Chinese.
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        FcChar8* file = nullptr;
        FcLangSet* langs = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
            FcPatternGetLangSet(match, FC_LANG, 0, &langs) == FcResultMatch &&
            FcLangSetHasLang(langs, fc("zh-cn")) == FcLangEqual) {
            found.path = reinterpret_cast<const char*>(file);
            FcPatternGetInteger(match, FC_INDEX, 0, &found.index);
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    if (found.path.empty())
        throw std::runtime_error("no font with Chinese and Latin coverage found through fontconfig "
                                 "(install fonts-wqy-microhei, or set CASEROLL_FONT to a font file)");
    return found;
}

} // namespace cr
