/*
 * Lists the pictures directly inside one resource folder as named sprites, sorted by name. The
 * name is the file name without its extension, and it has to be unique within the folder. Files of
 * other kinds and subfolders are passed over, and no picture is opened or decoded here.
 */
#include "platform/resources/ResourceFolder.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <stdexcept>
#include <string_view>
#include <system_error>

namespace cr {
namespace fs = std::filesystem;

namespace {
bool isPicture(const fs::path& file) {
    static const std::array<std::string_view, 6> kinds{".png", ".jpg", ".jpeg", ".svg", ".bmp", ".webp"};
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return std::find(kinds.begin(), kinds.end(), ext) != kinds.end();
}
} // namespace

std::vector<FolderPicture> ResourceFolder::pictures(const Resources& content, const std::string& folder) {
    std::string prefix = folder;
    while (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
    fs::path dir = content.resolve(prefix);
    std::error_code ec;
    // The error code overload keeps a failed check from throwing its own exception, so a missing
    // folder gets this message.
    if (!fs::is_directory(dir, ec)) throw std::runtime_error(dir.string() + ": no such folder of pictures");

    std::vector<std::pair<std::string, std::string>> found; // name, file name
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
        if (!entry.is_regular_file() || !isPicture(entry.path())) continue;
        found.emplace_back(entry.path().stem().string(), entry.path().filename().string());
    }
    // Directory order is unspecified. Sorting makes the result repeatable and puts equal names
    // side by side, so comparing neighbours finds duplicates such as a.png and a.svg.
    std::sort(found.begin(), found.end());
    std::vector<FolderPicture> out;
    for (size_t i = 0; i < found.size(); ++i) {
        const auto& [name, file] = found[i];
        if (i > 0 && found[i - 1].first == name)
            throw std::runtime_error(dir.string() + ": two pictures are named \"" + name +
                                     "\": " + found[i - 1].second + " and " + file);
        out.push_back({name, Sprite::fromPath(prefix.empty() ? file : prefix + "/" + file)});
    }
    return out;
}

} // namespace cr
