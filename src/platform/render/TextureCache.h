#pragma once
#include <SDL.h>

#include <cstddef>
#include <list>
#include <unordered_map>
#include <utility>

namespace cr {

// Textures by key; once their pixels pass a byte budget the least recently used go first.
// A null texture is kept as a record that making it failed. Must be destroyed before the SDL
// renderer that made the textures.
template <class Key, class Hash = std::hash<Key>>
class TextureCache {
public:
    struct Entry {
        SDL_Texture* texture;
        int w, h;
    };

    explicit TextureCache(size_t budgetBytes) : budget(budgetBytes) {}
    ~TextureCache() {
        for (auto& item : order)
            if (item.second.texture) SDL_DestroyTexture(item.second.texture);
    }
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    const Entry* find(const Key& key) {
        auto it = index.find(key);
        if (it == index.end()) return nullptr;
        order.splice(order.begin(), order, it->second);
        return &it->second->second;
    }

    // Takes ownership of `texture`; the key must not be cached yet.
    const Entry& insert(const Key& key, SDL_Texture* texture, int w, int h) {
        order.emplace_front(key, Entry{texture, w, h});
        index.emplace(key, order.begin());
        used += bytes(order.front().second);
        trim();
        return order.front().second;
    }

    void setBudget(size_t budgetBytes) {
        budget = budgetBytes;
        trim();
    }

private:
    // The newest stays even when it alone is over budget: it is about to be drawn.
    void trim() {
        while (used > budget && order.size() > 1) {
            auto& last = order.back();
            used -= bytes(last.second);
            if (last.second.texture) SDL_DestroyTexture(last.second.texture);
            index.erase(last.first);
            order.pop_back();
        }
    }
    static size_t bytes(const Entry& e) { return size_t(e.w) * size_t(e.h) * 4; }

    using Order = std::list<std::pair<Key, Entry>>; // most recently used first
    Order order;
    std::unordered_map<Key, typename Order::iterator, Hash> index;
    size_t budget;
    size_t used = 0;
};

} // namespace cr
