#pragma once
// A component that does nothing but own fetches in tests.
#include "platform/core/Component.h"
#include "platform/reflect/TypeInfo.h"

namespace cr::test {

class FetchOwner : public Component {
public:
    static constexpr const char* typeName = "TestFetchOwner";
    static void describe(Describe<FetchOwner>&) {}
};

} // namespace cr::test
