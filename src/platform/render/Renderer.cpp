#include "platform/render/Renderer.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/FontLocator.h"
#include "platform/resources/ImageLibrary.h"
#include "platform/resources/Picture.h"
#include "platform/text/TextLayout.h"
#include "platform/text/Utf8.h"

namespace cr {

namespace {

void report(Log& log, PictureFile& p, const std::string& why) {
    if (p.problem.empty()) p.problem = why;
    if (!p.reported) log.warn("picture " + p.file + " is not drawn: " + p.problem);
    p.reported = true;
}

// At the drawn size, so that vector art stays sharp; the renderer stretches what the
// rasteriser's kept aspect leaves over. Other pictures are decoded at their own size.
SDL_Surface* rasterise(const PictureFile& p, int w, int h) {
    // A picture read without SDL_image has a problem and never gets here; the reason is its own.
    std::string unused;
    const ImageLibrary* img = images(unused);
    if (!img) return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(p.bytes.data(), int(p.bytes.size()));
    if (!p.vector) return img->Load_RW(rw, 1);
    float s = std::max(float(w) / p.size.w, float(h) / p.size.h);
    SDL_Surface* out = img->LoadSizedSVG_RW(rw, int(std::ceil(p.size.w * s)), int(std::ceil(p.size.h * s)));
    SDL_RWclose(rw);
    return out;
}

// findFont's answer, or nothing with the reason in `why`.
std::optional<FontFile> installedFont(const std::string& name, std::string& why) {
    try {
        if (auto file = findFont(name)) return file;
        why = "it is neither a file of the content nor an installed font";
    } catch (const std::runtime_error& e) {
        why = e.what();
    }
    return std::nullopt;
}

SDL_Color toSdl(Color c) {
    auto u = [](float v) { return Uint8(std::lround(std::clamp(v, 0.f, 1.f) * 255)); };
    return {u(c.r), u(c.g), u(c.b), u(c.a)};
}

SDL_Rect toRect(const SDL_FRect& r) { return {int(r.x), int(r.y), int(r.w), int(r.h)}; }

size_t mix(size_t seed, size_t v) { return seed ^ (v + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2)); }

} // namespace

size_t Renderer::PictureHash::operator()(const PictureKey& k) const {
    return mix(mix(std::hash<const void*>{}(k.picture.record()), size_t(k.w)), size_t(k.h));
}

size_t Renderer::TextHash::operator()(const TextKey& k) const {
    size_t h = mix(std::hash<std::string>{}(k.text), std::hash<std::string>{}(k.font));
    for (const TextSpan& span : k.spans) h = mix(h, std::hash<std::string>{}(span.text));
    for (int v : {k.px, k.wrap, k.align, int(k.bold)}) h = mix(h, size_t(v));
    return h;
}

size_t Renderer::FitHash::operator()(const FitKey& k) const {
    return mix(mix(TextHash{}(k.text), size_t(k.w)), size_t(k.h));
}

Renderer::Renderer(SDL_Renderer* target) : sdl(target), ttf(fonts()) {
    FontFile file = locateFont();
    if (ttf.Init() != 0) throw std::runtime_error(std::string("cannot start SDL_ttf: ") + SDL_GetError());
    base.font = openFile(base, file);
    if (!base.font) {
        std::string why = SDL_GetError();
        ttf.Quit();
        throw std::runtime_error("cannot open the font " + file.path + ": " + why +
                                 " (set CASEROLL_FONT to another font file)");
    }
}

Renderer::~Renderer() {
    if (making) {
        making->join();
        for (size_t i = 0; i < making->jobs.size(); ++i)
            if (making->done[i]) SDL_FreeSurface(making->made[i]);
    }
    for (auto& [_, surface] : madeEarlier) SDL_FreeSurface(surface);
    for (auto& [_, surface] : prepared) SDL_FreeSurface(surface);
    auto close = [&](Face& f) {
        for (auto& [_, font] : f.sized) ttf.CloseFont(font);
        if (f.font) ttf.CloseFont(f.font);
    };
    for (auto& [name, f] : faces) close(f);
    close(base);
    ttf.Quit();
}

Renderer::Fit Renderer::fit() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdl, &w, &h);
    float s = std::min(w / canvas.x, h / canvas.y);
    return {s, std::round((w - canvas.x * s) / 2), std::round((h - canvas.y * s) / 2)};
}

