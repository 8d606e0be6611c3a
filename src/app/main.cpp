/*
 * Runs either a side command named by the first argument or the game itself. The command table is
 * searched before cr::parseOptions, so a side command receives the raw arguments and the game's
 * options are never parsed for it. Bad options exit with 2, an exception from a command or the
 * game with 1, and otherwise the called function's result is the exit code.
 */
#include <cstdio>
#include <exception>

#include <string_view>

#include "app/App.h"
#include "app/AssetsPath.h"
#include "app/ExtractTexts.h"
#include "app/JournalCommand.h"
#include "app/Odds.h"
#include "app/SaveFile.h"

namespace {

// The commands that run instead of the game: `caseroll NAME ...`.
struct Command {
    std::string_view name;
    int (*run)(int argc, char** argv);
};

// Export and import share one function, which can tell them apart by argv[1].
constexpr Command commands[] = {
    {"odds", cr::runOdds},
    {"extract-texts", cr::runExtractTexts},
    {"export", cr::runSaveTransfer},
    {"import", cr::runSaveTransfer},
    {"journal", cr::runJournal},
};

} // namespace

int main(int argc, char** argv) {
    for (const Command& command : commands) {
        // argc is tested first because argv[1] is null without arguments.
        if (argc < 2 || std::string_view(argv[1]) != command.name)
            continue;
        try {
            return command.run(argc, argv);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "caseroll %s: %s\n", argv[1], e.what());
            return 1;
        }
    }
    cr::Options options;
    std::string error = cr::parseOptions(argc, argv, options);
    if (!error.empty()) {
        std::fprintf(stderr, "caseroll: %s\n%s", error.c_str(), cr::usageText().c_str());
        return 2;
    }
    if (options.help) {
        std::printf("%s", cr::usageText().c_str());
        return 0;
    }
    if (options.version) {
        std::printf("caseroll %s\ncontent: %s\n", CASEROLL_VERSION, cr::findAssets().c_str());
        return 0;
    }
    try {
        return cr::runGame(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "caseroll: %s\n", e.what());
        return 1;
    }
}
