#pragma once
#include <variant>
#include <vector>

#include "platform/render/Painter.h"

namespace cr {

struct ClipPush {
    RectF rect;
    friend bool operator==(const ClipPush&, const ClipPush&) = default;
};
struct ClipPop {
    friend bool operator==(const ClipPop&, const ClipPop&) = default;
};
using DrawItem = std::variant<Quad, TextRun, ClipPush, ClipPop>;

// Draws nothing and keeps the frame's items: tests read what components drew, with no
// display and no font, and the window compares a frame with the one it last showed.
class NullPainter final : public Painter {
public:
    void begin(Engine& engine) override;
    void quad(const Quad& q) override { items.emplace_back(q); }
    void text(const TextRun& t) override { items.emplace_back(t); }
    void pushClip(const RectF& r) override { items.emplace_back(ClipPush{r}); }
    void popClip() override { items.emplace_back(ClipPop{}); }
    void end() override {}

    // Sends the recorded frame to another painter, as it was drawn.
    void replay(Painter& to) const;
    bool sameFrame(const NullPainter& other) const {
        return engine == other.engine && canvas == other.canvas && items == other.items;
    }

    Engine* engine = nullptr; // whose frame it is
    Vec2 canvas;
    std::vector<DrawItem> items;
};

} // namespace cr