float Renderer::scale() const { return fit().scale; }

Vec2 Renderer::toCanvas(int px, int py) const {
    Fit f = fit();
    return {(px - f.x) / f.scale, canvas.y - (py - f.y) / f.scale};
}

Vec2 Renderer::toScreen(Vec2 p) const {
    Fit f = fit();
    return {f.x + p.x * f.scale, f.y + (canvas.y - p.y) * f.scale};
}

// Edges snap to whole pixels: pictures rasterised at that size map one to one, and
// neighbouring rectangles meet without seams.
SDL_FRect Renderer::toPixels(const RectF& r) const {
    float x0 = std::round(view.x + r.x * view.scale), x1 = std::round(view.x + r.xMax() * view.scale);
    float y0 = std::round(view.y + (canvas.y - r.yMax()) * view.scale);
    float y1 = std::round(view.y + (canvas.y - r.y) * view.scale);
    return {x0, y0, x1 - x0, y1 - y0};
}

void Renderer::setClip(const SDL_Rect& r) {
    clip = r;
    // SDL reads an empty rectangle as no clip at all; nothing is drawn then instead.
    if (!clippedAway()) SDL_RenderSetClipRect(sdl, &clip);
}

void Renderer::begin(Engine& engine) {
    drawing = &engine;
    canvas = engine.canvasSize();
    view = fit();
    // What one frame shows fits a few screens of pixels; beyond that the cache would only
    // keep pictures of screens the player has left.
    int pw = 0, ph = 0;
    SDL_GetRendererOutputSize(sdl, &pw, &ph);
    const size_t screen = size_t(std::max(pw, 1)) * size_t(std::max(ph, 1)) * 4;
    const size_t pictureBudget = std::clamp(screen * 6, size_t{16} << 20, size_t{128} << 20);
    pictures.setBudget(pictureBudget);
    aheadBudget = pictureBudget / 2;
    texts.setBudget(std::clamp(screen * 2, size_t{4} << 20, size_t{32} << 20));
    outerClips.clear();
    textMade = lacking = false;

    SDL_RenderSetClipRect(sdl, nullptr);
    SDL_SetRenderDrawColor(sdl, barColor.r, barColor.g, barColor.b, barColor.a);
    SDL_RenderClear(sdl);
    SDL_FRect area = toPixels({0, 0, canvas.x, canvas.y});
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdl, canvasColor.r, canvasColor.g, canvasColor.b, canvasColor.a);
    SDL_RenderFillRectF(sdl, &area);
    setClip(toRect(area));
}

void Renderer::end() {
    SDL_RenderSetClipRect(sdl, nullptr);
    SDL_RenderFlush(sdl);
    for (auto& [_, surface] : prepared) SDL_FreeSurface(surface);
    prepared.clear();
    deferred.clear();
    // Made for a frame that has passed, and not wanted by this one.
    for (auto& [_, surface] : madeEarlier) SDL_FreeSurface(surface);
    madeEarlier.clear();
    due.reset();
    // The helpers' allocator arenas keep what the rasteriser freed, pages the process would
    // otherwise hold for good: handed back once the frames of the action are drawn.
    if (std::exchange(rasterisedAside, false)) ahead.trimLater();
}

void Renderer::prepare(Engine& engine, const std::vector<DrawItem>& items) { makeBefore(engine, items, true); }

void Renderer::prepareLater(Engine& engine, const std::vector<DrawItem>& items) {
    if (filesUnread) makeBefore(engine, items, false);
}

void Renderer::Making::work() {
    for (size_t i; (i = next++) < jobs.size();) {
        if (i > 0 && due && std::chrono::steady_clock::now() >= *due) break;
        made[i] = rasterise(*jobs[i].file, jobs[i].key.w, jobs[i].key.h);
        done[i] = true;
    }
    std::lock_guard lock(m);
    if (--working == 0) finished.notify_all();
}

bool Renderer::Making::over() {
    std::lock_guard lock(m);
    return working == 0;
}

void Renderer::Making::join() {
    for (std::thread& t : threads) t.join();
    threads.clear();
}

