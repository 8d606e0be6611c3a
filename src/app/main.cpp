/*
 * Picks what the process does from its first argument: a matching command name hands the whole
 * command line to that command, otherwise the arguments are read as game options and the game
 * runs. Either way the status passes through one check of standard output before the process ends.
 * An exception from a command or the game becomes a line on standard error and status 1, while
 * options that do not parse give 2.
 */
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

#include "app/App.h"
#include "app/AssetsPath.h"
#include "app/BattleCommand.h"
#include "app/ExtractTexts.h"
#include "app/JournalCommand.h"
#include "app/Odds.h"
#include "app/Options.h"
#include "app/SaveFile.h"

namespace {

// The commands that run instead of the game: `caseroll NAME ...`.
struct Command {
    std::string_view name;
    int (*run)(int argc, char** argv);
    std::string (*usage)();
};

// The lambdas capture nothing, so they convert to plain function pointers while fixing the name
// that the shared usage function takes.
const Command commands[] = {
    {"odds", cr::runOdds, cr::oddsUsage},
    {"battle", cr::runBattle, cr::battleUsage},
    {"extract-texts", cr::runExtractTexts, cr::extractTextsUsage},
    {"export", cr::runSaveTransfer, [] { return cr::saveTransferUsage("export"); }},
    {"import", cr::runSaveTransfer, [] { return cr::saveTransferUsage("import"); }},
    {"journal", cr::runJournal, cr::journalUsage},
};

// The game's options, then every command's.
std::string usageText() {
    // Only needed to build the command line description; its values are not read here.
    cr::Options unused;
    std::string text = cr::gameCommandLine(unused).usage();
    for (const Command& command : commands) text += "\n" + command.usage();
    return text + "\n"
                  "Options take their value as --opt VALUE or --opt=VALUE; -- ends the options. Every command\n"
                  "says more with --help.\n"
                  "\n"
                  "The profile's Steam lookup reads [steam] api_key (a Steam Web API key, 32 upper-case\n"
                  "hexadecimal characters; there is none built in) and api_base (default\n"
                  "https://api.steampowered.com) from $XDG_CONFIG_HOME/caseroll/config.toml; the\n"
                  "environment variables CASEROLL_STEAM_API_KEY and CASEROLL_STEAM_API_BASE override them.\n";
}

// What went to standard output must have arrived: a full disk or a closed pipe fails the run.
int checkedOutput(int status) {
    const bool flushed = std::fflush(stdout) == 0;
    // Saved at once, because later library calls may change errno.
    const int why = errno;
    // ferror also catches an earlier write that failed although this flush succeeded; errno may be
    // stale by then, so that message gives no reason.
    if (flushed && !std::ferror(stdout)) return status;
    std::fprintf(stderr, "caseroll: cannot write to standard output%s%s\n", flushed ? "" : ": ",
                 flushed ? "" : std::strerror(why));
    return 1;
}

int run(int argc, char** argv) {
    for (const Command& command : commands) {
        // With no argument the loop matches nothing and the game starts with default options.
        if (argc < 2 || std::string_view(argv[1]) != command.name) continue;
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
        std::fprintf(stderr, "caseroll: %s\n(caseroll --help lists the options and commands)\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(usageText().c_str(), stdout);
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

} // namespace

int main(int argc, char** argv) { return checkedOutput(run(argc, argv)); }
