/*
 * Puts calls and activity queries into one list, in the order they come, and count() later
 * searches that list. Callbacks do not pass through it: send() hands them straight to deliver().
 */
#include "platform/host/RecordingHost.h"

#include <algorithm>

namespace cr {

void RecordingHost::callStatic(const std::string& className, const std::string& method,
                               const std::vector<HostArg>& args) {
    made.push_back({className, method, args});
}

int32_t RecordingHost::queryActivity(const std::string& method) {
    // Recorded before anything can throw, so count() also finds the queries that failed.
    made.push_back({"", method, {}});
    if (!hasActivity) throw HostCallFailed("the recording host has no current activity to answer " + method);
    if (method == "getGGtype") return adMode;
    if (method == "getLanguageType") return languageType;
    if (method == videoWaitQuery && videoWait) return *videoWait;
    throw HostCallFailed("the current activity has no method " + method);
}

void RecordingHost::send(const std::string& method, const std::string& text) { deliver(method, text); }

int RecordingHost::count(const std::string& methodOrCall) const {
    // A "(" selects the comparison with the whole call text: androidToast counts each call of that
    // method, androidToast("Hi") only those with that argument.
    const bool whole = methodOrCall.find('(') != std::string::npos;
    return static_cast<int>(std::count_if(made.begin(), made.end(), [&](const Call& c) {
        return whole ? describeCall(c.method, c.args) == methodOrCall : c.method == methodOrCall;
    }));
}

} // namespace cr