void Renderer::makeBefore(Engine& engine, const std::vector<DrawItem>& items, bool shown) {
    drawing = &engine;
    canvas = engine.canvasSize();
    view = fit();
    // What the threads an earlier frame left have made, once they are all done (a frame
    // without a deadline waits for them); until then their pictures wait for a later frame.
    std::unordered_set<PictureKey, PictureHash> busy;
    if (making && shown && (!due || making->over())) {
        making->join();
        for (size_t i = 0; i < making->jobs.size(); ++i)
            if (making->done[i]) madeEarlier.emplace(making->jobs[i].key, making->made[i]);
        making.reset();
    }
    if (making)
        for (const Making::Job& job : making->jobs) busy.insert(job.key);
    std::vector<Making::Job> jobs;
    // What the frame clips away, a scroll or a change of order may bring into sight next: made
    // ahead on the helper, in the frame's order, within a share of the cache's budget.
    std::vector<PictureKey> later;
    std::unordered_map<PictureKey, const PictureFile*, PictureHash> laterFiles;
    size_t laterBytes = 0;
    int filesAhead = 16;
    bool unread = false;
    SDL_Rect area = toRect(toPixels({0, 0, canvas.x, canvas.y}));
    std::vector<SDL_Rect> clips{area};
    for (const DrawItem& item : items) {
        if (const auto* c = std::get_if<ClipPush>(&item)) {
            SDL_Rect own = toRect(toPixels(c->rect)), inner{};
            if (!SDL_IntersectRect(&clips.back(), &own, &inner)) inner = {};
            clips.push_back(inner);
        } else if (std::holds_alternative<ClipPop>(item)) {
            if (clips.size() > 1) clips.pop_back();
        } else if (const auto* q = std::get_if<Quad>(&item)) {
            clip = clips.back();
            SDL_FRect where = toPixels(q->rect);
            if (!q->picture || q->picture.record()->pixels) continue;
            const bool now = shows(*q, where);
            if (now ? !shown : toSdl(q->color).a == 0 || !(q->fill > 0)) continue;
            // Files read for what is out of sight are a few a frame: each is a read from the disk.
            // A frame with a deadline that has pictures in sight to make leaves them to the frames
            // after it.
            if (!now && !pictureFileRead(engine, q->picture) &&
                ((shown && due && !(jobs.empty() && deferred.empty())) || filesAhead-- <= 0)) {
                unread = true;
                continue;
            }
            PictureFile& pic = pictureFile(engine, q->picture);
            if (!pic.vector || !pic.problem.empty()) continue;
            where = placed(*q, where, pic.size);
            PictureKey key{q->picture, int(where.w), int(where.h)};
            if (where.w < 1 || where.h < 1 || pictures.find(key) || prepared.contains(key) || deferred.contains(key))
                continue;
            if (!now) {
                const size_t bytes = size_t(key.w) * size_t(key.h) * 4;
                if (laterBytes + bytes > aheadBudget || !laterFiles.emplace(key, &pic).second) continue;
                laterBytes += bytes;
                later.push_back(key);
            } else if (auto early = madeEarlier.find(key); early != madeEarlier.end()) {
                prepared.emplace(key, early->second);
                madeEarlier.erase(early);
            } else if (SDL_Surface* made = ahead.take(key)) {
                prepared.emplace(key, made);
            } else if (making || busy.contains(key)) {
                deferred.insert(key); // one set of threads at a time
            } else {
                prepared.emplace(key, nullptr);
                jobs.push_back({key, &pic});
            }
        }
    }
    if (!jobs.empty()) makeInSight(std::move(jobs));
    filesUnread = unread;
    // Once the frame's own are made, which the helper would otherwise take cores from.
    ahead.wantOnly(later, [&](const PictureKey& key) {
        // The engine keeps its picture files, unchanged once read, for longer than its renderer.
        return [file = laterFiles.at(key), w = key.w, h = key.h] { return rasterise(*file, w, h); };
    });
}

