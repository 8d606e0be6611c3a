#pragma once
#include "app/Options.h"

namespace cr {

// Wires the concrete backends (settings file, window or offscreen target, sound, channel
// host) and runs the game in the mode the options ask for. Returns the exit code.
int runGame(const Options& options);

} // namespace cr
