#pragma once
#include <filesystem>
#include <string>

namespace cr {

// Where an engine's content lives. Everything the game reads from disk is below this folder.
class Resources {
public:
    explicit Resources(std::filesystem::path root = "assets") : rootPath(std::move(root)) {}
    void setRoot(std::filesystem::path root) { rootPath = std::move(root); }
    const std::filesystem::path& root() const { return rootPath; }
    std::filesystem::path resolve(const std::string& relative) const { return rootPath / relative; }
    bool exists(const std::string& relative) const; // a file
    bool hasFolder(const std::string& relative) const;
    std::string readText(const std::string& relative) const; // throws std::runtime_error

private:
    std::filesystem::path rootPath;
};

} // namespace cr
