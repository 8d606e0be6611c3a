#pragma once
// Reaches out of platform/, quoted and in angle brackets, and from the core into the scene
// manager: the layer check must refuse all three, and take the include of the core itself.
#include "game/CasesSort.h"
#include <services/Notice.h>
#include "platform/core/Engine.h"
#include "platform/scene/SceneManager.h"
