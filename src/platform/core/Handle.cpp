#include "platform/core/Handle.h"

#include <algorithm>
#include <bit>

namespace cr {

HandleTable::Id HandleTable::acquire(void* target) {
    auto& s = slots();
    FreeSlots& f = freeSlots();
    while (f.lowest < f.words.size() && f.words[f.lowest] == 0) ++f.lowest;
    uint32_t index;
    if (f.lowest < f.words.size()) {
        uint64_t& w = f.words[f.lowest];
        index = static_cast<uint32_t>(f.lowest * 64 + static_cast<size_t>(std::countr_zero(w)));
        w &= w - 1;
    } else {
        index = static_cast<uint32_t>(s.size());
        s.emplace_back();
    }
    s[index].target = target;
    return {index, s[index].generation};
}

void HandleTable::release(Id id) {
    auto& s = slots();
    if (id.index == 0 || id.index >= s.size() || s[id.index].generation != id.generation) return;
    s[id.index].target = nullptr;
    ++s[id.index].generation;
    FreeSlots& f = freeSlots();
    size_t word = id.index / 64;
    if (word >= f.words.size()) f.words.resize(s.size() / 64 + 1);
    f.words[word] |= uint64_t{1} << (id.index % 64);
    f.lowest = std::min(f.lowest, word);
}

} // namespace cr
