#pragma once
#include <SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/FontLibrary.h"
#include "platform/render/FontLocator.h"
#include "platform/render/NullPainter.h"
#include "platform/render/Painter.h"
#include "platform/render/RasterAhead.h"
#include "platform/render/TextureCache.h"
#include "platform/resources/Asset.h"
#include "platform/resources/Picture.h"

namespace cr {

struct AssetRecord;

// The painter on an SDL renderer (a window's or an offscreen target's). The reference
// canvas is scaled uniformly to fit the output and centred, with dark bars in the space left
// over. Must be destroyed before the SDL renderer it draws on.
class Renderer final : public Painter {
public:
    explicit Renderer(SDL_Renderer* target); // loads SDL_ttf, opens the font; throws std::runtime_error
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    void begin(Engine& engine) override;
    void quad(const Quad& q) override;
    void text(const TextRun& t) override;
    void pushClip(const RectF& r) override;
    void popClip() override;
    // Flushes, so an offscreen target holds the frame afterwards.
    void end() override;

    // Rasterises the vector pictures that a recorded frame of `engine` draws and that are not
    // cached at the size they are drawn at, side by side on a few threads; drawing the frame
    // next takes them instead of rasterising them one after the other. Pictures the frame
    // clips away are not drawn, but made on a helper thread while the frame is shown, so that
    // a later frame which brings them into sight finds them made.
    void prepare(Engine& engine, const std::vector<DrawItem>& items);
    // For a frame already shown: lists for the helper what the frame clips away and whose
    // files prepare left unread (it reads a few a frame), a few more files each call.
    void prepareLater(Engine& engine, const std::vector<DrawItem>& items);
    // The next frame leaves what it lacks to the frames after it: its pictures are made on
    // threads it does not wait for (and that start none after `deadline`), and its labels until
    // `deadline`, and at least one. Without one, a frame makes everything it shows.
    void drawBy(std::chrono::steady_clock::time_point deadline) { due = deadline; }
    // Whether the last frame ended left something out: drawn again, it shows more.
    bool leftOut() const { return lacking; }

    // Output pixel (y down, from the top left) to canvas point (y up, from the lower left),
    // and back, for the canvas of the last frame begun.
    Vec2 toCanvas(int px, int py) const;
    Vec2 toScreen(Vec2 canvasPoint) const;
    float scale() const; // output pixels per canvas unit

    static constexpr SDL_Color barColor{14, 14, 18, 255};
    static constexpr SDL_Color canvasColor{0, 0, 0, 255};

private:
    struct Fit {
        float scale, x, y;
    };
    // The sprite itself rather than its record's address: a picture made at run time is freed
    // with its last sprite, and a new one at the same address must not find its texture.
    struct PictureKey {
        Sprite picture;
        int w, h;
        friend bool operator==(const PictureKey&, const PictureKey&) = default;
    };
    struct PictureHash {
        size_t operator()(const PictureKey& k) const;
    };
    // Plain text in the game's font is drawn white, so that one texture serves every colour;
    // other text has its spans (sizes relative to px) drawn in their colours.
    struct TextKey {
        std::string text;
        std::vector<TextSpan> spans;
        std::string font;
        int px, wrap, align;
        bool bold;
        friend bool operator==(const TextKey&, const TextKey&) = default;
    };
    struct TextHash {
        size_t operator()(const TextKey& k) const;
    };
    struct FitKey {
        TextKey text;
        int w, h;
        friend bool operator==(const FitKey&, const FitKey&) = default;
    };
    struct FitHash {
        size_t operator()(const FitKey& k) const;
    };

    struct Face {
        TTF_Font* font = nullptr; // at 24 px, regular: which glyphs the font has
        // One font object per size and weight: changing either empties an object's glyph
        // cache, and labels of a few sizes drawn in turn would load every glyph again.
        std::map<std::pair<int, bool>, TTF_Font*> sized;
        std::string bytes;             // a font of the content, read from memory for as long as it is open
        std::shared_ptr<void> mapping; // or an installed font's file, mapped as long
        size_t mappedSize = 0;
        std::string path; // an installed font that could not be mapped: opened from the file
        long index = 0;
    };
    class Measures;
    // Pictures in sight rasterised side by side on a few threads. A frame with a deadline does
    // not wait for them: what they make is taken by a later frame once all of them are done,
    // and past the deadline they start no more of its pictures.
    struct Making {
        struct Job {
            PictureKey key;
            const PictureFile* file; // the engine keeps its picture files, unchanged once read
        };
        std::vector<Job> jobs;
        std::vector<SDL_Surface*> made;
        std::vector<char> done; // a char each: every thread writes its own
        std::atomic<size_t> next{0};
        std::optional<std::chrono::steady_clock::time_point> due;
        std::mutex m;
        std::condition_variable finished;
        size_t working = 0; // threads not done yet, under m
        std::vector<std::thread> threads;
        void work();
        bool over(); // every thread is done
        void join();
    };

