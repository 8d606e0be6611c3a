/*
 * Tests the command-line parser through a small made-up command, sample, whose options write into
 * a Parsed. The tables of rows give the arguments after the two leading words and what must come
 * of them. One test checks parse alone, by its error text and the values it leaves; one compares
 * the whole usage text; the last runs parseOrExit with both output streams captured and checks the
 * exit code and what was printed.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace cr {
namespace {

// The initial values are what a row expects when its arguments leave an option out, such as a
// count of 1.
struct Parsed {
    bool quiet = false;
    long count = 1;
    std::string out;
};

// The options write into p while parsing, so p must outlive the returned CommandLine and be read
// only after parse has run.
CommandLine sample(Parsed& p) {
    CommandLine c("sample", "[OPTIONS] FILE...", "Does a sample's work.");
    c.flag("quiet", "say nothing", p.quiet)
        .value("count", "N", "how many", "a whole number from 1 to 9", wholeNumberInto(p.count, 1L, 9L))
        .value("output-folder", "DIR", "where it goes, a help long enough\nfor two lines", "a folder", textInto(p.out));
    return c;
}

// What getopt_long gives every command: either form of a value, words anywhere, -- before words
// that look like options, -h and --help; and a refusal that names the option and what it wanted.
TEST(CommandLineParser, ReadsOptionsAndWordsTheGnuWay) {
    // An empty error means the parse must succeed. In a row with an error the later fields are not
    // compared, so their values there carry no meaning.
    struct Row {
        std::vector<std::string> args;
        std::string error;
        bool quiet, help;
        long count;
        std::vector<std::string> words;
    };
    const Row rows[] = {
        {{}, "", false, false, 1, {}},
        {{"a", "--quiet", "b"}, "", true, false, 1, {"a", "b"}},
        {{"--count", "3", "a"}, "", false, false, 3, {"a"}},
        {{"--count=4"}, "", false, false, 4, {}},
        {{"-"}, "", false, false, 1, {"-"}},
        {{"--", "-h", "--quiet"}, "", false, false, 1, {"-h", "--quiet"}},
        {{"-h"}, "", false, true, 1, {}},
        {{"a", "--help"}, "", false, true, 1, {"a"}},
        {{"--count"}, "--count expects a whole number from 1 to 9, got nothing", false, false, 1, {}},
        {{"--count", "10"}, "--count expects a whole number from 1 to 9, got \"10\"", false, false, 1, {}},
        {{"--count=2x"}, "--count expects a whole number from 1 to 9, got \"2x\"", false, false, 1, {}},
        {{"--output-folder="}, "--output-folder expects a folder, got \"\"", false, false, 1, {}},
        {{"--quiet=yes"}, "--quiet takes no value", false, false, 1, {}},
        {{"--help=me"}, "--help takes no value", false, false, 1, {}},
        {{"--loud"}, "unknown option --loud", false, false, 1, {}},
        {{"-q"}, "unknown option -q", false, false, 1, {}},
    };
    for (const Row& r : rows) {
        std::string trace = "caseroll sample";
        for (const auto& a : r.args) trace += " " + a;
        SCOPED_TRACE(trace);
        // A second parse in the same process starts afresh.
        for (int twice = 0; twice < 2; ++twice) {
            // These strings own the characters that argv points into, so the list must be complete
            // before the pointers are taken: growing it afterwards could move the strings and
            // leave argv dangling.
            std::vector<std::string> words{"caseroll", "sample"};
            words.insert(words.end(), r.args.begin(), r.args.end());
            std::vector<char*> argv;
            for (auto& w : words) argv.push_back(w.data());
            Parsed p;
            CommandLine c = sample(p);
            // The 2 is the index of the first argument to read, past "caseroll" and "sample";
            // without it those two would turn up among the words.
            EXPECT_EQ(c.parse(static_cast<int>(argv.size()), argv.data(), 2), r.error);
            if (!r.error.empty()) continue;
            EXPECT_EQ(p.quiet, r.quiet);
            EXPECT_EQ(c.help, r.help);
            EXPECT_EQ(p.count, r.count);
            EXPECT_EQ(c.words, r.words);
        }
    }
}

TEST(CommandLineParser, UsageHasALinePerOptionFromTheTable) {
    Parsed p;
    // Help texts start at column 26: "  --output-folder DIR" takes 21 characters and five spaces
    // fill the rest. A line break inside a help continues at that same column.
    EXPECT_EQ(sample(p).usage(), "usage: caseroll sample [OPTIONS] FILE...\n"
                                 "  Does a sample's work.\n"
                                 "  --quiet                 say nothing\n"
                                 "  --count N               how many\n"
                                 "  --output-folder DIR     where it goes, a help long enough\n"
                                 "                          for two lines\n"
                                 "  -h, --help              show this text\n");
}

// --help on standard output and exit 0; a refusal with its reason and the usage on standard
// error and exit 2, also when the command's own check of its words refuses.
TEST(CommandLineParser, HelpAndRefusalsEndTheRunWithTheirExitCodes) {
    struct Row {
        std::vector<std::string> args;
        // Empty when the command should carry on, as opposed to 0, which ends the run
        // successfully.
        std::optional<int> exit;
        // The start of what each stream must hold, not the whole, so the usage text can grow
        // without touching these rows; "" demands that the stream stay empty.
        const char* out;
        const char* err;
    };
    const Row rows[] = {
        {{"--help"}, 0, "usage: caseroll sample", ""},
        {{"--count", "0"},
         2,
         "",
         "caseroll sample: --count expects a whole number from 1 to 9, got \"0\"\nusage: caseroll sample"},
        {{}, 2, "", "caseroll sample: expects a FILE\nusage: caseroll sample"},
        {{"f"}, std::nullopt, "", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.args.empty() ? "no words" : r.args[0]);
        std::vector<std::string> words{"caseroll", "sample"};
        words.insert(words.end(), r.args.begin(), r.args.end());
        std::vector<char*> argv;
        for (auto& w : words) argv.push_back(w.data());
        Parsed p;
        CommandLine c = sample(p);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        // The callback is the command's own check of its words: an empty string accepts them,
        // other text becomes the refusal. The --help row has no words either and still expects 0,
        // so help must win over this check.
        const auto exit = c.parseOrExit(static_cast<int>(argv.size()), argv.data(), 2, [&] {
            return c.words.empty() ? std::string("expects a FILE") : std::string();
        });
        const std::string out = testing::internal::GetCapturedStdout(), err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(exit, r.exit);
        // rfind from position 0 can match only at the start, so this is a prefix test. An empty
        // prefix matches any text, which is why the empty cases are compared separately below.
        EXPECT_EQ(out.rfind(r.out, 0), 0u) << out;
        EXPECT_EQ(err.rfind(r.err, 0), 0u) << err;
        if (!*r.out) {
            EXPECT_EQ(out, "");
        }
        if (!*r.err) {
            EXPECT_EQ(err, "");
        }
    }
}

} // namespace
} // namespace cr
