#pragma once
// A host that answers nothing by itself: it records every call, answers the activity
// queries from its settings and sends a callback when told to. For tests and scenario
// scripts.
#include <optional>

#include "platform/host/ChannelHost.h"

namespace cr {

class RecordingHost final : public ChannelHost {
public:
    struct Call {
        std::string className; // empty for a query of the current activity
        std::string method;
        std::vector<HostArg> args;
    };

    int32_t adMode = 0;               // the answer to "getGGtype"
    int32_t languageType = 0;         // the answer to "getLanguageType"
    bool hasActivity = true;          // false: every query fails
    std::optional<int32_t> videoWait; // the answer to videoWaitQuery; none: it fails

    void callStatic(const std::string& className, const std::string& method, const std::vector<HostArg>& args) override;
    int32_t queryActivity(const std::string& method) override;
    // Kept apart from the calls: it is no call to the host.
    void holdCover(bool held) override { coverHeld = held; }
    bool coverHeld = false;

    // The host sends `method` with `text` to the object "ADManager" (next frame).
    void send(const std::string& method, const std::string& text = "");

    const std::vector<Call>& calls() const { return made; }
    // Calls and queries of that method, or calls with exactly that text as describeCall
    // writes it: androidToast("Reward for success").
    int count(const std::string& methodOrCall) const;
    void clear() { made.clear(); }

private:
    std::vector<Call> made;
};

} // namespace cr
