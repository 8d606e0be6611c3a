#pragma once
#include <array>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/ui/Graphics.h"

namespace cr {

// One call a button makes when clicked: an operation of a component, with an optional plain
// argument. Scene form: { "target": "@Canvas#Navigation", "op": "StorePanel", "arg": 2 }.
struct ClickBinding {
    Ref<Component> target;
    const OpInfo* op = nullptr;
    OpArg arg;
};

template <>
struct CopyRemaps<ClickBinding> {
    static bool value() { return true; }
};

template <>
struct FieldCodec<ClickBinding> {
    static void read(const Json& j, ClickBinding& out, ReadContext& c, const std::string& p);
    static void copy(const ClickBinding& s, ClickBinding& d, CopyContext& c);
};

// Runs each binding whose target is still there, in order.
void runClickBindings(Engine& e, const std::vector<ClickBinding>& bindings);

// How a button shows its state: by tinting its images with the state's colour, or by showing
// the state's picture on its target image in place of the image's own (the own one where a
// state has none).
enum class Transition { ColorTint, SpriteSwap };
constexpr std::array<std::string_view, 2> transitionNames{"ColorTint", "SpriteSwap"};
inline std::span<const std::string_view> enumNames(Transition) { return transitionNames; }

// Clickable: a press and release over it, without a drag in between, runs its bindings in
// order, then the listeners added by code. Shows its state by its transition, when the button
// is enabled and whenever the state changes through the setters. A colour tint tints its
// target image and the images inside it; on top of the tint, hovering lightens them and
// pressing moves each further from its own lightness (lighter when dark, darker when light),
// so that every colour shows both states. A sprite swap changes the target image's picture
// only, untinted.
class Button : public Component {
public:
    static constexpr const char* typeName = "Button";
    static void describe(Describe<Button>& d);

    std::vector<ClickBinding> onClick;
    bool interactable = true;
    Ref<Image> targetGraphic; // the image on the same object when not set
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{1, 1, 1, 1};
    Color pressedColor{1, 1, 1, 1};
    Color disabledColor{0.6f, 0.6f, 0.6f, 0.6f};
    Transition transition = Transition::ColorTint;
    Sprite highlightedSprite;
    Sprite pressedSprite;
    Sprite disabledSprite;

    // A listener belongs to `owner` and is dropped once the owner is gone.
    void addListener(Component& owner, std::function<void()> fn);
    void click();
    bool calls(std::string_view typeName, std::string_view op, const OpArg* arg) const;

    // Set by the pointer system.
    void setHovered(bool on);
    void setPressed(bool on);
    void setInteractable(bool on);
    bool hovered() const { return isHovered; }
    bool pressed() const { return isPressed; }
    Color tint() const;
    // How far the state moves an image shown in `c` toward white (above 0) or black.
    float lift(Color c) const;
    Sprite stateSprite() const; // empty for the image's own picture
    Image* graphic() const;

    void onEnable() override { showState(); }
    void onDisable() override;

private:
    void showState();
    void clearFaces();
    bool isHovered = false;
    bool isPressed = false;
    // The images that show the state now: the target image, and with a colour tint the others
    // inside the button (a price pill, an icon), but none of a button within it.
    std::vector<Ref<Image>> tinted;
    struct Listener {
        Ref<Component> owner;
        std::function<void()> fn;
    };
    std::vector<Listener> listeners;
};

} // namespace cr
