/*
 * Finds font files through fontconfig, whose functions are looked up at run time into one table.
 * Both searches parse a pattern, let fontconfig fill it in, ask for the nearest match and then
 * test that match themselves, since fontconfig may offer a font that does not meet the request.
 * The general search asks fontconfig only when no override is set, and throws when the match fails
 * its test; the search by name returns nothing in that case.
 */
#include "platform/render/FontLocator.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "platform/core/RuntimeLibrary.h"

namespace cr {

namespace {

const FcChar8* fc(const char* s) { return reinterpret_cast<const FcChar8*>(s); }

// fontconfig is loaded when a font is first looked for, not with the program: with FreeType,
// libpng and the rest it brings, it is for runs that draw.
struct FontConfig {
    decltype(&::FcNameParse) NameParse;
    decltype(&::FcConfigSubstitute) ConfigSubstitute;
    decltype(&::FcDefaultSubstitute) DefaultSubstitute;
    decltype(&::FcFontMatch) FontMatch;
    decltype(&::FcPatternGetString) PatternGetString;
    decltype(&::FcPatternGetInteger) PatternGetInteger;
    decltype(&::FcPatternGetLangSet) PatternGetLangSet;
    decltype(&::FcLangSetHasLang) LangSetHasLang;
    decltype(&::FcStrCmpIgnoreCase) StrCmpIgnoreCase;
    decltype(&::FcPatternDestroy) PatternDestroy;
};

const FontConfig& fontconfig() {
    return loadedOnce<FontConfig>("fontconfig", "libfontconfig.so.1", [](RuntimeLibrary& lib, FontConfig& f) {
        lib.find(f.NameParse, "FcNameParse");
        lib.find(f.ConfigSubstitute, "FcConfigSubstitute");
        lib.find(f.DefaultSubstitute, "FcDefaultSubstitute");
        lib.find(f.FontMatch, "FcFontMatch");
        lib.find(f.PatternGetString, "FcPatternGetString");
        lib.find(f.PatternGetInteger, "FcPatternGetInteger");
        lib.find(f.PatternGetLangSet, "FcPatternGetLangSet");
        lib.find(f.LangSetHasLang, "FcLangSetHasLang");
        lib.find(f.StrCmpIgnoreCase, "FcStrCmpIgnoreCase");
        lib.find(f.PatternDestroy, "FcPatternDestroy");
    });
}

} // namespace

FontFile locateFont() {
    if (auto chosen = chosenFont()) return *chosen;

    const FontConfig& config = fontconfig();
    FontFile found;
    FcPattern* pattern = config.NameParse(fc(":lang=zh-cn"));
    // Both substitutions must come before FontMatch: they apply the configuration's rules and fill
    // in the defaults that matching relies on. The null config means fontconfig's current one.
    config.ConfigSubstitute(nullptr, pattern, FcMatchPattern);
    config.DefaultSubstitute(pattern);
    FcResult result;
    // fontconfig always offers its nearest font; it only counts if it really covers Chinese.
    if (FcPattern* match = config.FontMatch(nullptr, pattern, &result)) {
        FcChar8* file = nullptr;
        FcLangSet* langs = nullptr;
        // FcLangEqual asks for this very language and territory: a font that covers only zh-tw
        // gives FcLangDifferentTerritory and is turned down.
        if (config.PatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
            config.PatternGetLangSet(match, FC_LANG, 0, &langs) == FcResultMatch &&
            config.LangSetHasLang(langs, fc("zh-cn")) == FcLangEqual) {
            // The string belongs to the match, so it is copied into the path before the match is
            // destroyed.
            found.path = reinterpret_cast<const char*>(file);
            // If the match carries no index, the default face 0 stays.
            config.PatternGetInteger(match, FC_INDEX, 0, &found.index);
        }
        config.PatternDestroy(match);
    }
    config.PatternDestroy(pattern);
    if (found.path.empty())
        throw std::runtime_error("no font with Chinese and Latin coverage found through fontconfig "
                                 "(install fonts-wqy-microhei, or set CASEROLL_FONT to a font file)");
    return found;
}

std::optional<FontFile> findFont(const std::string& name) {
    const FontConfig& config = fontconfig();
    FcPattern* pattern = config.NameParse(fc(name.c_str()));
    if (!pattern) return std::nullopt;
    FcChar8* asked = nullptr;
    std::string family;
    // The family is copied before substitution, which can add other families to the pattern: for
    // "DejaVu Sans:bold" this keeps "DejaVu Sans".
    if (config.PatternGetString(pattern, FC_FAMILY, 0, &asked) == FcResultMatch)
        family = reinterpret_cast<const char*>(asked);
    config.ConfigSubstitute(nullptr, pattern, FcMatchPattern);
    config.DefaultSubstitute(pattern);
    FcResult result;
    std::optional<FontFile> found;
    if (FcPattern* match = config.FontMatch(nullptr, pattern, &result)) {
        bool same = false;
        FcChar8* offered = nullptr;
        // A font can carry several family names, for instance in different languages, so they are
        // compared in turn, ignoring case, until one fits or the list ends.
        for (int i = 0; !same && config.PatternGetString(match, FC_FAMILY, i, &offered) == FcResultMatch; ++i)
            same = config.StrCmpIgnoreCase(offered, fc(family.c_str())) == 0;
        FcChar8* file = nullptr;
        if (same && config.PatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
            found = FontFile{reinterpret_cast<const char*>(file)};
            config.PatternGetInteger(match, FC_INDEX, 0, &found->index);
        }
        config.PatternDestroy(match);
    }
    config.PatternDestroy(pattern);
    return found;
}

} // namespace cr
