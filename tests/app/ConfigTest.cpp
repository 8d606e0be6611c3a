/*
 * Checks how Steam settings are loaded from a file and the environment, what is logged for a
 * broken file, and which keys count as usable. Tests on the fixture start with both variables
 * unset and use a temporary file that is removed afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/Config.h"
#include "platform/core/Log.h"

namespace cr {
namespace {

namespace fs = std::filesystem;

const std::string key = "0123456789ABCDEF0123456789ABCDEF";

class SteamConfig : public ::testing::Test {
protected:
    // The process id keeps test processes running side by side from sharing a file.
    fs::path file = fs::path(::testing::TempDir()) / ("caseroll-config-" + std::to_string(::getpid()) + ".toml");
    Log log;
    void SetUp() override {
        // Variables from the shell or an earlier test would override the file's values.
        unsetenv("CASEROLL_STEAM_API_KEY");
        unsetenv("CASEROLL_STEAM_API_BASE");
    }
    // Removing a file that was never written is not an error.
    void TearDown() override { fs::remove(file); }
    void write(const std::string& text) { std::ofstream(file) << text; }
};

TEST_F(SteamConfig, FileThenEnvironmentWithTheDefaultBaseAndNoKeyOtherwise) {
    // Nothing is written yet, so this covers a missing file. The log check at the end shows that
    // it passes silently too.
    SteamSettings none = loadSteamSettings(file, log);
    EXPECT_EQ(none.steamApiKey, "");
    EXPECT_EQ(none.steamApiBase, "https://api.steampowered.com");

    write("[steam]\napi_key = \"" + key + "\"\napi_base = \"http://127.0.0.1:8080/\"\n");
    SteamSettings fromFile = loadSteamSettings(file, log);
    EXPECT_EQ(fromFile.steamApiKey, key);
    EXPECT_EQ(fromFile.steamApiBase, "http://127.0.0.1:8080"); // a trailing slash would double the path's

    // The file is still in place, so these values must win over it.
    setenv("CASEROLL_STEAM_API_KEY", "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", 1);
    setenv("CASEROLL_STEAM_API_BASE", "https://steam.test", 1);
    SteamSettings fromEnv = loadSteamSettings(file, log);
    EXPECT_EQ(fromEnv.steamApiKey, "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF");
    EXPECT_EQ(fromEnv.steamApiBase, "https://steam.test");
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(SteamConfig, ABrokenFileIsNamedByItsPlaceNeverByItsContents) {
    write("[steam]\napi_key = \"" + key + "\n");
    SteamSettings s = loadSteamSettings(file, log);
    EXPECT_EQ(s.steamApiKey, "");
    // Stops the test here on an empty log, before the first line is indexed.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find(file.string() + " line 2"), std::string::npos) << log.lines()[0];
    EXPECT_EQ(log.lines()[0].find(key), std::string::npos) << log.lines()[0];
}

TEST(SteamKey, OnlyThirtyTwoUpperCaseHexDigitsAreUsable) {
    // Rows two to four have the wrong length. The last three keep 32 characters, so only a check
    // of the characters themselves can reject them.
    const std::pair<std::string, bool> rows[] = {
        {key, true},
        {"", false},
        {key.substr(1), false},
        {key + "0", false},
        {"0123456789abcdef0123456789ABCDEF", false},
        {"0123456789ABCDEG0123456789ABCDEF", false},
        {" 123456789ABCDEF0123456789ABCDEF", false},
    };
    for (const auto& [text, usable] : rows) {
        SteamSettings s;
        s.steamApiKey = text;
        EXPECT_EQ(s.keyUsable(), usable) << text;
    }
}

} // namespace
} // namespace cr