void Renderer::makeInSight(std::vector<Making::Job> jobs) {
    making = std::make_unique<Making>();
    Making& b = *making;
    b.jobs = std::move(jobs);
    b.made.resize(b.jobs.size());
    b.done.resize(b.jobs.size());
    b.due = due;
    const size_t threads = std::min<size_t>(b.jobs.size(), std::max(1u, std::thread::hardware_concurrency()));
    // With a deadline the frame does not wait for them: a frame after it takes what they made.
    const size_t helpers = due ? threads : threads - 1;
    b.working = helpers + 1; // and the frame's own share
    size_t started = 0;
    try {
        for (; started < helpers; ++started) b.threads.emplace_back([&b] { b.work(); });
    } catch (const std::system_error&) {
        // Without threads the frame makes them itself.
    }
    rasterisedAside = rasterisedAside || started > 0;
    if (!due || started == 0) {
        {
            std::lock_guard lock(b.m);
            b.working -= helpers - started;
        }
        b.work();
    } else {
        std::lock_guard lock(b.m);
        b.working -= helpers - started + 1;
    }
    std::unique_lock lock(b.m);
    if (!due) b.finished.wait(lock, [&] { return b.working == 0; });
    const bool over = b.working == 0;
    lock.unlock();
    for (size_t i = 0; i < b.jobs.size(); ++i) {
        const PictureKey& key = b.jobs[i].key;
        if (over && b.done[i]) {
            prepared[key] = b.made[i];
        } else {
            prepared.erase(key);
            deferred.insert(key);
        }
    }
    if (!over) return; // taken by a later frame once its threads are done
    b.join();
    making.reset();
}

void Renderer::pushClip(const RectF& r) {
    outerClips.push_back(clip);
    SDL_Rect own = toRect(toPixels(r)), inner{};
    if (!SDL_IntersectRect(&clip, &own, &inner)) inner = {};
    setClip(inner);
}

void Renderer::popClip() {
    if (outerClips.empty()) return;
    setClip(outerClips.back());
    outerClips.pop_back();
}

void Renderer::quad(const Quad& q) {
    SDL_FRect where = toPixels(q.rect);
    SDL_Color color = toSdl(q.color);
    float fill = std::clamp(q.fill, 0.f, 1.f);
    if (!shows(q, where)) return;

    if (q.picture) {
        drawPicture(q, where, color);
        return;
    }
    float radius = q.cornerRadius * view.scale;
    if (fill >= 1) {
        drawSolid(where, color, radius);
        return;
    }
    // Cut by clipping, so that a rounded shape keeps its corners on the side it is cut.
    SDL_Rect outer = clip, shown = toRect({where.x, where.y, std::round(where.w * fill), where.h}), cut;
    if (!SDL_IntersectRect(&outer, &shown, &cut)) return;
    setClip(cut);
    drawSolid(where, color, radius);
    setClip(outer);
}

bool Renderer::shows(const Quad& q, SDL_FRect where) const {
    SDL_FRect visible{float(clip.x), float(clip.y), float(clip.w), float(clip.h)};
    float fill = std::clamp(q.fill, 0.f, 1.f);
    return toSdl(q.color).a != 0 && !(fill <= 0) && !clippedAway() && SDL_HasIntersectionF(&where, &visible);
}

SDL_FRect Renderer::placed(const Quad& q, SDL_FRect where, PixelSize size) {
    if (!q.preserveAspect) return where;
    float s = std::min(where.w / size.w, where.h / size.h);
    float w = std::round(size.w * s), h = std::round(size.h * s);
    return {std::round(where.x + (where.w - w) / 2), std::round(where.y + (where.h - h) / 2), w, h};
}

