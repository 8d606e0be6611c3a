/*
 * Checks how label texts that still need translating are collected from an object tree into rows
 * of a language table, and that those rows read back unchanged. The fixture points the file
 * manager of its own engine at a fresh folder, builds branches of labels and compares the bytes
 * written. Two pieces of state decide what a call writes: the switch of the language manager, and
 * the set of texts already handled, which outlasts the output file. The last tests cover the
 * number check that filters texts and the whole extraction over the shipped scenes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "app/ExtractTexts.h"
#include "localisation/FileManager.h"
#include "localisation/LanguageConfig.h"
#include "localisation/LanguageManager.h"
#include "platform/ui/Graphics.h"
#include "support/TestWorld.h"

namespace cr {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps line breaks and any byte-order mark as they are in the file. A file that
// cannot be opened reads as an empty string.
std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A world with a language manager (switch as given) and a fresh output file in a temporary folder.
class Extraction : public ::testing::Test {
protected:
    test::TestWorld world;
    fs::path folder;

    void SetUp() override {
        // Process id and test name keep tests that run at the same time out of each other's
        // folder.
        folder = fs::temp_directory_path() / ("caseroll-extract-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        // Only the path is set and no file is created, so a test can take the file's absence as
        // proof that nothing was written.
        path() = (folder / "languageconfig.txt").string();
    }
    void TearDown() override { fs::remove_all(folder); }

    // Kept out of SetUp because some tests need a world without a manager.
    void addManager(bool printing) {
        world.add(std::string(R"({"objects": [{"name": "LanguageManager", "components": [
            {"type": "LanguageManager", "printTextArrr": )") +
                  (printing ? "true" : "false") + "}]}]}");
    }
    // A branch of labels, one object each, in the order given; `hidden` sits in an inactive child.
    Object& branch(const std::vector<std::string>& texts, const std::string& hidden = "") {
        // The root carries no text of its own unless a test adds one, and the hidden label always
        // comes last, one level deeper than the others.
        Object* root = world.engine.createObject("Branch");
        for (const std::string& t : texts) world.engine.createObject("Label", root)->addComponent<Text>()->text = t;
        if (!hidden.empty()) {
            Object* box = world.engine.createObject("Box", root);
            box->setActive(false);
            world.engine.createObject("Label", box)->addComponent<Text>()->text = hidden;
        }
        return *root;
    }
    // A reference into the file manager of this world's engine: assigning to it redirects the
    // output.
    std::string& path() { return FileManager::shared(world.engine).path; }
    std::string written() { return readBytes(path()); }
};

// Of the twelve labels, the empty one, the lone sign and point and the numbers, in Arabic and
// full-width digits too, are left out, and the second "Pistol" adds no row. "1.2.3" and "12a" are
// no numbers and stay.
TEST_F(Extraction, WritesOneRowPerNewTextThatIsNotANumber) {
    addManager(true);
    Object& root =
        branch({"Pistol", "12", "-3.5", ".", "+", "", "1.2.3", "12a", "Pistol", "١٢", "１２.５", "Top Girl"}, "Hidden");
    root.addComponent<Text>()->text = "Root";
    FileManager::partText(root);
    // The branch root first, then depth first; hidden labels too; no byte-order mark.
    EXPECT_EQ(written(), "{\"1.0\",\"\",\"Root\"},\n"
                         "{\"1.0\",\"\",\"Pistol\"},\n"
                         "{\"1.0\",\"\",\"1.2.3\"},\n"
                         "{\"1.0\",\"\",\"12a\"},\n"
                         "{\"1.0\",\"\",\"Top Girl\"},\n"
                         "{\"1.0\",\"\",\"Hidden\"},\n");
    // Met once per run: the same branch again adds nothing.
    std::string before = written();
    // A rewritten file would show here as well as an appended row, since the whole content is
    // compared.
    FileManager::partText(root);
    EXPECT_EQ(written(), before);
}

// Writer and table parser have to agree on the escapes. The last text holds a real line break and
// also a backslash followed by the letter n, which must not come back as a second line break.
TEST_F(Extraction, QuoteMarksBackslashesAndLineBreaksReadBackAsTheSameText) {
    addManager(true);
    const std::vector<std::string> texts = {R"(say "hi")", R"(C:\games\)", R"(\")", "two\nlines", "a\r\nb\\n"};
    FileManager::partText(branch(texts));
    std::string rows = written();
    EXPECT_EQ(rows.substr(0, rows.find('\n')), R"({"1.0","","say \"hi\""},)");
    // Once a translator fills the Chinese column, the table reads the texts as they were.
    LanguageConfig::Grid grid =
        LanguageConfig::parse(std::regex_replace(rows, std::regex(R"(,"",)"), R"(,"中",)"), "t");
    // A line break inside a text must not split its row, so there are exactly as many rows as
    // texts.
    ASSERT_EQ(grid.size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(grid[i][2], texts[i]);
}

TEST_F(Extraction, WritesOnlyWhileTheManagersSwitchIsOn) {
    FileManager::partText(branch({"No manager"}));
    EXPECT_FALSE(fs::exists(path()));
    addManager(false);
    FileManager::partText(branch({"Switch off"}));
    EXPECT_FALSE(fs::exists(path()));
    // The switch is read at each call: turning it on in the existing manager is enough for the
    // next branch.
    LanguageManager::shared(world.engine)._instance->printTextArrr = true;
    // Texts met while nothing was written stay handled for the run.
    FileManager::partText(branch({"No manager", "Switch off", "Switch on"}));
    EXPECT_EQ(written(), "{\"1.0\",\"\",\"Switch on\"},\n");
}

// addRootText removes the output file but leaves the set of handled texts alone, so "First" is
// missing from the new file.
TEST_F(Extraction, AddRootTextStartsAFreshFileWithoutRepeatingOldTexts) {
    addManager(true);
    Object& first = branch({"First"});
    FileManager::partText(first);
    FileManager::addRootText(first);
    EXPECT_FALSE(fs::exists(path()));
    FileManager::partText(branch({"First", "Second"}));
    EXPECT_EQ(written(), "{\"1.0\",\"\",\"Second\"},\n");
    FileManager::addRootText(first);
    FileManager::addRootText(first); // no file: nothing to remove, no error
    EXPECT_FALSE(fs::exists(path()));
}

TEST_F(Extraction, AFileErrorNamesThePathAndKeepsTheTextsHandled) {
    addManager(true);
    // The folder "missing" is never created, so opening the file for writing fails.
    path() = (folder / "missing" / "languageconfig.txt").string();
    try {
        // A text is marked as handled before its row is written. "Lost" is therefore in the set
        // although the write failed, and the exception ends the walk before the second label.
        FileManager::partText(branch({"Lost", "Never reached"}));
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "cannot open " + path() + ": No such file or directory");
    }
    const auto& handled = FileManager::shared(world.engine).addht;
    EXPECT_TRUE(handled.count("Lost"));
    EXPECT_FALSE(handled.count("Never reached"));
}

// Path, switch and handled texts belong to one engine. "Pistol" was met in the first world and
// still counts as new in the other.
TEST_F(Extraction, AnotherEngineHasItsOwnManagerAndHandledTexts) {
    addManager(true);
    FileManager::partText(branch({"Pistol"}));
    test::TestWorld other;
    Object* root = other.engine.createObject("Branch");
    root->addComponent<Text>()->text = "Pistol";
    // A path of its own makes a stray write by the second engine show up as a file.
    FileManager::shared(other.engine).path = (folder / "other.txt").string();
    FileManager::partText(*root); // no manager there: handled, not written
    EXPECT_TRUE(FileManager::shared(other.engine).addht.count("Pistol"));
    EXPECT_FALSE(fs::exists(folder / "other.txt"));
    EXPECT_EQ(written(), "{\"1.0\",\"\",\"Pistol\"},\n");
}

// Sign, digits and point may each be missing, so the empty text and a lone sign pass. The whole
// text has to match: a space, a line break or an exponent makes it no number.
TEST(IsNumeric, SignDigitsPointAllOptional) {
    struct Case {
        const char* text;
        bool numeric;
    };
    // The digits may come from any script, but fractions and superscripts are not decimal digits.
    // The broken UTF-8 byte is a literal of its own because a hex escape would swallow the 1 after
    // it.
    const Case cases[] = {
        {"", true},
        {"+", true},
        {"-", true},
        {".", true},
        {"12", true},
        {"-3.5", true},
        {"+.5", true},
        {"5.", true},
        {"007", true},
        {"١٢٣", true}, // Arabic-Indic
        {"१२.५", true},
        {"１２", true},
        {"1.2.3", false},
        {"12a", false},
        {" 12", false},
        {"12 ", false},
        {"--1", false},
        {"+-1", false},
        {"1e5", false},
        {"12\n", false},
        {"½", false},
        {"²", false},
        {"1,5", false},
        {"..", false},
        {"\xff"
         "1",
         false},
    };
    for (const Case& c : cases) EXPECT_EQ(FileManager::IsNumeric(c.text), c.numeric) << '"' << c.text << '"';
}

// The command's run over the shipped scenes: the table holds every text they show, so only the
// product name, numbers and money texts are left, and none of the table's phrases.
TEST(ExtractTexts, TheShippedScenesLackOnlyLanguageFreeTexts) {
    fs::path file = fs::temp_directory_path() / ("caseroll-extract-" + std::to_string(::getpid()) + ".txt");
    fs::remove(file);
    // The temporary stream closes at the end of this statement, so the old row is on disk before
    // the extraction starts.
    std::ofstream(file) << "{\"1.0\",\"\",\"stale\"},\n";
    int rows = extractTexts(CASEROLL_SOURCE_ASSETS, file.string());
    // Read and removed ahead of the checks, so a failing assertion leaves no file behind.
    std::string text = readBytes(file);
    fs::remove(file);

    ASSERT_GT(rows, 0);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), rows);
    EXPECT_EQ(text.find("stale"), std::string::npos) << "an earlier file is replaced";
    // The raw string needs the delimiter "re" because the pattern itself contains a closing
    // parenthesis followed by a quote mark.
    const std::regex languageFree(R"re(\{"1\.0","","([0-9 .+\-/$]*|caseroll)"\},)re");
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) EXPECT_TRUE(std::regex_match(line, languageFree)) << line;
    // A money text is not numeric because of its " $", so it gets a row, and the pattern above
    // lets it through.
    EXPECT_NE(text.find(R"({"1.0","","0.00 $"},)"), std::string::npos) << "labels filled at first run count";
}

} // namespace
} // namespace cr
