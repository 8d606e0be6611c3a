/*
 * Interns paths in one locked table per tag, wraps ready-made records without touching that table,
 * and reads paths back.
 */
#include "platform/resources/Asset.h"

#include <mutex>
#include <unordered_map>

namespace cr {

template <class Tag>
AssetRef<Tag> AssetRef<Tag>::fromPath(const std::string& path) {
    // Shared by every engine in the process, so engines on other threads intern here too.
    static std::mutex lock;
    static std::unordered_map<std::string, std::shared_ptr<const AssetRecord>> interned;
    AssetRef r;
    if (path.empty()) return r;
    std::lock_guard hold(lock);
    // A new path's slot starts null; the table's own reference keeps the record alive after its
    // last handle goes.
    auto& slot = interned[path];
    if (!slot) slot = std::make_shared<AssetRecord>(AssetRecord{path, nullptr, {}});
    r.rec = slot;
    return r;
}

template <class Tag>
AssetRef<Tag> AssetRef<Tag>::fromRecord(std::shared_ptr<const AssetRecord> record) {
    AssetRef r;
    r.rec = std::move(record);
    return r;
}

template <class Tag>
const std::string& AssetRef<Tag>::path() const {
    static const std::string none;
    return rec ? rec->path : none;
}

// The member bodies are defined only here, so a new tag needs its own line.
template class AssetRef<SpriteTag>;
template class AssetRef<SoundTag>;
template class AssetRef<FontTag>;

} // namespace cr
