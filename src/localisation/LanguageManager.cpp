/*
 * Puts a scene's labels and pictures into the shown language. Creation asks the host for a
 * language and, if that succeeds, loads the replacement pictures; a later walk over a branch
 * translates labels through the phrase table and swaps pictures by name. The static calls work
 * from state shared across the run, the live manager and the source column, so other components
 * can translate a text without holding a manager.
 */
#include "localisation/LanguageManager.h"

#include <filesystem>

#include "channel/ADManager.h"
#include "localisation/LanguageConfig.h"
#include "platform/host/ChannelHost.h"
#include "platform/resources/Picture.h"
#include "platform/resources/ResourceFolder.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphics.h"

namespace cr {

void LanguageManager::describe(Describe<LanguageManager>& d) {
    d.field("languagType", &LanguageManager::languagType);
    d.field("isChinese", &LanguageManager::isChinese);
    d.field("font", &LanguageManager::font);
    d.field("printTextArrr", &LanguageManager::printTextArrr);
    d.op("changeText", &LanguageManager::changeText);
}
CASEROLL_COMPONENT(LanguageManager);

// "chinese/Textures/play.png" gives "play"; an empty sprite gives an empty name.
std::string spriteName(const Sprite& s) { return s ? std::filesystem::path(s.path()).stem().string() : std::string(); }

void LanguageManager::awake() {
    Engine& e = engine();
    Shared& run = shared(e);
    // A copy from a later scene goes, but its creation step still runs, as the first one's did.
    keepFirstAcrossLoads(run._instance);
    e.log().line("=========LanguageManager=========");
    // A later scene's copy gets here too, so it can switch the source column for the whole run.
    if (isChinese) run.changeType = 1;
    ht.clear();
    try {
        languagType = e.host().queryActivity("getLanguageType");
    } catch (const OperationFailed& err) {
        // Without the host no picture is swapped; texts still translate.
        e.log().warn(std::string("LanguageManager: the language query failed, pictures stay as they are: ") +
                     err.what());
        return;
    }
    loadFolders();
}

void LanguageManager::loadFolders() {
    const Resources& content = engine().resources();
    for (const char* folder : folders) {
        // Emptied for each folder, even one the content lacks, so it ends up with the pictures of
        // the last entry in `folders` alone, while `ht` gathers from all of them.
        spriteArr.clear();
        // A folder the content does not have adds nothing.
        if (!content.hasFolder(folder)) continue;
        for (FolderPicture& p : ResourceFolder::pictures(content, folder)) {
            spriteArr.push_back(p.sprite);
            ht.emplace(p.name, p.sprite);
        }
    }
}

int32_t LanguageManager::getLanguageType(Engine& e) {
    ADManager* ad = ADManager::shared(e)._instance.get();
    const bool domestic = ad && ad->isGuoNei;
    // The field and the result use different numbers: a build that is not domestic is 0 in
    // languagType but 2 in the result, which also serves as a column of the phrase table.
    if (LanguageManager* self = shared(e)._instance.get()) self->languagType = domestic ? 1 : 0;
    return domestic ? 1 : 2;
}

std::string LanguageManager::getLanguageText(Engine& e, const std::string& str) {
    const int32_t shown = getLanguageType(e);
    return LanguageConfig::translate(e, str, shared(e).changeType, shown);
}

std::string LanguageManager::getLanguageText(Engine& e, const std::string& pattern, const std::string& arg) {
    // Rows match whole texts, so the pattern is looked up with "{0}" still in it and the argument
    // separately. Only the first "{0}" is filled; a pattern without one ignores `arg`.
    std::string line = getLanguageText(e, pattern);
    if (size_t at = line.find("{0}"); at != std::string::npos) line.replace(at, 3, getLanguageText(e, arg));
    return line;
}

void LanguageManager::changeText() {
    // Without a Canvas in the scene there is nothing of the scene's to translate.
    if (Object* canvas = engine().findByName("Canvas")) changeTextPart(*canvas);
}

void LanguageManager::changeTextPart(Object& gopart) {
    Engine& e = engine();
    const int32_t source = shared(e).changeType == 2 ? 2 : 1;
    const int32_t shown = getLanguageType(e);
    e.log().line(std::to_string(shown) + "+" + std::to_string(source));
    // With both at 2 the branch is left alone, fonts and pictures included. When they differ, a
    // label translated earlier stays as it is unless its text also occurs in the source column, so
    // a branch can be walked again.
    if (shown == source) return;
    for (Object* node : gopart.branch()) {
        if (Text* label = node->getComponent<Text>()) {
            label->font = font;
            label->text = getLanguageText(e, label->text);
        } else if (Image* img = node->getComponent<Image>()) {
            changeEnglishImage(*img);
        } else if (Button* button = node->getComponent<Button>();
                   button && button->transition == Transition::SpriteSwap) {
            changeSwapSprites(*button);
        }
    }
    e.markLayoutDirty();
}

void LanguageManager::changeSwapSprites(Button& button) {
    // Pointers to the button's own fields, so a picture found below is written straight into the
    // button.
    for (Sprite* swap : {&button.highlightedSprite, &button.pressedSprite, &button.disabledSprite}) {
        if (!*swap) continue;
        const PixelSize size = spriteSize(engine(), *swap);
        // A 120 by 40 picture named "play" is looked up as "play_120_40", so the size must match
        // as well as the name.
        const std::string key = spriteName(*swap) + "_" + std::to_string(size.w) + "_" + std::to_string(size.h);
        if (auto found = ht.find(key); found != ht.end()) *swap = found->second;
    }
    // The state on show now takes the new pictures.
    button.setInteractable(button.interactable);
}

// Matches by name alone, without the size, and takes the first hit in spriteArr; an image without
// a match keeps its picture.
void LanguageManager::changeEnglishImage(Image& img) {
    if (!img.sprite) return;
    const std::string name = spriteName(img.sprite);
    for (const Sprite& s : spriteArr) {
        if (s && spriteName(s) == name) {
            img.sprite = s;
            return;
        }
    }
}

} // namespace cr
