#pragma once
#include <vector>

namespace cr {

class Engine;
class Object;
class Painter;

// Roots in drawing order: by their Canvas sort order, ties in tree order. Within a root,
// tree order: later siblings and children draw on top, and the pointer meets them first.
std::vector<Object*> drawOrderRoots(Engine& e);

// Lays out if needed, then sends the frame to the painter: each active object's enabled
// components draw in order, then its children, inside a clip where a component clips them.
void drawTree(Engine& e, Painter& p);

} // namespace cr
