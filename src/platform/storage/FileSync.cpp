#include "platform/storage/FileSync.h"

namespace cr {

void syncStoredFiles() {}

} // namespace cr
