#pragma once
// Every picture of one folder of the assets, by name: for content that is chosen by file
// rather than listed in a scene (the textures of a language, for example).
#include <string>
#include <vector>

#include "platform/resources/Asset.h"
#include "platform/resources/Resources.h"

namespace cr {

struct FolderPicture {
    std::string name; // the file name without its extension: "Icon 2" for "Icon 2.png"
    Sprite sprite;    // referred to by its path below the assets, e.g. "chinese/UI 2.0/Icon 2.png"
};

class ResourceFolder {
public:
    // The pictures (.png, .jpg, .jpeg, .svg, .bmp, .webp, any case) directly in `folder`,
    // a path below the content folder whose names may contain spaces. Subfolders are not included:
    // each is a folder of its own. Sorted by name, comparing bytes, so the order is the same
    // on every machine. Throws std::runtime_error when the folder is missing or two pictures
    // in it share a name.
    static std::vector<FolderPicture> pictures(const Resources& content, const std::string& folder);
};

} // namespace cr
