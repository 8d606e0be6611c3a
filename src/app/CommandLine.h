#pragma once
// One parser for the game's options and every command's, over getopt_long: `--opt value` and
// `--opt=value`, `--` ends the options, options and words in any order, `-h`/`--help` on every
// command. The usage text comes from the same table, so the two cannot drift apart.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "app/Numbers.h"

namespace cr {

class CommandLine {
public:
    // Takes an option's text; false when it does not fit.
    using Setter = std::function<bool(const std::string& text)>;

    // `command` is the word after "caseroll" ("" for the game itself), `synopsis` what follows
    // it on the usage line, `about` what the command does (lines without their indent).
    CommandLine(std::string command, std::string synopsis, std::string about);

    // A switch, `--NAME`.
    CommandLine& flag(const char* name, const char* help, bool& on);
    // `--NAME VALUE`; a text that `set` refuses reads "--NAME expects EXPECTS, got "TEXT"".
    CommandLine& value(const char* name, const char* valueName, const char* help, const char* expects, Setter set);

    // Parses argv[first..]. Returns what was wrong, or an empty string. `-h`/`--help` sets
    // `help`; the words that are not options go to `words`, in order.
    std::string parse(int argc, char** argv, int first);
    bool help = false;
    std::vector<std::string> words;
    // parse, then what a command does with the outcome: an exit code when the run ends here
    // (the usage on standard output for --help: 0; the reason and the usage on standard error
    // for a refusal, or `refusal` when the command's own check of `words` returns one: 2), or
    // none to go on.
    std::optional<int> parseOrExit(int argc, char** argv, int first,
                                   const std::function<std::string()>& checkWords = {});

    // "usage: caseroll SYNOPSIS", what it does, and a line per option.
    std::string usage() const;

private:
    struct Row {
        const char* name;
        const char* valueName; // nullptr for a switch
        const char* help;
        const char* expects;
        Setter set;
    };
    std::string command, synopsis, about;
    std::vector<Row> rows;
};

// Setters for the usual kinds of value.
template <class T>
CommandLine::Setter wholeNumberInto(T& out, std::type_identity_t<T> lowest, std::type_identity_t<T> highest) {
    return [&out, lowest, highest](const std::string& text) {
        const std::optional<T> n = wholeNumber<T>(text, lowest, highest);
        if (n) out = *n;
        return n.has_value();
    };
}
template <class T>
CommandLine::Setter wholeNumberInto(std::optional<T>& out, std::type_identity_t<T> lowest,
                                    std::type_identity_t<T> highest) {
    return [&out, lowest, highest](const std::string& text) {
        out = wholeNumber<T>(text, lowest, highest);
        return out.has_value();
    };
}
// Any text but an empty one.
CommandLine::Setter textInto(std::string& out);
// One of `choices`.
CommandLine::Setter choiceInto(std::string& out, std::vector<std::string_view> choices);

} // namespace cr
