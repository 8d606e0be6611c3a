#include "localisation/FileManager.h"

#include "localisation/LanguageConfig.h"
#include "localisation/LanguageManager.h"
#include "platform/text/Regex.h"
#include "platform/text/TextFile.h"
#include "platform/ui/Graphics.h"

namespace cr {

std::unordered_map<std::string, std::string> FileManager::addht;
std::string FileManager::path = "languageconfig.txt";

CASEROLL_RESET([] {
    FileManager::addht.clear();
    FileManager::path = "languageconfig.txt";
});

void FileManager::describe(Describe<FileManager>&) {}
CASEROLL_COMPONENT(FileManager);

void FileManager::addRootText(Object&) {
    TextFile::remove(path);
}

void FileManager::partText(Object& gopart) {
    for (Object* node : gopart.branch()) {
        const Text* label = node->getComponent<Text>();
        if (!label || addht.count(label->text) || IsNumeric(label->text)) continue;
        addht.emplace(label->text, "");
        WriteFile(path, LanguageConfig::rowText({"1.0", "", label->text}));
    }
}

bool FileManager::IsNumeric(std::string_view value) {
    static const Regex number(R"(^[+-]?\d*[.]?\d*$)");
    return number.fullMatch(value);
}

void FileManager::WriteFile(const std::string& Path, std::string_view Strings) {
    if (!LanguageManager::_instance || !LanguageManager::_instance->printTextArrr) return;
    TextFile::appendLine(Path, Strings);
}

} // namespace cr
