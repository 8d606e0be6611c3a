#pragma once
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/core/Engine.h"
#include "platform/reflect/TypeInfo.h"

namespace cr {

// A development aid for growing the phrase table: collects the texts of a branch's labels and
// appends each one not met before to a text file as a table row with an empty Chinese column,
// for a translator to fill in. It writes only while the live language manager's printTextArrr
// is on. File errors throw std::runtime_error naming the path.
class FileManager : public Component {
public:
    static constexpr const char* typeName = "FileManager";
    static void describe(Describe<FileManager>& d);

    // One per run, kept by the engine.
    struct Shared {
        // The texts handled in this run; every value is empty. It only grows.
        std::unordered_map<std::string, std::string> addht;
        // The file the rows go to.
        std::string path = "languageconfig.txt";
    };
    static Shared& shared(Engine& e) { return e.shared<Shared>(); }

    // Removes the file, so a fresh collection starts; the branch is collected by partText.
    static void addRootText(Object& gopart);
    // Writes a row for every label text of the branch that is new and not a number.
    static void partText(Object& gopart);
    // Numbers in the loose sense of the table's tool: an optional sign, digits, at most one
    // point, more digits, every part optional, so "", "+" and "." count too. Digits of any
    // script count.
    static bool IsNumeric(std::string_view value);
    // Appends `Strings` as one line to the file at `Path`, creating it when missing.
    static void WriteFile(Engine& e, const std::string& Path, std::string_view Strings);
};

} // namespace cr
