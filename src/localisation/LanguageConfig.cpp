/*
 * Reads a phrase table from text, one row of three quoted strings a line, and looks texts up in
 * it. parse() cuts the text into lines and gives the non-empty ones to a strict row reader, whose
 * steps all advance one shared position; the first malformed row abandons the whole table with an
 * exception. languageArray() keeps the parsed table with the engine, translate() searches it by
 * column, and rowText() writes a row in the form the reader accepts.
 */
#include "localisation/LanguageConfig.h"

#include <stdexcept>

#include "platform/core/Engine.h"

namespace cr {

namespace {

const char* const fieldNames[3] = {"the first field", "the Chinese text", "the English text"};

// What is wrong with one row; parse() adds the file and the line.
struct RowError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Steps over `c`, or throws with `pos` unmoved. `where` completes the message, as in "expected ','
// before the English text".
void expect(std::string_view line, std::size_t& pos, char c, const std::string& where) {
    if (pos >= line.size() || line[pos] != c) throw RowError(std::string("expected '") + c + "' " + where);
    ++pos;
}

// Starts at the opening quote and leaves `pos` just past the closing one, where parseRow() expects
// a comma or brace.
std::string quoted(std::string_view line, std::size_t& pos, int field) {
    std::string name = fieldNames[field];
    expect(line, pos, '"', "opening " + name);
    std::string out;
    for (; pos < line.size(); ++pos) {
        char c = line[pos];
        if (c == '"') {
            ++pos;
            return out;
        }
        if (c == '\\') {
            // A backslash at the very end of the line has no next character: '\0' stands in for it
            // and fails the check below, so nothing is read past the end.
            const char next = pos + 1 == line.size() ? '\0' : line[pos + 1];
            if (next != '"' && next != '\\' && next != 'n' && next != 'r')
                throw RowError("a backslash in " + name + " must be followed by a quote mark, a backslash, n or r");
            // The loop's own step covers one character, so the escaped one is consumed here;
            // otherwise the quote in \" would end the text.
            ++pos;
            c = next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        }
        out += c;
    }
    throw RowError(name + " has no closing quote mark");
}

LanguageConfig::Row parseRow(std::string_view line) {
    std::size_t pos = 0;
    LanguageConfig::Row row;
    expect(line, pos, '{', "at the start of the row");
    for (int i = 0; i < 3; ++i) {
        if (i) expect(line, pos, ',', std::string("before ") + fieldNames[i]);
        row[i] = quoted(line, pos, i);
    }
    expect(line, pos, '}', "after the English text");
    expect(line, pos, ',', "after '}'");
    if (pos != line.size()) throw RowError("text after the end of the row");
    if (row[0] != "1.0") throw RowError("the first field is \"" + row[0] + "\", not \"1.0\"");
    // An untranslated row from the extraction tool would blank its label in the domestic build.
    for (int i = 1; i < 3; ++i)
        if (row[i].empty()) throw RowError(std::string(fieldNames[i]) + " is empty");
    return row;
}

} // namespace

const LanguageConfig::Grid& LanguageConfig::languageArray(Engine& e) {
    struct Loaded {
        std::optional<Grid> grid;
    };
    std::optional<Grid>& grid = e.shared<Loaded>().grid;
    // The optional tells "not loaded yet" from a table without rows. If reading or parsing throws,
    // it stays empty and the next call tries again.
    if (!grid) grid = parse(e.resources().readText(file), e.resources().resolve(file).string());
    return *grid;
}

LanguageConfig::Grid LanguageConfig::parse(std::string_view text, const std::string& source) {
    Grid grid;
    std::size_t number = 0;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        // A last line without a line end still counts; `start` then becomes text.size() + 1, which
        // ends the loop.
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Counted before blank lines are skipped, so the number in an error matches the file.
        ++number;
        start = end + 1;
        if (line.empty()) continue;
        try {
            grid.push_back(parseRow(line));
        } catch (const RowError& e) {
            throw std::runtime_error(source + ":" + std::to_string(number) + ": " + e.what());
        }
    }
    return grid;
}

std::string LanguageConfig::rowText(const Row& row) {
    std::string out = "{";
    for (std::size_t i = 0; i < row.size(); ++i) {
        out += i ? ",\"" : "\"";
        for (char c : row[i]) {
            if (c == '"' || c == '\\') out += '\\';
            // A line break would end the row: it is written as \n or \r, as the reader takes it.
            if (c == '\n' || c == '\r') out += c == '\n' ? "\\n" : "\\r";
            else
                out += c;
        }
        out += '"';
    }
    return out + "},";
}

std::optional<std::size_t> LanguageConfig::find(int column, std::string_view text, const Grid& grid) {
    for (std::size_t r = 0; r < grid.size(); ++r)
        if (grid[r].at(column) == text) return r;
    return std::nullopt;
}

std::string LanguageConfig::translate(Engine& e, std::string_view text, int from, int to) {
    const Grid& grid = languageArray(e);
    std::optional<std::size_t> row = find(from, text, grid);
    return row ? grid[*row].at(to) : std::string(text);
}

} // namespace cr
