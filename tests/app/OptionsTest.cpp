/*
 * Feeds word lists to parseOptions and runOdds as a shell would hand them over, and checks the
 * message that comes back or the field a value lands in. Each test builds its own strings, turns
 * them into an argv through argvOf and passes the count beside it. Refusals are compared by their
 * beginning, so a row may give the whole message or just the part that matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Odds.h"
#include "app/Options.h"

namespace cr {
namespace {

// The pointers lead into the strings of `words`, so that vector must outlive the argv and stay
// unchanged while it is in use. No null pointer closes the list; the count passed beside it is the
// bound.
std::vector<char*> argvOf(std::vector<std::string>& words) {
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    return argv;
}

TEST(CommandLine, ValuesAreTheWholeWordInRangeOrRefusedWithWhatWasExpected) {
    struct Row {
        std::vector<std::string> args;
        const char* error; // "" when accepted
    };
    // 18446744073709551615 is the largest 64-bit value and the next row is one above it;
    // 2147483648 is likewise one above the largest int. The word "--" ends the options, so the
    // "--headless" after it is taken for a command.
    const Row rows[] = {
        {{"--seed", "18446744073709551615"}, ""},
        {{"--seed", "18446744073709551616"},
         "--seed expects a whole number from 0 to 18446744073709551615, got \"18446744073709551616\""},
        {{"--seed=7"}, ""},
        {{"--seed="}, "--seed expects a whole number from 0 to 18446744073709551615, got \"\""},
        {{"--seed"}, "--seed expects a whole number from 0 to 18446744073709551615, got nothing"},
        {{"--seed", "-1"}, "--seed expects a whole number"},
        {{"--seed", "7x"}, "--seed expects a whole number"},
        {{"--window", "100x120"}, ""},
        {{"--window", "100x100junk"}, "--window expects WxH, each from 64 to 8192, got \"100x100junk\""},
        {{"--window=100x120", "--headless"}, ""},
        {{"--window", "100x"}, "--window expects WxH"},
        {{"--window", "x100"}, "--window expects WxH"},
        {{"--window", "63x100"}, "--window expects WxH"},
        {{"--window", "100 x100"}, "--window expects WxH"},
        {{"--ad-mode", "2147483648"}, "--ad-mode expects a whole number"},
        {{"--ad-mode", "0"}, ""},
        {{"--frames", "1"}, ""},
        {{"--frames", "0"}, "--frames expects a whole number from 1 to 2147483647, got \"0\""},
        {{"--headless=1"}, "--headless takes no value"},
        {{"--colour", "red"}, "unknown option --colour"},
        {{"-x"}, "unknown option -x"},
        {{"play"}, "unknown command play"},
        {{"--", "--headless"}, "unknown command --headless"},
        {{"--video", "later"}, "--video expects complete, close or fail, got \"later\""},
        {{"--frames", "2x"}, "--frames expects a whole number from 1"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.args.back());
        std::vector<std::string> words{"caseroll"};
        words.insert(words.end(), r.args.begin(), r.args.end());
        auto argv = argvOf(words);
        Options o;
        std::string err = parseOptions(static_cast<int>(argv.size()), argv.data(), o);
        // An accepted row needs a comparison of its own: find("") gives 0 whatever the text, so
        // the prefix check below would let an error pass.
        if (*r.error == '\0') EXPECT_EQ(err, "");
        else
            EXPECT_EQ(err.find(r.error), 0u) << err;
    }
}

TEST(CommandLine, ValuesLandInTheirFieldsInEitherForm) {
    // Values joined by "=" and values in the next word are mixed in one line, so a word taken
    // wrongly would shift what follows it.
    std::vector<std::string> words{"caseroll", "--seed=7", "--window",     "100x120",           "--script=run.txt",
                                   "--market", "CN",       "--more-games", "--data-dir=/tmp/x", "--ad-mode=-1"};
    auto argv = argvOf(words);
    Options o;
    ASSERT_EQ(parseOptions(static_cast<int>(argv.size()), argv.data(), o), "");
    EXPECT_EQ(o.seed, 7u);
    EXPECT_EQ(o.width, 100);
    EXPECT_EQ(o.height, 120);
    EXPECT_EQ(o.script, "run.txt");
    EXPECT_TRUE(o.headless); // a script runs headless
    EXPECT_EQ(o.market, "CN");
    EXPECT_TRUE(o.moreGames);
    EXPECT_EQ(o.dataDir, "/tmp/x");
    EXPECT_EQ(o.adMode, -1);
    EXPECT_FALSE(o.help);
}

// Refused before any content loads: the reason, then the usage.
TEST(OddsCommand, SaysWhyAnArgumentIsWrong) {
    const std::pair<std::vector<std::string>, const char*> rows[] = {
        {{"--case", "x"}, "caseroll odds: --case expects a case number from 0, got \"x\""},
        {{"--openings", "0"}, "caseroll odds: --openings expects a whole number from 1 to 1000000000, got \"0\""},
        {{"--openings", "1e12"}, "caseroll odds: --openings expects"},
        {{"--seed"}, "caseroll odds: --seed expects a whole number from 0 to 18446744073709551615, got nothing"},
        {{"--colour", "red"}, "caseroll odds: unknown option --colour"},
        {{"--all", "--case", "1"}, "caseroll odds: --case and --all exclude each other"},
    };
    for (const auto& [args, said] : rows) {
        SCOPED_TRACE(args[0]);
        std::vector<std::string> words{"caseroll", "odds"};
        words.insert(words.end(), args.begin(), args.end());
        auto argv = argvOf(words);
        // The command reports on the error stream, so the call is captured; 2 is its status for
        // wrong arguments.
        testing::internal::CaptureStderr();
        EXPECT_EQ(runOdds(static_cast<int>(argv.size()), argv.data()), 2);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.find(said), 0u) << err;
        EXPECT_NE(err.find("usage: caseroll odds"), std::string::npos);
    }
}

} // namespace
} // namespace cr
