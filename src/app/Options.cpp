#include "app/Options.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/Numbers.h"

namespace cr {

std::string usageText() {
    return "usage: caseroll [options]\n"
           "       caseroll odds [--case N] [--openings N] [--seed N] [--jobs N]\n"
           "       caseroll extract-texts [--out FILE]   rows for the texts the phrase table lacks\n"
           "       caseroll export FILE [--data-dir DIR]  every stored setting and the journal as a save file\n"
           "       caseroll import FILE [--data-dir DIR]  replace the stored settings and journal with a save file\n"
           "       caseroll journal [--csv] [--data-dir DIR]  the luck journal's figures and rows (--csv: the rows as CSV)\n"
           "  --help                 show this text\n"
           "  --version              print the version\n"
           "  --verbose              every log line on stderr (default: warnings and the start line)\n"
           "  --data-dir DIR         where the settings live (default " + defaultDataDir() + ")\n"
           "  --seed N               repeatable random draws\n"
           "  --window WxH           window size in pixels (headless: the frame size)\n"
           "  --headless             no window, no sound device\n"
           "  --script FILE          run a scenario script at the fixed step (implies --headless)\n"
           "  --screenshot FILE      write a PNG of the screen after the first second\n"
           "  --frames N             without a script: quit after N frames (headless default 60)\n"
           "  --ad-mode N            the ad mode the channel host reports (default 2; 0 = no adverts)\n"
           "  --video complete|close|fail   how the development host's rewarded video ends\n"
           "  --market EN|CN         the build's market: EN shows English, CN Chinese\n"
           "  --more-games           the build has more games on: in the CN market the profile's\n"
           "                         more-games button and the host's native adverts on a timer\n"
           "  --dev-host-ads none|small|full   the development host's banner and interstitials: not\n"
           "                         drawn (default; still asked for and logged), a small card at\n"
           "                         the top that closes after 3 s, or full screen with Close\n"
           "  --dev-host             with --script: the development host's overlay answers, not the\n"
           "                         recording host (for pictures of it; no host or expect-host lines)\n"
           "\n"
           "The profile's Steam lookup reads [steam] api_key (a Steam Web API key, 32 upper-case\n"
           "hexadecimal characters; there is none built in) and api_base (default\n"
           "https://api.steampowered.com) from $XDG_CONFIG_HOME/caseroll/config.toml; the\n"
           "environment variables CASEROLL_STEAM_API_KEY and CASEROLL_STEAM_API_BASE override them.\n";
}

std::string defaultDataDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/caseroll";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/caseroll";
    return ".caseroll";
}

std::filesystem::path settingsFileIn(const std::string& dataDir) { return std::filesystem::path(dataDir) / "settings.sqlite3"; }

std::string parseOptions(int argc, char** argv, Options& o) {
    o.dataDir = defaultDataDir();
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        auto value = [&](std::string& out) -> bool {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--version") o.version = true;
        else if (a == "--headless") o.headless = true;
        else if (a == "--dev-host") o.devHost = true;
        else if (a == "--more-games") o.moreGames = true;
        else if (a == "--verbose") o.verbose = true;
        else if (a == "--data-dir") {
            if (!value(o.dataDir) || o.dataDir.empty()) return "--data-dir expects a folder";
        } else if (a == "--seed") {
            if (!value(v)) return "--seed expects a number";
            o.seed = wholeNumber<uint64_t>(v, 0, UINT64_MAX);
            if (!o.seed) return "--seed expects a whole number from 0 to " + std::to_string(UINT64_MAX) + ", got " + v;
        } else if (a == "--frames") {
            if (!value(v)) return "--frames expects a number";
            const auto n = wholeNumber<int>(v, 1, INT32_MAX);
            if (!n) return "--frames expects a whole number from 1, got " + v;
            o.frames = *n;
        } else if (a == "--window") {
            if (!value(v)) return "--window expects WxH";
            const size_t x = v.find_first_of("xX");
            std::optional<int> w, h;
            if (x != std::string::npos) {
                w = wholeNumber<int>(std::string_view(v).substr(0, x), 64, 8192);
                h = wholeNumber<int>(std::string_view(v).substr(x + 1), 64, 8192);
            }
            if (!w || !h) return "--window expects WxH, each from 64 to 8192, got " + v;
            o.width = *w;
            o.height = *h;
        } else if (a == "--script") {
            if (!value(o.script)) return "--script expects a file";
            o.headless = true;
        } else if (a == "--ad-mode") {
            if (!value(v)) return "--ad-mode expects a number";
            auto n = wholeNumber<int>(v, INT32_MIN, INT32_MAX);
            if (!n) return "--ad-mode expects a whole number, got " + v;
            o.adMode = *n;
            o.adModeGiven = true;
        } else if (a == "--video") {
            if (!value(o.video) || (o.video != "complete" && o.video != "close" && o.video != "fail"))
                return "--video expects complete, close or fail";
        } else if (a == "--dev-host-ads") {
            if (!value(v) || (v != "none" && v != "small" && v != "full")) return "--dev-host-ads expects none, small or full";
            o.devHostAds = v != "none";
            o.devHostFullAds = v == "full";
        } else if (a == "--market") {
            if (!value(o.market) || (o.market != "EN" && o.market != "CN")) return "--market expects EN or CN";
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return "--screenshot expects a file";
        } else {
            return "unknown option " + std::string(a);
        }
    }
    return "";
}

} // namespace cr
