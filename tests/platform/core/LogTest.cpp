#include <gtest/gtest.h>

#include "platform/core/Log.h"

namespace cr {
namespace {

// Detail lines reach stderr only when verbose, warnings always (unless echo is off); the log
// that scripts read keeps every line either way.
TEST(LogTest, StderrShowsDetailLinesOnlyWhenVerbose) {
    struct Case {
        bool verbose, echo;
        const char* stderrHolds;
    };
    const Case cases[] = {
        {false, true, "warned\n"},
        {true, true, "detail\nwarned\n"},
        {true, false, ""},
        {false, false, ""},
    };
    for (const Case& c : cases) {
        Log log;
        log.setVerbose(c.verbose);
        log.setEcho(c.echo);
        testing::internal::CaptureStderr();
        log.line("detail");
        log.warn("warned");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.stderrHolds)
            << "verbose " << c.verbose << ", echo " << c.echo;
        EXPECT_EQ(log.lines(), (std::vector<std::string>{"detail", "warned"}));
        EXPECT_EQ(log.verbose(), c.verbose);
    }
}

} // namespace
} // namespace cr
