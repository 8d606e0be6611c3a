#pragma once
#include <algorithm>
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
    void quad(const Quad& q) override { add(q); }
    void text(const TextRun& t) override { add(t); }
    void pushClip(const RectF& r) override { add(ClipPush{r}); }
    void popClip() override { add(ClipPop{}); }
    void end() override { items.resize(std::min(drawn, items.size())); }

    // Sends the recorded frame to another painter, as it was drawn.
    void replay(Painter& to) const;
    bool sameFrame(const NullPainter& other) const {
        return engine == other.engine && canvas == other.canvas && items == other.items;
    }

    Engine* engine = nullptr; // whose frame it is
    Vec2 canvas;
    std::vector<DrawItem> items;

private:
    // A frame is drawn over the items of an earlier one, so that their texts keep their storage
    // from frame to frame; end() drops what is left of it.
    template <class T>
    void add(const T& item) {
        if (drawn < items.size()) items[drawn++] = item;
        else
            drawn = (items.emplace_back(item), items.size());
    }
    size_t drawn = 0;
};

} // namespace cr