    Fit fit() const;
    SDL_FRect toPixels(const RectF& r) const;
    bool shows(const Quad& q, SDL_FRect where) const;
    static SDL_FRect placed(const Quad& q, SDL_FRect where, PixelSize size);
    void setClip(const SDL_Rect& r);
    bool clippedAway() const { return clip.w <= 0 || clip.h <= 0; }
    // prepare, or with `shown` false prepareLater.
    void makeBefore(Engine& engine, const std::vector<DrawItem>& items, bool shown);
    void makeInSight(std::vector<Making::Job> jobs);
    void drawPicture(const Quad& q, SDL_FRect where, SDL_Color color);
    void drawSolid(SDL_FRect where, SDL_Color color, float radius);
    float drawCaret(const TextKey& key, int row, size_t caret, SDL_FRect where, SDL_Color color);
    // Rasterises `key` and caches it; an entry without a texture when that fails.
    const TextureCache<TextKey, TextHash>::Entry& makeTextTexture(const TextKey& key);
    // Plain text on one line: drawn by the font alone, its picture as large as its measure.
    static bool oneLine(const TextKey& key);
    SDL_Surface* renderText(const TextKey& key);
    SDL_Surface* renderSpans(const TextKey& key);
    static std::vector<TextSpan> spansOf(const TextKey& key);
    // The size of the picture `key` makes, found without rasterising it; none when the font
    // cannot measure it.
    std::optional<SDL_Point> measure(const TextKey& key);
    // The label size that fits `where`, by layouts alone: nothing is rasterised to find it.
    int fittedSize(const TextKey& key, SDL_FRect where);
    Face& face(const std::string& name);
    TTF_Font* openFile(Face& f, const FontFile& file); // at 24 px
    TTF_Font* openAt(const Face& f, int px);
    TTF_Font* fontAt(Face& f, int px, bool bold);

    SDL_Renderer* sdl;
    const FontLibrary& ttf;
    Engine* drawing = nullptr;         // the engine of the frame being drawn: its content and log
    Face base;                         // the game's font, also for what another font lacks
    std::map<std::string, Face> faces; // the fonts labels name; a null font falls back to base
    Vec2 canvas{1080, 1920};
    Fit view{};
    SDL_Rect clip{};
    std::vector<SDL_Rect> outerClips; // one for each pushClip not yet popped
    TextureCache<PictureKey, PictureHash> pictures{128u << 20};
    std::unordered_map<PictureKey, SDL_Surface*, PictureHash> prepared; // rasterised, not drawn yet
    bool rasterisedAside = false;                                       // on helper threads, since the last frame ended
    RasterAhead<PictureKey, PictureHash> ahead;                         // pictures the frame drawn last clips away
    size_t aheadBudget = 8u << 20;                                      // bytes of pixels made ahead at most
    bool filesUnread = false; // picture files of what the last frame clipped away, left unread
    std::optional<std::chrono::steady_clock::time_point> due; // of the frame being made
    bool pastDue() const { return due && std::chrono::steady_clock::now() >= *due; }
    std::unordered_set<PictureKey, PictureHash> deferred;                  // in sight, left for a later frame
    std::unique_ptr<Making> making;                                        // the last frame's, while its threads run
    std::unordered_map<PictureKey, SDL_Surface*, PictureHash> madeEarlier; // by threads a frame left
    bool textMade = false;                                                 // a label was made in this frame
    bool lacking = false;                                                  // something in sight was left out
    TextureCache<TextKey, TextHash> texts{32u << 20};
    std::unordered_map<FitKey, int, FitHash> fitted;
    std::unordered_map<TextKey, SDL_Point, TextHash> measured;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
};

} // namespace cr
