/*
 * Keeps one table of option rows that serves both parsing and help. `flag` and `value` add rows,
 * `parse` turns them into getopt_long's table and hands each text to its row's setter, and `usage`
 * prints the same rows. Setters write straight into the caller's variables, so those must outlive
 * the parser. `parseOrExit` wraps this for commands, turning the outcome into an exit code or
 * permission to go on.
 */
#include "app/CommandLine.h"

#include <getopt.h>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace cr {
namespace {

// Where the help of an option starts; a longer option has its help on the next line.
constexpr size_t helpColumn = 26;

// Every line of `text` indented by `by`.
std::string indented(const std::string& text, size_t by) {
    std::string out;
    size_t start = 0;
    while (start < text.size()) {
        // The last line may lack a line break; `find` then returns npos and the size takes its
        // place. "ab\ncd" gives ends 2 and 5, and the loop stops at start 6.
        const size_t end = std::min(text.find('\n', start), text.size());
        out += std::string(by, ' ') + text.substr(start, end - start) + "\n";
        start = end + 1;
    }
    return out;
}

} // namespace

CommandLine::CommandLine(std::string command, std::string synopsis, std::string about)
    : command(std::move(command)), synopsis(std::move(synopsis)), about(std::move(about)) {}

CommandLine& CommandLine::flag(const char* name, const char* help, bool& on) {
    // The assignment also yields true, so a switch is never refused and needs no `expects`. It can
    // only turn `on` on; the caller sets the starting value.
    rows.push_back({name, nullptr, help, nullptr, [&on](const std::string&) { return on = true; }});
    return *this;
}

CommandLine& CommandLine::value(const char* name, const char* valueName, const char* help, const char* expects,
                                Setter set) {
    rows.push_back({name, valueName, help, expects, std::move(set)});
    return *this;
}

std::string CommandLine::parse(int argc, char** argv, int first) {
    // Option i comes back as 256 + i, clear of the short -h.
    std::vector<option> longOptions;
    for (size_t i = 0; i < rows.size(); ++i)
        longOptions.push_back(
            {rows[i].name, rows[i].valueName ? required_argument : no_argument, nullptr, static_cast<int>(256 + i)});
    longOptions.push_back({"help", no_argument, nullptr, 'h'});
    // getopt_long finds the end of the table by this all-zero entry.
    longOptions.push_back({nullptr, 0, nullptr, 0});

    // getopt_long reads from argv[1]; argv[first - 1] stands in for the program's name.
    const int count = argc - first + 1;
    // For argc 5 and first 2, count is 4 and args[1] is argv[2].
    char** args = argv + first - 1;
    optind = 0; // the whole state afresh: one process may parse more than one command line
    opterr = 0; // the refusals below say more than getopt's own
    for (;;) {
        // The leading colon makes a missing value come back as ':' instead of '?', so the two get
        // different messages.
        const int got = getopt_long(count, args, ":h", longOptions.data(), nullptr);
        if (got == -1) break;
        if (got == 'h') {
            // Parsing goes on, so a bad option after --help is still refused.
            help = true;
        } else if (got == '?') {
            // getopt names the option it knows but that came with a value (`--headless=1`).
            if (optopt >= 256)
                return "--" + std::string(rows[static_cast<size_t>(optopt - 256)].name) + " takes no value";
            if (optopt == 'h') return "--help takes no value";
            return "unknown option " + std::string(args[optind - 1]);
        } else if (got == ':') {
            // Only rows that take a value can get here, so `optopt` is 256 or more and `expects`
            // is set.
            const Row& row = rows[static_cast<size_t>(optopt - 256)];
            return "--" + std::string(row.name) + " expects " + row.expects + ", got nothing";
        } else {
            const Row& row = rows[static_cast<size_t>(got - 256)];
            const std::string text = optarg ? optarg : "";
            // Stops at the first refusal, but values stored by earlier options stay. When an
            // option is repeated, the last one wins.
            if (!row.set(text))
                return "--" + std::string(row.name) + " expects " + row.expects + ", got \"" + text + "\"";
        }
    }
    // getopt_long has moved the plain words behind the options by now, keeping their order.
    for (int i = optind; i < count; ++i) words.emplace_back(args[i]);
    return "";
}

std::optional<int> CommandLine::parseOrExit(int argc, char** argv, int first,
                                            const std::function<std::string()>& checkWords) {
    std::string refused = parse(argc, argv, first);
    if (refused.empty() && help) {
        std::fputs(usage().c_str(), stdout);
        return 0;
    }
    // Comes after the help check, so --help works even with words the command would refuse.
    if (refused.empty() && checkWords) refused = checkWords();
    if (refused.empty()) return std::nullopt;
    std::fprintf(stderr, "caseroll%s%s: %s\n%s", command.empty() ? "" : " ", command.c_str(), refused.c_str(),
                 usage().c_str());
    return 2;
}

std::string CommandLine::usage() const {
    std::string out =
        "usage: caseroll " + (command.empty() ? "" : command + " ") + synopsis + "\n" + indented(about, 2);
    const auto line = [&](const std::string& left, const std::string& help) {
        std::string head = "  " + left;
        // At least two spaces must separate option and help, so a head of up to 24 characters
        // shares the line. "  --bots K" has 10 and gets 16 spaces; `substr` drops the first help
        // line's own indent, while later lines keep theirs.
        if (head.size() + 2 > helpColumn) out += head + "\n" + indented(help, helpColumn);
        else
            out += head + std::string(helpColumn - head.size(), ' ') + indented(help, helpColumn).substr(helpColumn);
    };
    for (const Row& r : rows)
        line("--" + std::string(r.name) + (r.valueName ? std::string(" ") + r.valueName : ""), r.help);
    line("-h, --help", "show this text");
    return out;
}

CommandLine::Setter textInto(std::string& out) {
    return [&out](const std::string& text) {
        if (text.empty()) return false;
        out = text;
        return true;
    };
}

CommandLine::Setter choiceInto(std::string& out, std::vector<std::string_view> choices) {
    // The list moves into the setter, but its views do not own their characters, so pass literals
    // or strings that live as long. The match is exact: "High" is not "high".
    return [&out, choices = std::move(choices)](const std::string& text) {
        if (std::find(choices.begin(), choices.end(), text) == choices.end()) return false;
        out = text;
        return true;
    };
}

} // namespace cr
