#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cr {

class Engine;

// The phrase book. Each row holds "1.0", the Chinese text and the English text, so a language
// number (1 Chinese, 2 English) is also a column number. The table is data, read from the
// engine's content the first time it is used and never changed afterwards.
class LanguageConfig {
public:
    using Row = std::array<std::string, 3>;
    using Grid = std::vector<Row>;

    static constexpr const char* file = "localisation/phrases.txt";

    // The shipped table. A file that is missing or holds a row that does not parse throws
    // std::runtime_error naming the file and the line.
    static const Grid& languageArray(Engine& e);

    // The rows of a table file, one a line in the form the text extraction tool writes:
    //   {"1.0","中文","English"},
    // Inside a text, \" \\ \n and \r stand for a quote mark, a backslash, a line break and a
    // carriage return. Blank lines are skipped; `source` names the file in errors.
    static Grid parse(std::string_view text, const std::string& source);

    // A row as a line of the table file, without the line end. A quote mark or backslash inside
    // a text gets a backslash in front, and a line break is written \n (\r for a carriage
    // return), so the line reads back as the same texts.
    static std::string rowText(const Row& row);

    // The first row whose cell in `column` equals `text` exactly (no trimming, case-sensitive).
    // Rows are searched from the top, so where a phrase repeats the earlier row wins.
    static std::optional<std::size_t> find(int column, std::string_view text, const Grid& grid);

    // The cell in column `to` of the first row matching `text` in column `from`; the text itself
    // when no row matches.
    static std::string translate(Engine& e, std::string_view text, int from, int to);
};

} // namespace cr
