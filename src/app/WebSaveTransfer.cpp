// The page's save file controls (web/page.js): the game's own export and import, on the data
// folder the page's game runs on.
#include <emscripten.h>

#include <exception>
#include <string>

#include "app/AssetsPath.h"
#include "app/Options.h"
#include "app/SaveFile.h"

namespace {

std::string said; // the answer to the page, kept until its next call

} // namespace

// Writes the save file to `file`; empty, or why it could not.
extern "C" EMSCRIPTEN_KEEPALIVE const char* caseroll_export_save(const char* file) {
    try {
        const cr::ExportResult done = cr::exportSave(cr::settingsFileIn(cr::defaultDataDir()), file);
        said = done.journalLeftOut.empty() ? "" : "the journal is left out: " + done.journalLeftOut;
    } catch (const std::exception& e) {
        said = e.what();
    }
    return said.c_str();
}

// Replaces the game's state with the save file at `file`; empty, or why it was refused. The
// frame loop stops first and stays stopped when the file went in: the game on screen still
// holds the state before, so the page starts again on the new one.
extern "C" EMSCRIPTEN_KEEPALIVE const char* caseroll_import_save(const char* file) {
    emscripten_pause_main_loop();
    try {
        cr::importSave(file, cr::settingsFileIn(cr::defaultDataDir()), cr::SaveRules::fromContent(cr::findAssets()));
        said.clear();
        return said.c_str();
    } catch (const std::exception& e) {
        said = e.what();
    }
    emscripten_resume_main_loop();
    return said.c_str();
}
