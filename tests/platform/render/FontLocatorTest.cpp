/*
 * Checks how the font file is found: by default some regular file, otherwise the path in
 * CASEROLL_FONT, which must name a file or the lookup throws. The variable belongs to the whole
 * process, so the tests change it through a scope guard.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/render/FontLocator.h"

namespace cr {
namespace {

// Sets CASEROLL_FONT for one scope (or unsets it) and puts back what was there.
class FontOverride {
public:
    explicit FontOverride(const char* value) {
        // Copied before the variable changes, since setenv may invalidate the pointer that getenv
        // returned.
        if (const char* old = std::getenv("CASEROLL_FONT")) before = old;
        value ? setenv("CASEROLL_FONT", value, 1) : unsetenv("CASEROLL_FONT");
    }
    ~FontOverride() { before ? setenv("CASEROLL_FONT", before->c_str(), 1) : unsetenv("CASEROLL_FONT"); }

private:
    // Empty when the variable was unset, which is not the same as set to an empty string.
    std::optional<std::string> before;
};

TEST(FontLocatorTest, FindsAChineseFontUnlessOverridden) {
    {
        FontOverride none(nullptr);
        FontFile f = locateFont();
        EXPECT_TRUE(std::filesystem::is_regular_file(f.path)) << f.path;
    }
    const char* other = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (std::filesystem::is_regular_file(other)) {
        FontOverride chosen(other);
        EXPECT_EQ(locateFont().path, other);
    }
}

TEST(FontLocatorTest, OverrideThatIsNoFileIsAnErrorNamingIt) {
    FontOverride wrong("/no/such/dir/font.ttf");
    try {
        locateFont();
        FAIL() << "expected an error";
    } catch (const std::runtime_error& e) {
        std::string message = e.what();
        EXPECT_NE(message.find("CASEROLL_FONT"), std::string::npos) << message;
        EXPECT_NE(message.find("/no/such/dir/font.ttf"), std::string::npos) << message;
    }
}

} // namespace
} // namespace cr
