/*
 * Turns the game's command line into an Options, and settles where its data lives. The option
 * table holds handlers that write straight into the Options they were given, so parsing and
 * filling are one step. parseOptions puts the default data folder in first, runs the table over
 * the arguments, then turns down stray words.
 */
#include "app/Options.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/CommandLine.h"
#include "app/Numbers.h"

namespace cr {

std::string defaultDataDir() {
    // A variable that is set but empty counts as unset. With XDG_DATA_HOME=/x the result is
    // /x/caseroll; with neither variable, a folder relative to the working directory.
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/caseroll";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/caseroll";
    return ".caseroll";
}

// An import locks the parent folder of this path, so the file has to stay directly inside the data
// folder.
std::filesystem::path settingsFileIn(const std::string& dataDir) {
    return std::filesystem::path(dataDir) / "settings.sqlite3";
}

// The table keeps references to the fields of `o`, so `o` must outlive it.
CommandLine gameCommandLine(Options& o) {
    CommandLine c("", "[OPTIONS]", "The game in a window; headless for scenario scripts and pictures.");
    c.flag("version", "print the version and where the content is", o.version)
        .flag("verbose", "every log line on stderr (default: warnings and the\nstart line)", o.verbose)
        .value("data-dir", "DIR",
               "where the settings live (default $XDG_DATA_HOME/caseroll,\nor ~/.local/share/caseroll)", "a folder",
               textInto(o.dataDir))
        .value("seed", "N", "repeatable random draws", "a whole number from 0 to 18446744073709551615",
               wholeNumberInto<uint64_t>(o.seed, 0, UINT64_MAX))
        .value("window", "WxH", "window size in pixels (headless: the picture size,\ndefault 1080x1920)",
               "WxH, each from 64 to 8192",
               [&o](const std::string& v) {
                   const size_t x = v.find_first_of("xX");
                   // Without this check x + 1 would wrap round to 0 and both halves would be the
                   // whole text: "800" would pass as 800x800.
                   if (x == std::string::npos) return false;
                   const auto w = wholeNumber<int>(std::string_view(v).substr(0, x), 64, 8192);
                   const auto h = wholeNumber<int>(std::string_view(v).substr(x + 1), 64, 8192);
                   // Both sides or neither: "1280x720" sets 1280 and 720, while "1280x10" leaves
                   // the size as it was, 10 being below 64.
                   if (w && h) o.width = *w, o.height = *h;
                   return w && h;
               })
        .flag("headless", "no window, no sound device", o.headless)
        .value("script", "FILE", "run a scenario script at the fixed step of 1/60 s\n(implies --headless)", "a file",
               [&o](const std::string& v) {
                   // No handler here clears the flag, so the order of --script and --headless does
                   // not matter.
                   o.headless = true;
                   return textInto(o.script)(v);
               })
        .value("screenshot", "FILE", "write a PNG of the screen after the first second", "a file",
               textInto(o.screenshot))
        .value("frames", "N", "without a script: quit after N frames of 1/60 s\n(headless default 60)",
               "a whole number from 1 to 2147483647", wholeNumberInto(o.frames, 1, INT32_MAX))
        .value("ad-mode", "N", "the ad mode the channel host reports (default 2;\n0 = no adverts)", "a whole number",
               [&o](const std::string& v) {
                   // Lets an explicit "--ad-mode 2" be told from the default, which is 2 as well.
                   o.adModeGiven = true;
                   return wholeNumberInto(o.adMode, INT32_MIN, INT32_MAX)(v);
               })
        .value("video", "complete|close|fail", "how the development host's rewarded video ends",
               "complete, close or fail", choiceInto(o.video, {"complete", "close", "fail"}))
        .value("dev-host-ads", "none|small|full",
               "the development host's banner and interstitials: not\ndrawn (default; still asked for and logged), a\n"
               "small card at the top that closes after 3 s, or full\nscreen with a Close button",
               "none, small or full",
               [&o](const std::string& v) {
                   // "none" clears both flags, "small" sets only devHostAds, "full" sets both.
                   // Each use writes both, so nothing lingers from an earlier one.
                   o.devHostAds = v != "none";
                   o.devHostFullAds = v == "full";
                   return v == "none" || v == "small" || v == "full";
               })
        .value(
            "market", "EN|CN",
            "the build's market: CN is the domestic build (Chinese\ntoasts, splash logo, its own advert pacing); EN\n"
            "always runs adverts in ad mode 3",
            "EN or CN", choiceInto(o.market, {"EN", "CN"}))
        .flag("more-games",
              "the build has more games on: in the CN market the\nprofile's more-games button and the host's native\n"
              "adverts on a timer",
              o.moreGames)
        .flag("dev-host",
              "with --script: the development host's overlay answers,\nnot the recording host (for pictures of it; no "
              "host\n"
              "or expect-host lines)",
              o.devHost);
    return c;
}

std::string parseOptions(int argc, char** argv, Options& o) {
    // Must come before parsing, or it would overwrite the folder given with --data-dir.
    o.dataDir = defaultDataDir();
    CommandLine c = gameCommandLine(o);
    // Starts at 1 to skip the program's name.
    std::string refused = c.parse(argc, argv, 1);
    o.help = c.help;
    // The game itself takes no plain words, so the first one left over is reported, unless parsing
    // already found an error.
    if (refused.empty() && !c.words.empty()) refused = "unknown command " + c.words.front();
    return refused;
}

} // namespace cr
