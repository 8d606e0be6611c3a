#include <cstdio>
#include <exception>

#include <string_view>

#include "app/App.h"
#include "app/AssetsPath.h"
#include "app/ExtractTexts.h"
#include "app/JournalCommand.h"
#include "app/Odds.h"
#include "app/SaveFile.h"

int main(int argc, char** argv) {
    if (argc > 1 && std::string_view(argv[1]) == "odds") {
        try {
            return cr::runOdds(argc, argv);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "caseroll odds: %s\n", e.what());
            return 1;
        }
    }
    if (argc > 1 && std::string_view(argv[1]) == "extract-texts") {
        try {
            return cr::runExtractTexts(argc, argv);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "caseroll extract-texts: %s\n", e.what());
            return 1;
        }
    }
    if (argc > 1 && (std::string_view(argv[1]) == "export" || std::string_view(argv[1]) == "import")) {
        try {
            return cr::runSaveTransfer(argc, argv);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "caseroll %s: %s\n", argv[1], e.what());
            return 1;
        }
    }
    if (argc > 1 && std::string_view(argv[1]) == "journal") {
        try {
            return cr::runJournal(argc, argv);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "caseroll journal: %s\n", e.what());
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
