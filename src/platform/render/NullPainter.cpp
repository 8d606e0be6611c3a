/*
 * Starts a recorded frame and plays it back, turning the stored items into painter calls in their
 * recorded order.
 */
#include "platform/render/NullPainter.h"

#include "platform/core/Engine.h"

namespace cr {

void NullPainter::begin(Engine& e) {
    engine = &e;
    canvas = e.canvasSize();
    drawn = 0;
}

void NullPainter::replay(Painter& to) const {
    struct Send {
        Painter& to;
        void operator()(const Quad& q) const { to.quad(q); }
        void operator()(const TextRun& t) const { to.text(t); }
        void operator()(const ClipPush& c) const { to.pushClip(c.rect); }
        void operator()(const ClipPop&) const { to.popClip(); }
    };
    // Without an engine no frame was begun, so the other painter is left untouched.
    if (!engine) return;
    to.begin(*engine);
    for (const DrawItem& item : items) std::visit(Send{to}, item);
    to.end();
}

} // namespace cr
