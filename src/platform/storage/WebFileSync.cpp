#include <emscripten.h>

#include "platform/storage/FileSync.h"

namespace cr {

namespace {

// The page defines the copy to its persistent storage (site/caseroll-page.js); elsewhere (node)
// the files are the host's own.
EM_JS(void, syncPageFiles, (), {
    if (Module['syncStoredFiles']) Module['syncStoredFiles']();
});

} // namespace

void syncStoredFiles() { syncPageFiles(); }

} // namespace cr
