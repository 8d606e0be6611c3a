#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "app/CommandLine.h"

namespace cr {

struct Options {
    bool help = false;
    bool version = false;
    bool headless = false;
    std::string dataDir;
    std::optional<uint64_t> seed;
    int width = 0, height = 0; // 0: the mode's default
    std::string script;
    std::string screenshot;
    int frames = 0;                 // without a script: quit after this many frames (0: window runs until closed)
    int adMode = 2;                 // what the development host reports as the ad mode
    bool adModeGiven = false;       // --ad-mode was on the command line
    std::string video = "complete"; // how the development host's rewarded video ends
    std::string market;             // EN or CN: the build's market for this run
    bool moreGames = false;         // the build has more games on (the ad manager's hasMore)
    bool devHostFullAds = false;    // the development host's interstitials full screen, with a Close button
    bool devHostAds = false;        // the development host draws banner and interstitial placeholders
    bool devHost = false;           // scripts: the development host instead of the recording one
    bool verbose = false;           // every log line on stderr, not only warnings and the start line
};

// The game's options, as a table that fills `into`: the parser and the usage text.
CommandLine gameCommandLine(Options& into);
// Returns an error text for arguments that do not fit; fills `out` otherwise.
std::string parseOptions(int argc, char** argv, Options& out);
std::string defaultDataDir();
// The settings file in a data folder.
std::filesystem::path settingsFileIn(const std::string& dataDir);

} // namespace cr
