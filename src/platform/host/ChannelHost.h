#pragma once
// The bridge to the channel host, the platform code beside the game that shows adverts,
// toasts, pages and the game centre. The game makes static calls by method name on a host
// class; the host answers later with a method name and one text, delivered between frames
// to the object named "ADManager".
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/Engine.h"

namespace cr {

using HostArg = std::variant<int32_t, std::string>;

// A call the host cannot take (no such class, method or activity); it ends the calling
// operation.
struct HostCallFailed : OperationFailed {
    using OperationFailed::OperationFailed;
};

class ChannelHost {
public:
    virtual ~ChannelHost() = default;

    // Throws HostCallFailed.
    virtual void callStatic(const std::string& className, const std::string& method,
                            const std::vector<HostArg>& args) = 0;
    // An argument-free query of the current activity ("getGGtype", "getLanguageType");
    // throws HostCallFailed.
    virtual int32_t queryActivity(const std::string& method) = 0;

    // While held, the game shows something an advert must not cover (a case opening). A host
    // that draws its adverts over the game keeps those that fall due and shows them on the
    // release; the calls themselves are taken as always. Not a call to the host: a phone's
    // host, which has no such notion, ignores it.
    virtual void holdCover(bool held) { (void)held; }

    static constexpr const char* receiver = "ADManager";
    // An activity query beside those a phone's host has: the seconds until its next rewarded
    // video is ready, 0 while one is. A host without it throws HostCallFailed.
    static constexpr const char* videoWaitQuery = "getVideoWait";
    // Takes no call: an engine's host while none is installed.
    static ChannelHost& none();

protected:
    // Queues a callback for the receiver of the engine this host is installed in; it
    // arrives at the start of that engine's next frame.
    void deliver(const std::string& method, const std::string& text) const;
    // The engine this host answers to; throws std::logic_error while it is in none.
    Engine& engine() const;
    void answerTo(Engine* e) { installedIn = e; }

private:
    friend class Engine;
    Engine* installedIn = nullptr;
};

// Text of a call for log lines and messages: showNative(0, 40, 15).
std::string describeCall(const std::string& method, const std::vector<HostArg>& args);

} // namespace cr
