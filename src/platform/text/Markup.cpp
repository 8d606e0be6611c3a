/*
 * Turns label text with size and colour tags, or a list of ready-made runs, into spans of one
 * style each. Markup goes through three passes: the text is cut into tokens, closing tags are
 * paired with opening ones, and a walk over the tokens keeps a stack of styles and appends text in
 * the innermost one. Pairing comes before the walk because a tag only counts once its partner is
 * found; otherwise its raw characters are shown. Ready-made runs skip the first two passes and
 * share only the joining of neighbours.
 */
#include "platform/text/Markup.h"

#include <charconv>
#include <optional>

namespace cr {

// The length is part of the type declared in the header, so adding a name means changing the count
// in both places.
const std::array<NamedColor, 16> markupColorNames{{
    {"black", {0, 0, 0, 1}},
    {"white", {1, 1, 1, 1}},
    {"red", {1, 0, 0, 1}},
    {"green", {0, 0.5f, 0, 1}},
    {"lime", {0, 1, 0, 1}},
    {"blue", {0, 0, 1, 1}},
    {"yellow", {1, 0.92f, 0.016f, 1}},
    {"cyan", {0, 1, 1, 1}},
    {"magenta", {1, 0, 1, 1}},
    {"grey", {0.5f, 0.5f, 0.5f, 1}},
    {"gray", {0.5f, 0.5f, 0.5f, 1}},
    {"orange", {1, 0.65f, 0, 1}},
    {"purple", {0.5f, 0, 0.5f, 1}},
    {"brown", {0.65f, 0.16f, 0.16f, 1}},
    {"navy", {0, 0, 0.5f, 1}},
    {"silver", {0.75f, 0.75f, 0.75f, 1}},
}};

namespace {

// Folds ASCII letters only, so the result does not depend on the locale and bytes of UTF-8
// sequences pass unchanged.
char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool sameWord(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

std::optional<float> sizeValue(std::string_view v) {
    int n = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    // The number must fill the whole value: "20px" stops early and "" or an overflowing number
    // sets an error, so each leaves the tag as text.
    if (ec != std::errc() || end != v.data() + v.size() || v.empty() || v[0] == '-' || n < 1 || n > 1000)
        return std::nullopt;
    return float(n);
}

std::optional<Color> colorValue(std::string_view v) {
    if (v.empty()) return std::nullopt;
    if (v[0] != '#') return colorByName(v);
    v.remove_prefix(1);
    if (v.size() != 6 && v.size() != 8) return std::nullopt;
    float parts[4] = {1, 1, 1, 1};
    // Two hex digits make one channel: "#ff8000" gives 1, 128/255 and 0, and alpha keeps its
    // initial 1 as there is no fourth pair.
    for (size_t i = 0; i < v.size() / 2; ++i) {
        unsigned byte = 0;
        const char* from = v.data() + 2 * i;
        auto [end, ec] = std::from_chars(from, from + 2, byte, 16);
        // A pair such as "1g" parses one digit and stops early, which the end check catches.
        if (ec != std::errc() || end != from + 2) return std::nullopt;
        parts[i] = float(byte) / 255.f;
    }
    return Color{parts[0], parts[1], parts[2], parts[3]};
}

enum class TagKind { Size, Color };

// `raw` views the text given to parseMarkup, so tokens must not outlive it.
struct Token {
    std::string_view raw;
    bool tag = false; // a well-formed tag; it counts once matched
    bool closing = false;
    bool matched = false;
    TagKind kind{};
    float size = 0;
    Color color;
};

// A well-formed tag at the start of `s` (which begins with '<'), or nothing.
std::optional<Token> readTag(std::string_view s) {
    size_t close = s.find('>');
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view body = s.substr(1, close - 1);
    Token t;
    t.raw = s.substr(0, close + 1);
    t.tag = true;
    if (!body.empty() && body[0] == '/') {
        t.closing = true;
        if (sameWord(body.substr(1), "size")) t.kind = TagKind::Size;
        else if (sameWord(body.substr(1), "color"))
            t.kind = TagKind::Color;
        else
            return std::nullopt;
        return t;
    }
    // Nothing is trimmed, so "<size = 20>" has the name "size " and stays text.
    size_t eq = body.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    std::string_view name = body.substr(0, eq), value = body.substr(eq + 1);
    if (sameWord(name, "size")) {
        auto v = sizeValue(value);
        if (!v) return std::nullopt;
        t.kind = TagKind::Size;
        t.size = *v;
    } else if (sameWord(name, "color")) {
        auto v = colorValue(value);
        if (!v) return std::nullopt;
        t.kind = TagKind::Color;
        t.color = *v;
    } else {
        return std::nullopt;
    }
    return t;
}

std::vector<Token> tokenize(std::string_view text) {
    std::vector<Token> out;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<')
            if (auto t = readTag(text.substr(i))) {
                i += t->raw.size();
                out.push_back(*t);
                continue;
            }
        // Searching from i + 1 steps past a '<' that opened no tag, so each pass consumes at least
        // one character: "a<b" becomes "a" and "<b".
        size_t next = text.find('<', i + 1);
        if (next == std::string_view::npos) next = text.size();
        Token t;
        t.raw = text.substr(i, next - i);
        out.push_back(t);
        i = next;
    }
    return out;
}

// Pairs each closing tag with the innermost open tag of its kind; what lies open between them
// is left unclosed.
void matchTags(std::vector<Token>& tokens) {
    std::vector<size_t> open;
    for (size_t i = 0; i < tokens.size(); ++i) {
        Token& t = tokens[i];
        if (!t.tag) continue;
        if (!t.closing) {
            open.push_back(i);
            continue;
        }
        for (size_t depth = open.size(); depth-- > 0;)
            if (tokens[open[depth]].kind == t.kind) {
                tokens[open[depth]].matched = t.matched = true;
                // Drops the matched tag and all opened inside it, so matched pairs always nest. In
                // "<size=20><color=red>x</size></color>" the size pair matches, and both colour
                // tags stay text.
                open.resize(depth);
                break;
            }
    }
}

// The span of one style at the end of `spans`, added when the last is of another style.
TextSpan& spanOfStyle(std::vector<TextSpan>& spans, float size, Color color) {
    // Only the last span is compared, so order is kept. The reference returned holds until the
    // next span is added.
    if (spans.empty() || spans.back().size != size || spans.back().color != color) spans.push_back({"", size, color});
    return spans.back();
}

} // namespace

std::optional<Color> colorByName(std::string_view name) {
    for (const auto& named : markupColorNames)
        if (sameWord(named.name, name)) return named.color;
    return std::nullopt;
}

std::vector<TextSpan> styledSpans(const std::vector<StyledRun>& runs, float size, Color color) {
    std::vector<TextSpan> spans;
    for (const StyledRun& run : runs) {
        if (run.text.empty()) continue;
        Color c = run.color ? Color{run.color->r, run.color->g, run.color->b, run.color->a * color.a} : color;
        spanOfStyle(spans, run.size.value_or(size), c).text += run.text;
    }
    return spans;
}

std::vector<TextSpan> parseMarkup(std::string_view text, float size, Color color) {
    std::vector<Token> tokens = tokenize(text);
    matchTags(tokens);
    std::vector<TextSpan> spans;
    std::vector<TextSpan> styles{{"", size, color}}; // the innermost last
    for (const Token& t : tokens) {
        if (t.matched && t.closing) {
            // Cannot remove the label's own style at the bottom, since each matched closing tag
            // follows its matched opening one.
            styles.pop_back();
        } else if (t.matched) {
            // Starts from the enclosing style, so a size tag keeps the colour around it and a
            // colour tag the size.
            TextSpan style = styles.back();
            if (t.kind == TagKind::Size) style.size = t.size;
            else
                style.color = {t.color.r, t.color.g, t.color.b, t.color.a * color.a};
            styles.push_back(style);
        } else {
            spanOfStyle(spans, styles.back().size, styles.back().color).text += t.raw;
        }
    }
    return spans;
}

} // namespace cr
