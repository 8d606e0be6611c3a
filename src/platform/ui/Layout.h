#pragma once
#include <array>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/reflect/TypeInfo.h"

namespace cr {

class Engine;
class Object;

enum class LayoutKind { Vertical, Horizontal, Grid, Stack };
constexpr std::array<std::string_view, 4> layoutKindNames{"Vertical", "Horizontal", "Grid", "Stack"};
inline std::span<const std::string_view> enumNames(LayoutKind) { return layoutKindNames; }

// Arranges the active children in creation order: one after another down or across, in a
// grid of equal cells, or all stacked over the padded rectangle. fitContent makes the
// object as long as its content along the arranging direction (rows, for a grid).
class Layout final : public Component {
public:
    static constexpr const char* typeName = "Layout";
    static void describe(Describe<Layout>& d);

    LayoutKind kind = LayoutKind::Vertical;
    float paddingLeft = 0;
    float paddingRight = 0;
    float paddingTop = 0;
    float paddingBottom = 0;
    Vec2 spacing{0, 0};
    Vec2 cellSize{100, 100};
    int32_t columns = 0;  // grid: 0 fits as many as the width allows
    bool stretch = false; // vertical/horizontal: children fill the other direction
    bool center = true;   // children centred across (or the grid block centred)
    bool fitContent = false;

    void fit();
    void arrange();
};

// Lays out every active object: sizes first (deepest first), then positions (top down).
void layoutTree(Engine& e);

} // namespace cr
