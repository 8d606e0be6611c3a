/*
 * Reads and runs a button's click bindings, and shows its state on images. A binding is read from
 * JSON first and gets its target and operation later, in a fixup; a click then calls the bindings
 * and after them the listeners. Each state setter goes through showState, which resets the images
 * it changed last time before it writes tint, lift or swap to the current ones. Image::draw uses
 * those three values, so the images' own colours and sprites stay as they were.
 */
#include "platform/ui/Button.h"

#include "platform/core/Engine.h"
#include "platform/core/Object.h"

namespace cr {

void FieldCodec<ClickBinding>::read(const Json& j, ClickBinding& out, ReadContext& c, const std::string& p) {
    if (!j.is_object() || !j.contains("target") || !j.contains("op") || !j["op"].is_string())
        c.fail(p, "expected {\"target\": \"@path#Type\", \"op\": \"Operation\"} with an optional \"arg\"");
    for (auto& [key, _] : j.items())
        if (key != "target" && key != "op" && key != "arg") c.fail(p + "/" + key, "unknown click field");
    const Json& target = j["target"];
    if (!target.is_string() || target.get<std::string>().find('#') == std::string::npos)
        c.fail(p + "/target", "expected a component reference \"@path#Type\"");
    std::string opName = j["op"].get<std::string>();
    Json arg = j.contains("arg") ? j["arg"] : Json();
    // The argument can only be checked against an operation once the component, and so its type,
    // is known. The fixup holds out by reference, so the binding must stay at the same address
    // until it has run.
    c.fixups.push_back({target.get<std::string>(), p,
                        [&out, opName, arg](Object*, Component* comp) -> std::string {
                            const TypeInfo& t = comp->type();
                            // Operations may share a name: the first whose argument type accepts
                            // the JSON value wins. A missing "arg" is tried as JSON null.
                            for (auto& op : t.ops)
                                if (op.name == opName && toOpArg(arg, op.arg, out.arg)) {
                                    // Target and operation are set together, because
                                    // runClickBindings dereferences op for any live target.
                                    out.target = comp;
                                    out.op = &op;
                                    return "";
                                }
                            if (!t.findOp(opName)) return t.name + " has no operation " + opName;
                            return "the argument " + describeJson(arg) + " does not fit " + t.name + "." + opName;
                        },
                        true});
}

void FieldCodec<ClickBinding>::copy(const ClickBinding& s, ClickBinding& d, CopyContext& c) {
    // The operation belongs to the component's type, not to the instance, so its pointer is copied
    // as it is while the target is remapped.
    d.target = c.remap(s.target.get());
    d.op = s.op;
    d.arg = s.arg;
}

void runClickBindings(Engine& e, const std::vector<ClickBinding>& bindings) {
    // Bindings may reload the scene or destroy their owner; both wait for the frame's end,
    // so the list stays intact while it runs.
    for (auto& b : bindings)
        if (Component* t = b.target.get()) e.runGuarded(*t, b.op->name.c_str(), [&] { callOp(*t, *b.op, b.arg); });
}

void Button::describe(Describe<Button>& d) {
    d.field("onClick", &Button::onClick);
    d.field("interactable", &Button::interactable);
    d.field("targetGraphic", &Button::targetGraphic);
    d.field("normalColor", &Button::normalColor);
    d.field("highlightedColor", &Button::highlightedColor);
    d.field("pressedColor", &Button::pressedColor);
    d.field("disabledColor", &Button::disabledColor);
    d.field("transition", &Button::transition);
    d.field("highlightedSprite", &Button::highlightedSprite);
    d.field("pressedSprite", &Button::pressedSprite);
    d.field("disabledSprite", &Button::disabledSprite);
}
CASEROLL_COMPONENT(Button);

void Button::addListener(Component& owner, std::function<void()> fn) {
    listeners.push_back({Ref<Component>(&owner), std::move(fn)});
}

void Button::click() {
    // Tested once a click: a binding that turns interactable off does not stop the bindings and
    // listeners after it.
    if (!interactable) return;
    Engine& e = engine();
    runClickBindings(e, onClick);
    for (auto& l : listeners)
        if (Component* o = l.owner.get()) e.runGuarded(*o, "click listener", l.fn);
}

// A null arg accepts a binding with any argument. Bindings whose target is gone do not count, and
// neither do listeners.
bool Button::calls(std::string_view type, std::string_view op, const OpArg* arg) const {
    for (auto& b : onClick) {
        Component* t = b.target.get();
        if (t && t->type().name == type && b.op->name == op && (!arg || b.arg == *arg)) return true;
    }
    return false;
}

// Null when there is neither a target image nor an image on the button's own object; showState
// allows for that.
Image* Button::graphic() const {
    if (Image* g = targetGraphic.get()) return g;
    return object().getComponent<Image>();
}

void Button::setHovered(bool on) {
    isHovered = on;
    showState();
}

void Button::setPressed(bool on) {
    isPressed = on;
    showState();
}

void Button::setInteractable(bool on) {
    interactable = on;
    showState();
}

namespace {

// The images inside a button that are part of its face: all but those of buttons within it.
void collectFaces(const Object& o, const Image* known, std::vector<Image*>& out) {
    for (auto& kid : o.children()) {
        // Skips the whole subtree, not just this object, so that the inner button alone decides
        // how its images look.
        if (kid->getComponent<Button>()) continue;
        if (auto* image = kid->getComponent<Image>(); image && image != known) out.push_back(image);
        collectFaces(*kid, known, out);
    }
}

} // namespace

void Button::showState() {
    // While inactive, the setters only record their flags; onEnable shows them later.
    if (!isActiveAndEnabled()) return;
    // Must come before the images are gathered again: the target, the transition or the children
    // may have changed, and an image that dropped out would keep its old state.
    clearFaces();
    Image* g = graphic();
    if (transition == Transition::SpriteSwap) {
        if (g) {
            g->swap = stateSprite();
            tinted.emplace_back(g);
        }
        return;
    }
    std::vector<Image*> faces;
    if (g) faces.push_back(g);
    collectFaces(object(), g, faces);
    for (Image* f : faces) {
        f->tint = tint();
        // Measured on the tinted colour, the one Image::draw starts from, so a dark tint on a
        // light image counts as dark.
        f->lift = lift(f->color * f->tint);
        tinted.emplace_back(f);
    }
}

void Button::clearFaces() {
    for (auto& r : tinted)
        if (Image* f = r.get()) {
            f->tint = {};
            f->lift = 0;
            f->swap = {};
        }
    tinted.clear();
}

void Button::onDisable() { clearFaces(); }

// The luma decides the direction of a press: white (1) gets -0.3 and is drawn at 0.7, black (0)
// gets 0.32 and is drawn at 0.32. Pressed is tested before hovered, so it wins when both are set.
float Button::lift(Color c) const {
    if (!interactable) return 0;
    float luma = 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
    if (isPressed) return luma < 0.45f ? 0.32f : -0.3f;
    if (isHovered) return 0.16f;
    return 0;
}

Color Button::tint() const {
    if (!interactable) return disabledColor;
    if (isPressed) return pressedColor;
    if (isHovered) return highlightedColor;
    return normalColor;
}

Sprite Button::stateSprite() const {
    if (!interactable) return disabledSprite;
    if (isPressed) return pressedSprite;
    if (isHovered) return highlightedSprite;
    // An empty swap makes Image::draw fall back to the image's own sprite.
    return {};
}

} // namespace cr
