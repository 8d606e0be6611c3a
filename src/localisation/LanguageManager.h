#pragma once
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/resources/Asset.h"

namespace cr {

class Button;
class Image;

// Decides the shown language (1 Chinese, 2 English), translates single texts through the
// phrase table, and translates a branch of the scene in one walk: labels get the manager's
// font and their translation, images and swap buttons the Chinese pictures of the folders.
// One per run, on a scene object that survives scene loads; a copy that comes with a later
// scene removes itself after its creation step.
class LanguageManager : public Component {
public:
    static constexpr const char* typeName = "LanguageManager";
    static void describe(Describe<LanguageManager>& d);

    int32_t languagType = 1; // the host's answer at creation, then the last getLanguageType's
    bool isChinese = false;  // the scenes' own texts are written in Chinese
    std::string font;        // given to every label the branch walk touches
    bool printTextArrr = false;

    // The pictures of the last folder loaded, searched by name for images.
    std::vector<Sprite> spriteArr;
    // Every picture of the folders under its name, the first met winning: the swap sprites
    // of buttons are looked up here as name_W_H.
    std::unordered_map<std::string, Sprite> ht;

    static constexpr const char* folders[] = {"chinese/Textures", "chinese/Textures/LevelIcon", "chinese/UI 2.0",
                                              "chinese/UI 2.0/2.0"};

    // One per run, kept by the engine.
    struct Shared {
        Ref<LanguageManager> _instance;
        int32_t changeType = 2; // the column the scenes' texts are searched in; only moves to 1
    };
    static Shared& shared(Engine& e) { return e.shared<Shared>(); }

    // The shown language: 1 in a domestic build, else 2. Before the ad manager exists the
    // build is taken as not domestic.
    static int32_t getLanguageType(Engine& e);
    // `str` in the shown language: the first row whose source cell equals it, or `str` itself.
    static std::string getLanguageText(Engine& e, const std::string& str);
    // A line the code composes: `pattern` in the shown language with "{0}" replaced by `arg`
    // in the shown language.
    static std::string getLanguageText(Engine& e, const std::string& pattern, const std::string& arg);

    void changeText();
    void changeTextPart(Object& gopart);
    void changeEnglishImage(Image& img);

    void awake() override;

private:
    void loadFolders();
    // Each swap sprite of the button becomes its Chinese version, found as name_W_H.
    void changeSwapSprites(Button& button);
};

// The name a picture is found by: its file name without the extension.
std::string spriteName(const Sprite& s);

} // namespace cr
