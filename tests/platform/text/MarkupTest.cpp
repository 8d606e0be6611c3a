/*
 * Checks how label text with size and colour tags becomes a list of spans, each a piece of text
 * with its size and colour. The table tests feed a string to parseMarkup with a base style of 36
 * and white, which text outside a valid tag pair must keep, and compare the whole list. Others
 * cover styledSpans, whose runs bring their style as data, the fading of colours with the label,
 * and very deep nesting.
 */
#include <gtest/gtest.h>

#include "platform/text/Markup.h"

namespace cr {
namespace {

// Channels run from 0 to 1. The name Lime and the hex form #00FF00 both have to give this green.
const Color white{1, 1, 1, 1}, red{1, 0, 0, 1}, green{0, 1, 0, 1};

TEST(MarkupTest, SpansOfSizeAndColour) {
    struct Case {
        const char* text;
        std::vector<TextSpan> want;
    } cases[] = {
        {"plain", {{"plain", 36, white}}},
        {"", {}},
        {"<size=80>big</size> small", {{"big", 80, white}, {" small", 36, white}}},
        {"a <color=red>red</color> b", {{"a ", 36, white}, {"red", 36, red}, {" b", 36, white}}},
        {"<COLOR=Lime>x</Color>", {{"x", 36, green}}},
        {"<color=#00FF00>x</color>", {{"x", 36, green}}},
        {"<color=#ff000080>x</color>", {{"x", 36, {1, 0, 0, 128 / 255.f}}}},
        // Nested, and the outer style comes back after the inner tag.
        {"<size=50>a<color=red>b<size=70>c</size>d</color>e</size>",
         {{"a", 50, white}, {"b", 50, red}, {"c", 70, red}, {"d", 50, red}, {"e", 50, white}}},
        {"<size=60>one\ntwo</size>\nthree", {{"one\ntwo", 60, white}, {"\nthree", 36, white}}},
        // Empty pairs leave nothing, and neighbours of one style join.
        {"a<color=red></color>b<color=white>c</color>", {{"abc", 36, white}}},
    };
    for (const auto& c : cases) {
        // All cases share one expectation, so the trace tells which text failed.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseMarkup(c.text, 36, white), c.want);
    }
}

TEST(MarkupTest, StyledRunsAreSpansWithNoTagReadInThem) {
    const Color halfWhite{1, 1, 1, 0.5f};
    // A run without a size or colour takes the label's. Red's alpha of 1 is multiplied by the
    // label's 0.5, the empty run vanishes although it has a size, and "b" and "c" join because
    // their styles are equal.
    EXPECT_EQ(styledSpans({{"<size=80>a", 80}, {"</color>", std::nullopt, red}, {"", 10}, {"b"}, {"c"}}, 36, halfWhite),
              (std::vector<TextSpan>{
                  {"<size=80>a", 80, halfWhite}, {"</color>", 36, {1, 0, 0, 0.5f}}, {"bc", 36, halfWhite}}));
    EXPECT_TRUE(styledSpans({{""}}, 36, white).empty());
    EXPECT_EQ(colorByName("RED"), red);
    EXPECT_EQ(colorByName("nope"), std::nullopt);
}

TEST(MarkupTest, TagColoursFadeWithTheLabel) {
    const Color halfWhite{1, 1, 1, 0.5f};
    // The tag's alpha byte 80 is 128 / 255, about 0.502; times the label's 0.5 it comes to about
    // 0.251. Text outside the tag keeps the label's alpha as given.
    EXPECT_EQ(parseMarkup("a<color=#ff000080>b</color>", 36, halfWhite),
              (std::vector<TextSpan>{{"a", 36, halfWhite}, {"b", 36, {1, 0, 0, 128 / 255.f * 0.5f}}}));
}

// A rejected tag joins the text around it, so a string with no valid pair comes back as one span
// in the base style.
TEST(MarkupTest, UnknownMalformedAndUnclosedTagsStayAsWritten) {
    struct Case {
        const char* text;
        std::vector<TextSpan> want;
    } cases[] = {
        {"<b>bold</b>", {{"<b>bold</b>", 36, white}}},
        {"<size=80>never closed", {{"<size=80>never closed", 36, white}}},
        {"stray </color> close", {{"stray </color> close", 36, white}}},
        {"<color=nocolour>x</color>", {{"<color=nocolour>x</color>", 36, white}}},
        {"<color=#12345>x</color>", {{"<color=#12345>x</color>", 36, white}}},
        {"<color=#gg0000>x</color>", {{"<color=#gg0000>x</color>", 36, white}}},
        {"<size=0>x</size><size=-4>y</size><size=1001>z</size><size=2x>w</size>",
         {{"<size=0>x</size><size=-4>y</size><size=1001>z</size><size=2x>w</size>", 36, white}}},
        {"a < b and c > d", {{"a < b and c > d", 36, white}}},
        {"<size=40", {{"<size=40", 36, white}}},
        {"<<size=40>x</size>", {{"<", 36, white}, {"x", 40, white}}},
        // The close ends its own kind; the colour opened inside and never closed stays text.
        {"<size=40><color=red>x</size>y", {{"<color=red>x", 40, white}, {"y", 36, white}}},
        // Crossed tags: the colour closes past the size, which is then unclosed.
        {"<color=red>a<size=40>b</color>c</size>", {{"a<size=40>b", 36, red}, {"c</size>", 36, white}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseMarkup(c.text, 36, white), c.want);
    }
}

// Tags are kept on a list, not on the call stack: any depth parses.
TEST(MarkupTest, DeepNestingParses) {
    std::string open;
    for (int i = 0; i < 100000; ++i) open += "<size=10><color=red>";
    // None of the 200,000 tags is closed, so all of them must return as text in a single span.
    EXPECT_EQ(parseMarkup(open + "x", 36, white), (std::vector<TextSpan>{{open + "x", 36, white}}));
    std::string closed = open + "x";
    // The colour was opened last in each pair, so it closes first; the other order would cross the
    // tags.
    for (int i = 0; i < 100000; ++i) closed += "</color></size>";
    EXPECT_EQ(parseMarkup(closed, 36, white), (std::vector<TextSpan>{{"x", 10, red}}));
}

} // namespace
} // namespace cr
