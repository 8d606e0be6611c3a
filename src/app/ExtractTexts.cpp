/*
 * Loads the scenes of the build list one after another in an engine without a window and gathers
 * the label texts that the phrase table lacks. extractTexts puts the table's own texts into the
 * shared set first and then lets the scenes add theirs, so the growth of the set is the number of
 * new rows. runExtractTexts reads the options, tests the target path and turns that number into a
 * message.
 */
#include "app/ExtractTexts.h"

#include <cstdio>
#include <stdexcept>
#include <string_view>

#include "app/AssetsPath.h"
#include "app/CommandLine.h"
#include "app/FrameLoop.h"
#include "app/TargetFile.h"
#include "localisation/FileManager.h"
#include "localisation/LanguageConfig.h"
#include "localisation/LanguageManager.h"
#include "platform/core/Engine.h"
#include "platform/host/RecordingHost.h"
#include "platform/scene/SceneManager.h"
#include "platform/storage/MemorySettingsStore.h"
#include "platform/ui/Layout.h"

namespace cr {

int extractTexts(const std::filesystem::path& assets, const std::string& file) {
    // A fresh player on a host that reports nothing: the scenes come up as on a first start.
    MemorySettingsStore store;
    RecordingHost host;
    Engine engine{Resources(assets)};
    engine.log().setEcho(false);
    // The two handles are declared after the engine and so are destroyed before it, while the
    // store and the host are destroyed after it. Another installed service needs the same order.
    auto storeIn = engine.install(store);
    auto hostIn = engine.install(host);
    engine.layoutSystem = [&] { layoutTree(engine); };
    SceneManager::of(engine).setBuildList(BuildList::load(engine.resources(), "scenes/build.json"));
    // Ours comes first, so a manager that a scene brings removes itself.
    Object* manager = engine.createObject("LanguageManager");
    manager->addComponent<LanguageManager>()->printTextArrr = true;

    FileManager::Shared& run = FileManager::shared(engine);
    run.path = file;
    // The scenes are written in English: a text the English column holds has its row already.
    for (const LanguageConfig::Row& row : LanguageConfig::languageArray(engine)) run.addht.emplace(row[2], "");
    // Taken after the table's texts and before the first label: 200 entries here and 215 after the
    // last scene make the function return 15.
    const size_t known = run.addht.size();
    FileManager::addRootText(*manager);
    for (int index = 0; index < static_cast<int>(SceneManager::of(engine).buildList().scenes.size()); ++index) {
        SceneManager::of(engine).loadSceneNow(index);
        engine.frame(frameStep); // first runs fill the lists from their templates
        for (auto& root : engine.roots()) FileManager::partText(*root);
    }
    return static_cast<int>(run.addht.size() - known);
}

namespace {

// --out is written through the reference, so `file` has to outlive the returned object, and the
// value it holds beforehand is the default.
CommandLine extractTextsCommandLine(std::string& file) {
    CommandLine c("extract-texts", "[OPTIONS]",
                  "Loads every scene headless and writes a row with an empty Chinese column for every label\n"
                  "text the phrase table lacks, replacing an earlier file. A symbolic link, a device or a\n"
                  "folder at FILE is refused.");
    c.value("out", "FILE", "where the rows go (default languageconfig.txt here)", "a file", textInto(file));
    return c;
}

} // namespace

std::string extractTextsUsage() {
    std::string unused;
    return extractTextsCommandLine(unused).usage();
}

int runExtractTexts(int argc, char** argv) {
    std::string file = "languageconfig.txt";
    CommandLine c = extractTextsCommandLine(file);
    const auto words = [&]() -> std::string { return c.words.empty() ? "" : "unexpected argument " + c.words.front(); };
    if (auto exit = c.parseOrExit(argc, argv, 2, words)) return *exit;
    // Tested before the scenes load, so a refused path ends the command before any work is done.
    if (std::string refused = refusedTarget(file); !refused.empty()) throw std::runtime_error(refused);
    int rows = extractTexts(findAssets(), file);
    if (rows) std::printf("extract-texts: %d new text%s written to %s\n", rows, rows == 1 ? "" : "s", file.c_str());
    else
        std::printf("extract-texts: every text of the scenes has its row; %s not written\n", file.c_str());
    return 0;
}

} // namespace cr
