#pragma once
// Reaches out of platform/, quoted and in angle brackets: the layer check must refuse both.
#include "game/CasesSort.h"
#include <services/Notice.h>
#include "platform/core/Engine.h"
