#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/TextLayout.h"
#include "platform/text/Utf8.h"

namespace cr {
namespace {

const Color white{1, 1, 1, 1}, red{1, 0, 0, 1};

// Every character of Latin script is half the size wide, every other as wide as the size; a
// space a quarter. The label's font, when it has one, lacks everything beyond ASCII.
class FixedMetrics final : public FontMetrics {
public:
    explicit FixedMetrics(bool labelFont = false) : labelFont(labelFont) {}
    bool hasLabelFont() const override { return labelFont; }
    bool provides(FontFace face, char32_t cp) override { return face == FontFace::Game || cp < 0x80; }
    int width(FontFace, int px, std::string_view utf8) override {
        ++measured;
        int w = 0;
        for (size_t i = 0; i < utf8.size();) {
            char32_t cp = nextCodePoint(utf8, i);
            w += cp == ' ' ? px / 4 : cp < 0x80 ? px / 2 : px;
        }
        return w;
    }
    int ascent(FontFace, int px) override { return px * 4 / 5; }
    int height(FontFace, int px) override { return px; }
    int measured = 0;

private:
    bool labelFont;
};

// Each line as its pieces' texts joined by "|".
std::vector<std::string> linesOf(const TextLayout& layout) {
    std::vector<std::string> out;
    for (const LaidLine& line : layout.lines) {
        std::string shown;
        for (const LaidPiece& p : line.pieces) shown += (shown.empty() ? "" : "|") + p.text;
        out.push_back(shown);
    }
    return out;
}

std::vector<TextSpan> plain(const std::string& text) { return {{text, 1, white}}; }

TEST(TextLayoutTest, LinesBreakAtTheOpportunitiesOfTheirScript) {
    struct Case {
        const char* what;
        std::vector<TextSpan> spans;
        int wrap;
        std::vector<std::string> want;
    } cases[] = {
        // 20 px a letter, 10 a space: "Open the " is 150 wide, "case" 80 more.
        {"Latin words", plain("Open the case"), 200, {"Open |the ", "case"}},
        {"Latin words, room for all", plain("Open the case"), 400, {"Open |the |case"}},
        {"no wrap", plain("Open the case"), 0, {"Open |the |case"}},
        // 40 px a character: five to a line of 200, and the full stop stays with its character.
        {"CJK without spaces", plain("打开箱子获得武器。"), 200, {"打|开|箱|子|获", "得|武|器。"}},
        {"closing punctuation", plain("打开箱子，好"), 160, {"打|开|箱", "子，|好"}},
        // "see https://" is 230 wide, "a.io/" 100 more.
        {"a URL breaks after its slashes",
         plain("see https://a.io/long/path"),
         300,
         {"see |https://", "a.io/|long/|path"}},
        {"mixed", plain("Win 武器 now"), 120, {"Win |武", "器 |now"}},
        {"a word longer than the line breaks between its letters",
         plain("ab Supercalifragilistic"),
         200,
         {"ab ", "Supercalif", "ragilistic"}},
        {"line breaks", plain("one\n\ntwo"), 0, {"one", "", "two"}},
        {"markup runs: a break between two spans, and none inside a word of two",
         {{"Big", 2, white}, {"ger ", 1, red}, {"deal", 1, white}},
         250,
         {"Big|ger ", "deal"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FixedMetrics metrics;
        EXPECT_EQ(linesOf(layOutText(c.spans, 40, c.wrap, 0, metrics)), c.want);
    }
}

TEST(TextLayoutTest, PiecesStandWhereTheirLineAndAlignmentPutThem) {
    FixedMetrics metrics;
    // Lines of 150 ("Open the " without its last space) and 80; the second centred under the first.
    TextLayout centred = layOutText(plain("Open the case"), 40, 200, 1, metrics);
    ASSERT_EQ(centred.lines.size(), 2u);
    EXPECT_EQ(centred.width, 150);
    EXPECT_EQ(centred.height, 80);
    EXPECT_EQ(centred.lines[0].pieces[1].x, 90);
    EXPECT_EQ(centred.lines[1].y, 40);
    EXPECT_EQ(centred.lines[1].ascent, 32);
    EXPECT_EQ(centred.lines[1].pieces[0].x, 35);
    TextLayout right = layOutText(plain("Open the case"), 40, 200, 2, metrics);
    EXPECT_EQ(right.lines[1].pieces[0].x, 70);
    // A larger span makes its line taller and sets its baseline.
    TextLayout sized = layOutText({{"a", 2, white}, {"b", 1, red}}, 40, 0, 0, metrics);
    ASSERT_EQ(sized.lines[0].pieces.size(), 2u);
    EXPECT_EQ(sized.lines[0].height, 80);
    EXPECT_EQ(sized.lines[0].ascent, 64);
    EXPECT_EQ(sized.lines[0].pieces[1].x, 40);
    EXPECT_EQ(sized.lines[0].pieces[1].px, 40);
    EXPECT_EQ(sized.lines[0].pieces[1].color, red);
}

TEST(TextLayoutTest, CharactersTheLabelFontLacksAreTheGameFonts) {
    FixedMetrics metrics(true);
    TextLayout l = layOutText(plain("ab武器cd"), 40, 0, 0, metrics);
    ASSERT_EQ(linesOf(l), std::vector<std::string>{"ab|武|器|cd"});
    EXPECT_EQ(l.lines[0].pieces[0].face, FontFace::Label);
    EXPECT_EQ(l.lines[0].pieces[1].face, FontFace::Game);
    EXPECT_EQ(l.lines[0].pieces[3].face, FontFace::Label);
    FixedMetrics gameOnly;
    EXPECT_EQ(layOutText(plain("ab武器cd"), 40, 0, 0, gameOnly).lines[0].pieces[0].face, FontFace::Game);
}

TEST(TextLayoutTest, FittingShrinksInStepsUntilTheTextFitsWithOneLayoutATry) {
    struct Case {
        const char* what;
        std::string text;
        int wrap, w, h, want;
    } cases[] = {
        {"fits as it is", "Open", 0, 200, 50, 50},
        // 4 letters of px/2: 100 wide at 50, 80 at 40, in steps of 2.
        {"one line, narrower box", "Open", 0, 80, 50, 40},
        {"never below 40 %", "Open the case please", 0, 10, 50, 20},
        // Wrapped into three lines of 50 px at 50; two lines need less height.
        {"wrapped, limited height", "aaa bbb ccc", 160, 160, 100, 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FixedMetrics metrics;
        EXPECT_EQ(fittedTextSize(plain(c.text), 50, c.wrap, c.w, c.h, metrics), c.want);
    }
}

TEST(TextLayoutTest, AVeryLongTextIsMeasuredInProportionToItsLength) {
    // 5,000 tags' worth of text in one word per tag: the layout measures each piece a few
    // times, never the whole text once a piece.
    std::string text;
    for (int i = 0; i < 5000; ++i) text += "<size=999>x ";
    FixedMetrics metrics;
    TextLayout l = layOutText(plain(text), 36, 1000, 0, metrics);
    EXPECT_GT(l.lines.size(), 10u);
    EXPECT_LT(metrics.measured, 3 * 5000 + 10);
}

TEST(TextLayoutTest, OutsideTextIsCutToItsLengthWithAnEllipsis) {
    struct Case {
        std::string text;
        size_t max;
        std::string want;
    } cases[] = {
        {"Kaira", 32, "Kaira"},
        {"abcdef", 6, "abcdef"},
        {"abcdefg", 6, "abcde…"},
        {"打开箱子获得", 4, "打开箱…"},
        {std::string(10000, 'n'), 32, std::string(31, 'n') + "…"},
        {"ab\xff\xfe"
         "cd",
         3, "ab…"}, // broken bytes count one each, and are never split
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        EXPECT_EQ(cutText(c.text, c.max), c.want);
    }
}

} // namespace
} // namespace cr
