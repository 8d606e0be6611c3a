#pragma once
#include <cstdint>

#include "platform/core/Component.h"

namespace cr {

// A rewarded-video listener. It is a component, so the ad manager's handle to it reads as
// empty once it is gone and a late answer reaches nothing.
class ADCallback : public Component {
public:
    virtual void onVideoComplete(int32_t index) = 0;
    virtual void onVideoFailed(int32_t index) = 0;
    virtual void onVideoClose(int32_t index) = 0;
    virtual void onVideoShow(int32_t index) = 0;
};

} // namespace cr
