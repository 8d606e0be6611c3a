#pragma once
#include <filesystem>
#include <string>

namespace cr {

// Where the content lives. Everything the game reads from disk is below this folder.
class Resources {
public:
    static void setRoot(std::filesystem::path root);
    static const std::filesystem::path& root();
    static std::filesystem::path resolve(const std::string& relative);
    static bool exists(const std::string& relative);
    static std::string readText(const std::string& relative); // throws std::runtime_error
};

} // namespace cr