void Renderer::drawPicture(const Quad& q, SDL_FRect where, SDL_Color color) {
    // A picture made at run time is already decoded and lives with its sprites; it stays out
    // of the engine's picture cache, where its record's address could later name another.
    SDL_Surface* made = q.picture.record()->pixels.get();
    PictureFile* pic = made ? nullptr : &pictureFile(*drawing, q.picture);
    if (pic && !pic->problem.empty()) {
        report(drawing->log(), *pic, pic->problem);
        return;
    }
    where = placed(q, where, pic ? pic->size : PixelSize{made->w, made->h});
    if (where.w < 1 || where.h < 1) return;

    bool vector = pic && pic->vector;
    PictureKey key{q.picture, vector ? int(where.w) : 0, vector ? int(where.h) : 0};
    const auto* entry = pictures.find(key);
    if (!entry) {
        if (deferred.contains(key)) {
            lacking = true;
            return;
        }
        auto ready = prepared.find(key);
        SDL_Surface* s = ready != prepared.end() ? ready->second : pic ? rasterise(*pic, key.w, key.h) : made;
        if (ready != prepared.end()) prepared.erase(ready);
        SDL_Texture* t = s ? SDL_CreateTextureFromSurface(sdl, s) : nullptr;
        int w = s ? s->w : 0, h = s ? s->h : 0;
        if (pic) SDL_FreeSurface(s);
        if (!t) {
            if (pic) report(drawing->log(), *pic, std::string("cannot decode it: ") + SDL_GetError());
            else
                drawing->log().warn("picture " + q.picture.path() + " is not drawn: " + SDL_GetError());
            return;
        }
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        entry = &pictures.insert(key, t, w, h);
    }
    float fill = std::clamp(q.fill, 0.f, 1.f);
    SDL_Rect src{0, 0, int(std::round(entry->w * fill)), entry->h};
    where.w = std::round(where.w * fill);
    if (src.w <= 0 || where.w <= 0) return;
    SDL_SetTextureColorMod(entry->texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(entry->texture, color.a);
    SDL_RenderCopyF(sdl, entry->texture, &src, &where);
}

void Renderer::drawSolid(SDL_FRect r, SDL_Color color, float radius) {
    // Whole pixels, so that the straight parts and the corners meet without gaps or overlaps.
    radius = std::round(std::min({radius, r.w / 2, r.h / 2}));
    // Blending costs a lot in software and changes nothing for an opaque colour.
    SDL_SetRenderDrawBlendMode(sdl, color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(sdl, color.r, color.g, color.b, color.a);
    if (radius < 1) {
        SDL_RenderFillRectF(sdl, &r);
        return;
    }
    // The straight parts as rectangles, which fill much faster than triangles in software.
    // Empty ones are left out where the arcs meet: SDL would draw them a pixel wide.
    SDL_FRect body[3];
    int parts = 0;
    for (SDL_FRect part :
         {SDL_FRect{r.x + radius, r.y, r.w - 2 * radius, r.h}, SDL_FRect{r.x, r.y + radius, radius, r.h - 2 * radius},
          SDL_FRect{r.x + r.w - radius, r.y + radius, radius, r.h - 2 * radius}})
        if (part.w > 0 && part.h > 0) body[parts++] = part;
    SDL_RenderFillRectsF(sdl, body, parts);

    // Each corner a fan over a quarter arc (finer for bigger radii), with a one-pixel ramp to
    // transparent across the arc in place of antialiasing.
    int steps = std::clamp(int(radius / 2), 3, 32);
    SDL_Color clear{color.r, color.g, color.b, 0};
    vertices.clear();
    indices.clear();
    const SDL_FPoint centres[4] = {{r.x + r.w - radius, r.y + radius},
                                   {r.x + r.w - radius, r.y + r.h - radius},
                                   {r.x + radius, r.y + r.h - radius},
                                   {r.x + radius, r.y + radius}};
    for (int corner = 0; corner < 4; ++corner) {
        SDL_FPoint c = centres[corner];
        int centre = int(vertices.size());
        vertices.push_back({c, color, {}});
        for (int i = 0; i <= steps; ++i) {
            double a = std::numbers::pi / 2 * (corner - 1 + double(i) / steps);
            float dx = float(std::cos(a)), dy = float(std::sin(a));
            vertices.push_back({{c.x + (radius - 0.5f) * dx, c.y + (radius - 0.5f) * dy}, color, {}});
            vertices.push_back({{c.x + (radius + 0.5f) * dx, c.y + (radius + 0.5f) * dy}, clear, {}});
            if (i == 0) continue;
            int in = centre + 1 + 2 * i, out = in + 1, lastIn = in - 2, lastOut = in - 1;
            indices.insert(indices.end(), {centre, lastIn, in, lastIn, lastOut, out, lastIn, out, in});
        }
    }
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(sdl, nullptr, vertices.data(), int(vertices.size()), indices.data(), int(indices.size()));
}

TTF_Font* Renderer::openAt(const Face& f, int px) {
    if (!f.bytes.empty()) return ttf.OpenFontRW(SDL_RWFromConstMem(f.bytes.data(), int(f.bytes.size())), 1, px);
    if (f.mapping) return ttf.OpenFontIndexRW(SDL_RWFromConstMem(f.mapping.get(), int(f.mappedSize)), 1, px, f.index);
    return ttf.OpenFontIndex(f.path.c_str(), px, f.index);
}

TTF_Font* Renderer::fontAt(Face& f, int px, bool bold) {
    const std::pair key{px, bold};
    if (auto it = f.sized.find(key); it != f.sized.end()) return it->second;
    // A best-fit search tries many sizes once; what it leaves is dropped in one go.
    if (f.sized.size() >= 24) {
        for (auto& [_, font] : f.sized) ttf.CloseFont(font);
        f.sized.clear();
    }
    TTF_Font* font = openAt(f, px);
    if (!font) return f.font; // it opened at 24 px from the same bytes: hardly ever
    if (bold) ttf.SetFontStyle(font, TTF_STYLE_BOLD);
    return f.sized[key] = font;
}

Renderer::Face& Renderer::face(const std::string& name) {
    if (name.empty()) return base;
    auto [it, added] = faces.try_emplace(name);
    Face& f = it->second;
    if (added) {
        std::string why;
        Resources& content = drawing->resources();
        if (content.exists(name)) {
            f.bytes = content.readText(name);
            f.font = openAt(f, 24);
            if (!f.font) why = SDL_GetError();
        } else if (auto file = installedFont(name, why)) {
            f.font = openFile(f, *file);
            if (!f.font) why = SDL_GetError();
        }
        if (!f.font) drawing->log().warn("font " + name + " is not used, the game's font draws instead: " + why);
    }
    return f.font ? f : base;
}

// Mapped: FreeType loads each glyph again after every size change, and from a file that is a
// seek and a read a glyph, which the size search of a long text does thousands of times. Only
// the pages of the glyphs drawn become resident.
TTF_Font* Renderer::openFile(Face& f, const FontFile& file) {
    int fd = ::open(file.path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    void* at = fd >= 0 && ::fstat(fd, &st) == 0 && st.st_size > 0 && st.st_size <= INT_MAX
                   ? ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0)
                   : MAP_FAILED;
    if (fd >= 0) ::close(fd);
    f.path = file.path;
    f.index = file.index;
    if (at != MAP_FAILED) {
        const size_t size = size_t(st.st_size);
        f.mapping = std::shared_ptr<void>(at, [size](void* p) { ::munmap(p, size); });
        f.mappedSize = size;
    }
    return openAt(f, 24); // from the file when it could not be mapped, which says why it cannot be read
}

bool Renderer::oneLine(const TextKey& key) {
    return key.spans.empty() && key.wrap == 0 && key.text.find('\n') == std::string::npos;
}

SDL_Surface* Renderer::renderText(const TextKey& key) {
    if (!key.spans.empty()) return renderSpans(key);
    const SDL_Color white{255, 255, 255, 255};
    if (oneLine(key)) return ttf.RenderUTF8_Blended(fontAt(base, key.px, key.bold), key.text.c_str(), white);
    TextKey lines = key;
    lines.spans = spansOf(key);
    lines.text.clear();
    return renderSpans(lines);
}

// Plain text is laid out as one white span of the label's size, tinted when drawn.
std::vector<TextSpan> Renderer::spansOf(const TextKey& key) {
    if (!key.spans.empty()) return key.spans;
    return {TextSpan{key.text, 1, Color{1, 1, 1, 1}}};
}

// The label's font and the game's, as SDL_ttf measures them.
class Renderer::Measures final : public FontMetrics {
public:
    Measures(Renderer& r, Face& label, bool bold) : r(r), label(label), bold(bold) {}
    bool hasLabelFont() const override { return &label != &r.base; }
    bool provides(FontFace f, char32_t cp) override { return r.ttf.GlyphIsProvided32(face(f).font, cp); }
    int width(FontFace f, int px, std::string_view utf8) override {
        std::string text(utf8);
        int w = 0;
        return r.ttf.SizeUTF8(sized(f, px), text.c_str(), &w, nullptr) == 0 ? w : 0;
    }
    int ascent(FontFace f, int px) override { return r.ttf.FontAscent(sized(f, px)); }
    int height(FontFace f, int px) override { return r.ttf.FontHeight(sized(f, px)); }
    Face& face(FontFace f) { return f == FontFace::Label ? label : r.base; }
    TTF_Font* sized(FontFace f, int px) { return r.fontAt(face(f), px, bold); }

private:
    Renderer& r;
    Face& label;
    bool bold;
};

namespace {

// Source over destination, straight alpha, both ARGB8888; `at` may stick out of `to`.
void blendOnto(SDL_Surface* from, SDL_Surface* to, int atX, int atY) {
    for (int y = std::max(0, -atY); y < from->h && atY + y < to->h; ++y) {
        const auto* src = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(from->pixels) + y * from->pitch);
        auto* dst = reinterpret_cast<Uint32*>(static_cast<Uint8*>(to->pixels) + (atY + y) * to->pitch);
        for (int x = std::max(0, -atX); x < from->w && atX + x < to->w; ++x) {
            Uint32 s = src[x], d = dst[atX + x];
            float sa = float(s >> 24) / 255, da = float(d >> 24) / 255, out = sa + da * (1 - sa);
            if (out <= 0) continue;
            Uint32 pixel = Uint32(std::lround(out * 255)) << 24;
            for (int shift : {16, 8, 0}) {
                float sc = float((s >> shift) & 255), dc = float((d >> shift) & 255);
                pixel |= Uint32(std::lround((sc * sa + dc * da * (1 - sa)) / out)) << shift;
            }
            dst[atX + x] = pixel;
        }
    }
}

} // namespace

SDL_Surface* Renderer::renderSpans(const TextKey& key) {
    Measures metrics(*this, face(key.font), key.bold);
    TextLayout layout = layOutText(key.spans, key.px, key.wrap, key.align, metrics);
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, std::max(layout.width, 1), std::max(layout.height, 1), 32,
                                                      SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    SDL_FillRect(out, nullptr, 0);
    for (const LaidLine& line : layout.lines)
        for (const LaidPiece& p : line.pieces) {
            if (p.inked <= 0) continue;
            TTF_Font* font = metrics.sized(p.face, p.px);
            if (SDL_Surface* drawn = ttf.RenderUTF8_Blended(font, p.text.c_str(), toSdl(p.color))) {
                SDL_Surface* argb = SDL_ConvertSurfaceFormat(drawn, SDL_PIXELFORMAT_ARGB8888, 0);
                SDL_FreeSurface(drawn);
                if (argb) blendOnto(argb, out, p.x, line.y + line.ascent - ttf.FontAscent(font));
                SDL_FreeSurface(argb);
            }
        }
    return out;
}

const TextureCache<Renderer::TextKey, Renderer::TextHash>::Entry& Renderer::makeTextTexture(const TextKey& key) {
    SDL_Surface* s = renderText(key);
    SDL_Texture* t = s ? SDL_CreateTextureFromSurface(sdl, s) : nullptr;
    int w = s ? s->w : 0, h = s ? s->h : 0;
    if (s) SDL_FreeSurface(s);
    if (t) {
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    } else {
        // Kept as an empty entry, so the failure is reported once.
        std::string shown = key.text;
        for (const TextSpan& span : key.spans) shown += span.text;
        drawing->log().warn("text \"" + cutText(shown, loggedTextLength) + "\" is not drawn: " + SDL_GetError());
    }
    return texts.insert(key, t, w, h);
}

std::optional<SDL_Point> Renderer::measure(const TextKey& key) {
    if (auto it = measured.find(key); it != measured.end()) return it->second;
    SDL_Point size{};
    if (oneLine(key)) {
        if (ttf.SizeUTF8(fontAt(base, key.px, key.bold), key.text.c_str(), &size.x, &size.y) != 0) return std::nullopt;
    } else {
        Measures metrics(*this, face(key.font), key.bold);
        TextLayout layout = layOutText(spansOf(key), key.px, key.wrap, key.align, metrics);
        size = {std::max(layout.width, 1), std::max(layout.height, 1)};
    }
    if (measured.size() > 4096) measured.clear();
    return measured[key] = size;
}

int Renderer::fittedSize(const TextKey& key, SDL_FRect where) {
    FitKey fk{key, int(where.w), int(where.h)};
    if (auto it = fitted.find(fk); it != fitted.end()) return it->second;
    Measures metrics(*this, face(key.font), key.bold);
    int px = fittedTextSize(spansOf(key), key.px, key.wrap, int(where.w), int(where.h), metrics);
    if (fitted.size() > 4096) fitted.clear();
    return fitted[fk] = px;
}

void Renderer::text(const TextRun& t) {
    SDL_Color color = toSdl(t.color);
    if ((t.spans.empty() && t.caret < 0) || color.a == 0 || clippedAway()) return;
    SDL_FRect where = toPixels(t.rect);
    int column = int(t.alignment) % 3, row = int(t.alignment) / 3;
    TextKey key{{},     {},    {}, std::max(1, int(std::lround(t.size * view.scale))), t.wrap ? int(where.w) : 0,
                column, t.bold};
    if (t.wrap && key.wrap < 1) return;
    // A caret is placed in plain text only: the text being edited shows as written.
    SDL_Color ink{255, 255, 255, 255};
    if (t.caret >= 0 || (t.font.empty() && t.spans.size() == 1 && t.spans[0].size == t.size)) {
        for (const TextSpan& span : t.spans) key.text += span.text;
        if (!t.spans.empty()) ink = toSdl(t.spans[0].color);
    } else {
        key.font = t.font;
        key.spans = t.spans;
        for (TextSpan& span : key.spans) span.size = t.size > 0 ? span.size / t.size : 1;
    }
    // Past the deadline, a label that has to be laid out or made waits for a later frame; the
    // first such of the frame does not, so that every frame adds one.
    auto waits = [&] {
        if (textMade && pastDue()) return lacking = true;
        textMade = true;
        return false;
    };
    if (t.bestFit) {
        if (!fitted.contains(FitKey{key, int(where.w), int(where.h)}) && waits()) return;
        key.px = fittedSize(key, where);
    }
    float shift = t.caret >= 0 ? drawCaret(key, row, size_t(t.caret), where, color) : 0;
    if (t.spans.empty() || ink.a == 0) return;
    auto placed = [&](int w, int h) {
        return SDL_Rect{int(std::round(where.x + (where.w - w) * column / 2.f - shift)),
                        int(std::round(where.y + (where.h - h) * row / 2.f)), w, h};
    };
    const auto* e = texts.find(key);
    if (!e) {
        // Text is measured without drawing it (its picture is as large as its measure):
        // wholly outside the clip, as a scrolled list's labels out of sight are, it is neither
        // rasterised nor drawn.
        if (t.caret < 0) {
            if (!measured.contains(key) && waits()) return;
            if (auto size = measure(key)) {
                SDL_Rect measuredAt = placed(size->x, size->y);
                if (!SDL_HasIntersection(&measuredAt, &clip)) return;
            }
        }
        if (waits()) return;
        e = &makeTextTexture(key);
    }
    if (!e->texture) return; // it could not be made; said once, when it was tried
    SDL_Rect dst = placed(e->w, e->h);
    if (!SDL_HasIntersection(&dst, &clip)) return;
    SDL_SetTextureColorMod(e->texture, ink.r, ink.g, ink.b);
    SDL_SetTextureAlphaMod(e->texture, ink.a);
    SDL_RenderCopy(sdl, e->texture, nullptr, &dst);
}

// A bar one line high after the first `caret` bytes of a one-line text, placed as the text is.
// Past the right edge, text and caret shift left until the caret shows: returns by how much.
float Renderer::drawCaret(const TextKey& key, int row, size_t caret, SDL_FRect where, SDL_Color color) {
    TTF_Font* font = fontAt(base, key.px, key.bold);
    int whole = 0, before = 0, h = ttf.FontHeight(font);
    std::string head = key.text.substr(0, std::min(caret, key.text.size()));
    ttf.SizeUTF8(font, key.text.c_str(), &whole, nullptr);
    ttf.SizeUTF8(font, head.c_str(), &before, nullptr);
    float x = std::round(where.x + (where.w - whole) * key.align / 2.f + before);
    float w = std::max(1.f, std::round(key.px / 14.f));
    float shift = std::max(0.f, x + w - (where.x + where.w));
    drawSolid({x - shift, std::round(where.y + (where.h - h) * row / 2.f), w, float(h)}, color, 0);
    return shift;
}

} // namespace cr
