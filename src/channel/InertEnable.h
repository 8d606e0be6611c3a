#pragma once
#include <cstdint>

#include "platform/core/Engine.h"
#include "platform/reflect/TypeInfo.h"

namespace cr {

// Requests an interstitial each time its object is enabled, once the enables of every such
// component in this run have reached the ad manager's startAdtime.
class InertEnable : public Component {
public:
    static constexpr const char* typeName = "InertEnable";
    static void describe(Describe<InertEnable>& d);

    bool isdelay = false;

    struct Shared {
        int32_t intime = 0; // enables of any InertEnable in this run
    };
    static Shared& shared(Engine& e) { return e.shared<Shared>(); }

    void onEnable() override;
    void iv();
};

} // namespace cr
