/*
 * Gathers label texts from an object's branch into a file of table rows. partText filters them
 * through the engine's shared set and hands new ones to WriteFile, which decides whether anything
 * is written.
 */
#include "localisation/FileManager.h"

#include "localisation/LanguageConfig.h"
#include "localisation/LanguageManager.h"
#include "platform/text/Regex.h"
#include "platform/text/TextFile.h"
#include "platform/ui/Graphics.h"

namespace cr {

void FileManager::describe(Describe<FileManager>&) {}
CASEROLL_COMPONENT(FileManager);

void FileManager::addRootText(Object& gopart) { TextFile::remove(shared(gopart.engine()).path); }

void FileManager::partText(Object& gopart) {
    Engine& e = gopart.engine();
    Shared& run = shared(e);
    for (Object* node : gopart.branch()) {
        const Text* label = node->getComponent<Text>();
        if (!label || run.addht.count(label->text) || IsNumeric(label->text)) continue;
        // Noted before the next label is looked at, so a text repeated within the branch gives one
        // row.
        run.addht.emplace(label->text, "");
        WriteFile(e, run.path, LanguageConfig::rowText({"1.0", "", label->text}));
    }
}

bool FileManager::IsNumeric(std::string_view value) {
    static const Regex number(R"(^[+-]?\d*[.]?\d*$)");
    return number.fullMatch(value);
}

void FileManager::WriteFile(Engine& e, const std::string& Path, std::string_view Strings) {
    const Ref<LanguageManager>& manager = LanguageManager::shared(e)._instance;
    // The manager is tested first because there may be no live one to ask.
    if (!manager || !manager->printTextArrr) return;
    TextFile::appendLine(Path, Strings);
}

} // namespace cr
