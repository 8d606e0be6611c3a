#pragma once
// Reaches up from game/ into menus/: the layer check must refuse it.
#include "menus/Navigation.h"
