/*
 * Tests the phrase table from two sides. The ShippedPhrases tests read the shipped table through
 * an Engine rooted at the source assets, then check row numbers, first-match lookup, translation
 * in both directions, and that the wording found in the scene files has a row. The
 * LanguageConfigParse tests need no engine: they hand small texts to parse and compare the rows or
 * the error message. A row is "1.0", the Chinese text and the English text, so the column numbers
 * given to find and translate are also indices into a row.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <stdexcept>

#include <nlohmann/json.hpp>
#include <regex>
#include <set>

#include "localisation/LanguageConfig.h"
#include "platform/core/Engine.h"

namespace cr {
namespace {

// Indices into a Row, whose cell 0 holds "1.0". The two add up to 3, so 3 - column is the other
// language.
constexpr int chinese = 1;
constexpr int english = 2;

// The shipped table, read through the same first-use path the game takes.
class ShippedPhrases : public ::testing::Test {
protected:
    // GoogleTest makes a new fixture for each test, so no test works on an engine that another has
    // used.
    Engine engine{Resources(CASEROLL_SOURCE_ASSETS)};
    const LanguageConfig::Grid& grid() { return LanguageConfig::languageArray(engine); }
};

TEST_F(ShippedPhrases, TheFixedRowsStandAtTheirNumbers) {
    struct Case {
        std::size_t row;
        const char* zh;
        const char* en;
    };
    // Some texts stand in two of these rows: 简单 in 7 and 8, Top Girl in 6 and 49, Pistol in 17 and
    // 39, 女战士 in 4 and 53. Swapping such rows would change which one a lookup meets first.
    const Case rows[] = {
        {0, "树叶伪装", "Leaf camouflage"},
        {1, "玩家", "Player"},
        {4, "女战士", "Soldier Woman"},
        {6, "时尚女孩", "Top Girl"},
        {7, "简单", "Easy Room"},
        {8, "简单", "Easy Room 2"},
        {15, "100金币", "100 Gold Coins"},
        {16, "2倍", "2x"},
        {17, "手枪", "Pistol"},
        {25, "暂停", "PAUSE"},
        {29, "BG", "加载"},
        {39, "皮斯特尔", "Pistol"},
        {49, "顶尖女孩", "Top Girl"},
        {53, "女战士", "War Woman"},
        {108, "无", "None"},
        {131, "冰淇淋……", "Ice Cream..."},
        {143, "冰淇淋", "Ice Cream"},
        {154, "太阳镜", "Sun Glasses"},
    };
    // Stops the test when the table is short, because the loop below indexes as far as row 154
    // without a check of its own.
    ASSERT_GT(grid().size(), 155u) << "the game's own phrases follow the fixed rows";
    for (const Case& c : rows) EXPECT_EQ(grid()[c.row], (LanguageConfig::Row{"1.0", c.zh, c.en})) << "row " << c.row;
}

TEST_F(ShippedPhrases, FirstMatchDecidesRepeatedPhrases) {
    struct Case {
        int column;
        const char* text;
        std::optional<std::size_t> row;
        const char* other; // the row's cell in the other language column
    };
    // The repeated phrases must give the lower row: Pistol is in 17 and 39, so 17. The last four
    // are misses: BG stands in the Chinese column of row 29, not the English one, and the other
    // three differ from a real phrase by letter case, a trailing space or a missing dot, so
    // matching is exact.
    const Case cases[] = {
        {english, "Top Girl", 6, "时尚女孩"},
        {english, "Pistol", 17, "手枪"},
        {english, "None", 108, "无"},
        {chinese, "女战士", 4, "Soldier Woman"},
        {chinese, "简单", 7, "Easy Room"},
        {chinese, "彩虹猎枪", 67, "Rainbolt Shotgun"},
        {chinese, "帽子", 135, "Work Hat"},
        {english, "加载", 29, "BG"},
        {english, "Ice Cream...", 131, "冰淇淋……"},
        {english, "Ice Cream", 143, "冰淇淋"},
        {english, "BG", std::nullopt, ""},
        {english, "top girl", std::nullopt, ""},
        {english, "Pistol ", std::nullopt, ""},
        {english, "Ice Cream..", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::optional<std::size_t> row = LanguageConfig::find(c.column, c.text, grid());
        EXPECT_EQ(row, c.row);
        if (row) {
            // For an English lookup this reads cell 3 - 2 = 1, the Chinese one.
            EXPECT_EQ(grid()[*row][3 - c.column], c.other);
        }
    }
}

TEST_F(ShippedPhrases, TranslatesTheGamesOwnTextsAndLeavesUnknownOnesAlone) {
    struct Case {
        const char* en;
        const char* zh;
    };
    const Case cases[] = {{"Cases", "开箱"}, {"Store", "商店"}, {"Inventory", "库存"}, {"Profile", "我的"},
                          {"OPEN", "打开"},  {"KEEP", "保留"},  {"LEAVE", "离开"},     {"SELL", "出售"}};
    for (const Case& c : cases) {
        EXPECT_EQ(LanguageConfig::translate(engine, c.en, english, chinese), c.zh);
        EXPECT_EQ(LanguageConfig::translate(engine, c.zh, chinese, english), c.en);
        // With the same language on both sides the text comes back as it is, even though the table
        // has a row for it.
        EXPECT_EQ(LanguageConfig::translate(engine, c.en, english, english), c.en);
    }
    // A repeated phrase is translated by its first row: row 6 here, not the 顶尖女孩 of row 49.
    EXPECT_EQ(LanguageConfig::translate(engine, "Top Girl", english, chinese), "时尚女孩");
    EXPECT_EQ(LanguageConfig::translate(engine, "女战士", chinese, english), "Soldier Woman");
    // A text without a row, the empty one included, comes back unchanged instead of failing.
    EXPECT_EQ(LanguageConfig::translate(engine, "caseroll", english, chinese), "caseroll");
    EXPECT_EQ(LanguageConfig::translate(engine, "", english, chinese), "");
}

// Every label text, achievement, case and weapon name of the shipped scenes.
void collectShownTexts(const nlohmann::json& j, std::set<std::string>& out) {
    // Descends to whatever depth the JSON has; a string or number matches neither branch and ends
    // the descent. Collecting into a set means a text used in several scenes is checked once.
    if (j.is_object()) {
        for (const auto& [key, value] : j.items()) {
            static const std::set<std::string> shown = {"text", "achievName", "achievDescription", "caseName",
                                                        "itemName"};
            // With start 0, rfind can match at the first character alone, so this is a prefix
            // test. Values such as "@Overlay" refer to a scene object and are not wording.
            if (value.is_string() && shown.count(key) && value.get<std::string>().rfind('@', 0) != 0) {
                out.insert(value.get<std::string>());
                // the case list shows the name followed by the word for chest
                if (key == "caseName") out.insert(value.get<std::string>() + " 宝箱");
            }
            collectShownTexts(value, out);
        }
    } else if (j.is_array()) {
        for (const auto& value : j) collectShownTexts(value, out);
    }
}

TEST_F(ShippedPhrases, EveryTextTheScenesShowHasARow) {
    std::set<std::string> texts;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(engine.resources().resolve("scenes"))) {
        if (entry.path().extension() != ".json") continue;
        std::string relative = std::filesystem::relative(entry.path(), engine.resources().root()).string();
        // The arguments after the text set no callback, let a syntax error throw, which fails the
        // test, and allow comments in the scene files.
        collectShownTexts(nlohmann::json::parse(engine.resources().readText(relative), nullptr, true, true), texts);
    }
    // Without this, an empty walk or renamed keys would leave nothing to check and the test would
    // pass.
    ASSERT_GT(texts.size(), 100u);
    // Numbers, money texts and the product name stay as they are in both languages.
    const std::regex languageFree(R"([0-9 .+\-/$]*|caseroll)");
    // regex_match has to cover the entire text: "100 / 200" is skipped, while "2x" still needs a
    // row because of its letter.
    for (const std::string& text : texts)
        if (!std::regex_match(text, languageFree)) {
            EXPECT_TRUE(LanguageConfig::find(english, text, grid())) << "no row translates \"" << text << "\"";
        }
}

TEST(LanguageConfigParse, QuoteMarksBackslashesAndLineBreaksReadBackAsWritten) {
    // The last row's Chinese cell is a backslash followed by the letter n. It must not read back
    // as a line break, so the backslash itself has to be escaped.
    const LanguageConfig::Row rows[] = {
        {"1.0", "说\"好\"", "say \"hi\""},
        {"1.0", "反斜杠\\", "C:\\games\\"},
        {"1.0", "\\\"", "\"\\\"\\"},
        {"1.0", "冰淇淋……", "Rock'in Roll, {braces}"},
        // A line break or carriage return would end the row early: it is written \n or \r.
        {"1.0", "两\n行", "two\nlines\r\n"},
        {"1.0", "\\n", "\\\n\r"},
    };
    std::string text;
    for (const LanguageConfig::Row& r : rows) text += LanguageConfig::rowText(r) + "\n";
    EXPECT_EQ(LanguageConfig::rowText(rows[0]), R"({"1.0","说\"好\"","say \"hi\""},)");
    EXPECT_EQ(LanguageConfig::rowText(rows[4]), R"({"1.0","两\n行","two\nlines\r\n"},)");
    LanguageConfig::Grid grid = LanguageConfig::parse(text, "t");
    // A wrong count ends the test before the loop could read past the end of rows.
    ASSERT_EQ(grid.size(), std::size(rows));
    for (std::size_t i = 0; i < grid.size(); ++i) EXPECT_EQ(grid[i], rows[i]);
}

TEST(LanguageConfigParse, BlankLinesAndWindowsLineEndsAreNotRows) {
    // The carriage return is dropped, the empty line yields no row, and the last row needs no line
    // end.
    LanguageConfig::Grid grid = LanguageConfig::parse("{\"1.0\",\"甲\",\"A\"},\r\n\n{\"1.0\",\"乙\",\"B\"},", "t");
    ASSERT_EQ(grid.size(), 2u);
    EXPECT_EQ(grid[1], (LanguageConfig::Row{"1.0", "乙", "B"}));
}

TEST(LanguageConfigParse, ARowThatDoesNotParseNamesItsLine) {
    struct Case {
        const char* row;
        const char* why;
    };
    // Raw strings keep backslashes, so A\t is a backslash and a t, not a tab. In say "hi"" the
    // quote mark before hi already closes the text, so the parser meets an h where the brace
    // should stand.
    const Case cases[] = {
        {R"({"1.0","甲","A"})", "expected ',' after '}'"},
        {R"({"1.0","甲","A"}, )", "text after the end of the row"},
        {R"( {"1.0","甲","A"},)", "expected '{' at the start of the row"},
        {R"({"1.0","甲"},)", "expected ',' before the English text"},
        {R"({"1.0","甲","A","B"},)", "expected '}' after the English text"},
        {R"({"1.0","甲","say "hi""},)", "expected '}' after the English text"},
        {R"({"1.0","甲","A\t"},)",
         "a backslash in the English text must be followed by a quote mark, a backslash, n or r"},
        {R"({"1.0","甲","A},)", "the English text has no closing quote mark"},
        {R"({"1.0",甲,"A"},)", "expected '\"' opening the Chinese text"},
        {R"({"1.0","","Pistol"},)", "the Chinese text is empty"},
        {R"({"1.0","甲",""},)", "the English text is empty"},
        {R"({"2.0","甲","A"},)", "the first field is \"2.0\", not \"1.0\""},
    };
    for (const Case& c : cases) {
        std::string text = "{\"1.0\",\"手枪\",\"Pistol\"},\n\n" + std::string(c.row) + "\n{\"1.0\",\"乙\",\"B\"},\n";
        try {
            LanguageConfig::parse(text, "phrases.txt");
            ADD_FAILURE() << c.row << " was accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), std::string("phrases.txt:3: ") + c.why) << c.row;
        }
    }
}

} // namespace
} // namespace cr
