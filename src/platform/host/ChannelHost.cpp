/*
 * Supplies the parts every channel host shares and a fallback host that refuses all calls. A real
 * host's answers go through deliver, which posts them to the engine it is installed in, and
 * engine() throws if there is none.
 */
#include "platform/host/ChannelHost.h"

namespace cr {
namespace {
class NoHost final : public ChannelHost {
public:
    void callStatic(const std::string& className, const std::string& method,
                    const std::vector<HostArg>& args) override {
        throw HostCallFailed("no channel host to take " + className + "." + describeCall(method, args));
    }
    int32_t queryActivity(const std::string& method) override {
        throw HostCallFailed("no channel host, so no current activity to answer " + method);
    }
};
} // namespace

ChannelHost& ChannelHost::none() {
    static NoHost host; // holds nothing, so engines may share it
    return host;
}

Engine& ChannelHost::engine() const {
    if (!installedIn) throw std::logic_error("the channel host is not installed in an engine");
    return *installedIn;
}

void ChannelHost::deliver(const std::string& method, const std::string& text) const {
    engine().postMessage(receiver, method, text);
}

std::string describeCall(const std::string& method, const std::vector<HostArg>& args) {
    std::string out = method + "(";
    for (size_t i = 0; i < args.size(); ++i) {
        if (i) out += ", ";
        // Ints print bare and strings in quotes, so the text shows each argument's kind: slts(12,
        // "text"). Quotes inside a string are not escaped.
        if (auto* n = std::get_if<int32_t>(&args[i])) out += std::to_string(*n);
        else
            out += "\"" + std::get<std::string>(args[i]) + "\"";
    }
    return out + ")";
}

} // namespace cr
