#include "platform/text/TextLayout.h"

#include <linebreak.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <span>

#include "platform/text/Utf8.h"

namespace cr {

namespace {

// A piece while lines are formed: it ends a word when a line may break after it.
struct Piece {
    LaidPiece laid;
    bool endsWord = false;
};

// Break opportunities of the whole text, one entry a byte (libunibreak's LINEBREAK_* values),
// so that a break between two spans is found as within one.
std::vector<char> breaksOf(const std::vector<TextSpan>& spans) {
    static std::once_flag ready;
    std::call_once(ready, init_linebreak);
    std::string all;
    for (const TextSpan& span : spans) all += span.text;
    std::vector<char> breaks(all.size());
    if (!all.empty())
        set_linebreaks_utf8(reinterpret_cast<const utf8_t*>(all.data()), all.size(), nullptr, breaks.data());
    return breaks;
}

void measure(LaidPiece& p, FontMetrics& metrics) {
    p.width = metrics.width(p.face, p.px, p.text);
    size_t inkedEnd = p.text.find_last_not_of(' ');
    p.inked = inkedEnd == std::string::npos ? 0
              : inkedEnd + 1 == p.text.size()
                  ? p.width
                  : metrics.width(p.face, p.px, std::string_view(p.text).substr(0, inkedEnd + 1));
}

bool sameStyle(const LaidPiece& a, const LaidPiece& b) {
    return a.face == b.face && a.px == b.px && a.color == b.color;
}

// The pieces of each line that '\n' ends, split by style and font and after every break
// opportunity (also without wrapping: each is drawn by itself, wherever the line breaks).
std::vector<std::vector<Piece>> piecesOf(const std::vector<TextSpan>& spans, int px, FontMetrics& metrics) {
    std::vector<char> breaks = breaksOf(spans);
    const FontFace primary = metrics.hasLabelFont() ? FontFace::Label : FontFace::Game;
    std::vector<std::vector<Piece>> given(1);
    size_t offset = 0;
    for (const TextSpan& span : spans) {
        int size = std::max(1, int(std::lround(span.size * px)));
        for (size_t i = 0; i < span.text.size();) {
            size_t from = i;
            char32_t cp = nextCodePoint(span.text, i);
            std::vector<Piece>& line = given.back();
            if (cp == '\n') {
                if (line.empty()) line.push_back({{"", primary, size, span.color}});
                given.emplace_back();
                continue;
            }
            FontFace face = primary;
            if (face == FontFace::Label && !metrics.provides(face, cp) && metrics.provides(FontFace::Game, cp))
                face = FontFace::Game;
            LaidPiece style{"", face, size, span.color};
            if (line.empty() || line.back().endsWord || !sameStyle(line.back().laid, style)) line.push_back({style});
            line.back().laid.text.append(span.text, from, i - from);
            line.back().endsWord = breaks[offset + i - 1] != LINEBREAK_NOBREAK;
        }
        offset += span.text.size();
    }
    for (auto& line : given)
        for (Piece& p : line) measure(p.laid, metrics);
    return given;
}

// One piece a character, for a word that is wider than the wrap width by itself.
std::vector<Piece> characters(std::span<const Piece> word, FontMetrics& metrics) {
    std::vector<Piece> out;
    for (const Piece& p : word)
        for (size_t i = 0; i < p.laid.text.size();) {
            size_t start = i;
            nextCodePoint(p.laid.text, i);
            Piece& c = out.emplace_back(p);
            c.laid.text = p.laid.text.substr(start, i - start);
            measure(c.laid, metrics);
        }
    return out;
}

// Joins neighbouring pieces of one style, as a broken word leaves them, and measures them whole.
void join(std::vector<LaidPiece>& pieces, FontMetrics& metrics) {
    for (size_t i = 1; i < pieces.size();) {
        if (!sameStyle(pieces[i - 1], pieces[i])) {
            ++i;
            continue;
        }
        pieces[i - 1].text += pieces[i].text;
        measure(pieces[i - 1], metrics);
        pieces.erase(pieces.begin() + long(i));
    }
}

int inkedWidth(std::span<const Piece> word) {
    int advance = 0;
    for (const Piece& p : word) advance += p.laid.width;
    return advance - word.back().laid.width + word.back().laid.inked;
}

} // namespace

TextLayout layOutText(const std::vector<TextSpan>& spans, int px, int wrap, int align, FontMetrics& metrics) {
    TextLayout out;
    int advance = 0; // of the last line, while placing
    auto newLine = [&] {
        out.lines.emplace_back();
        advance = 0;
    };
    // A word goes on the next line when it would cross the wrap width.
    auto place = [&](std::span<const Piece> word) {
        if (wrap > 0 && !out.lines.back().pieces.empty() && advance + inkedWidth(word) > wrap) newLine();
        for (const Piece& p : word) {
            out.lines.back().pieces.push_back(p.laid);
            advance += p.laid.width;
        }
    };
    for (auto& pieces : piecesOf(spans, px, metrics)) {
        if (pieces.empty()) continue;
        newLine();
        for (size_t w = 0; w < pieces.size();) {
            size_t end = w;
            while (end < pieces.size() && !pieces[end++].endsWord) {}
            std::span<const Piece> word(pieces.data() + w, end - w);
            w = end;
            if (wrap <= 0 || inkedWidth(word) <= wrap) {
                place(word);
                continue;
            }
            // On lines of its own, as many characters a line as fit.
            if (!out.lines.back().pieces.empty()) newLine();
            size_t first = out.lines.size() - 1;
            for (const Piece& c : characters(word, metrics)) place({&c, 1});
            for (size_t l = first; l < out.lines.size(); ++l) join(out.lines[l].pieces, metrics);
        }
    }
    int y = 0;
    for (LaidLine& line : out.lines) {
        int descent = 0;
        for (LaidPiece& p : line.pieces) {
            line.ascent = std::max(line.ascent, metrics.ascent(p.face, p.px));
            descent = std::max(descent, metrics.height(p.face, p.px) - metrics.ascent(p.face, p.px));
            line.width += p.width;
        }
        line.width += line.pieces.back().inked - line.pieces.back().width;
        line.height = line.ascent + descent;
        line.y = y;
        y += line.height;
        out.width = std::max(out.width, line.width);
    }
    out.height = y;
    for (LaidLine& line : out.lines) {
        int x = (out.width - line.width) * align / 2;
        for (LaidPiece& p : line.pieces) {
            p.x = x;
            x += p.width;
        }
    }
    return out;
}

int fittedTextSize(const std::vector<TextSpan>& spans, int px, int wrap, int w, int h, FontMetrics& metrics) {
    auto fits = [&] {
        TextLayout l = layOutText(spans, px, wrap, 0, metrics);
        return std::max(l.width, 1) <= w && std::max(l.height, 1) <= h;
    };
    int smallest = std::max(1, int(px * 0.4f)), step = std::max(1, px / 25);
    while (px > smallest && !fits()) px = std::max(smallest, px - step);
    return px;
}

} // namespace cr
