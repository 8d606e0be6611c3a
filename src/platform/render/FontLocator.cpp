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

std::optional<FontFile> findFont(const std::string& name) {
    FcPattern* pattern = FcNameParse(fc(name.c_str()));
    if (!pattern) return std::nullopt;
    FcChar8* asked = nullptr;
    std::string family;
    if (FcPatternGetString(pattern, FC_FAMILY, 0, &asked) == FcResultMatch) family = reinterpret_cast<const char*>(asked);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    std::optional<FontFile> found;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        bool same = false;
        FcChar8* offered = nullptr;
        for (int i = 0; !same && FcPatternGetString(match, FC_FAMILY, i, &offered) == FcResultMatch; ++i)
            same = FcStrCmpIgnoreCase(offered, fc(family.c_str())) == 0;
        FcChar8* file = nullptr;
        if (same && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
            found = FontFile{reinterpret_cast<const char*>(file)};
            FcPatternGetInteger(match, FC_INDEX, 0, &found->index);
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return found;
}

} // namespace cr
