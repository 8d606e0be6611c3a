#pragma once
#include "platform/core/Engine.h"

namespace cr {

// The hook for a channel SDK's start-up. None of this game's channels needs one, so SDKInit
// has nothing to do; the instance is made on first use, one per engine.
class SDKPlatformManager {
public:
    static SDKPlatformManager& getInstance(Engine& e) { return e.shared<SDKPlatformManager>(); }
    void SDKInit() {}
};

} // namespace cr
