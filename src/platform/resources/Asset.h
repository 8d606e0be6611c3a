#pragma once
// Pictures, sound clips and fonts are referred to by their path below assets/. A handle is
// interned: equal paths share one record, so copying and comparing handles is cheap. What a
// file holds is cached by its user (the engine's picture cache, the mixer), not here.
#include <memory>
#include <string>

#include "platform/core/Math.h"

struct SDL_Surface;

namespace cr {

struct AssetRecord {
    std::string path; // relative to the assets folder; a picture made at run time: its name
    // Set for a picture made at run time rather than read from a file (MemoryPicture): the
    // pixels it shows, and its pivot (0..1 from their bottom-left corner).
    std::shared_ptr<SDL_Surface> pixels;
    Vec2 pivot;
};

template <class Tag>
class AssetRef {
public:
    AssetRef() = default;
    static AssetRef fromPath(const std::string& path);
    // A record of its own, not shared by path: for assets made at run time.
    static AssetRef fromRecord(std::shared_ptr<const AssetRecord> record);
    const std::string& path() const;
    const AssetRecord* record() const { return rec.get(); }
    explicit operator bool() const { return rec != nullptr; }
    friend bool operator==(const AssetRef& a, const AssetRef& b) { return a.rec == b.rec; }

private:
    std::shared_ptr<const AssetRecord> rec;
};

struct SpriteTag {};
struct SoundTag {};
struct FontTag {};
using Sprite = AssetRef<SpriteTag>;
using SoundClip = AssetRef<SoundTag>;
using FontRef = AssetRef<FontTag>;

} // namespace cr
