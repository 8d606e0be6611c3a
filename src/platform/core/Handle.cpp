#include "platform/core/Handle.h"

#include <algorithm>
#include <bit>

namespace cr {

struct HandleTable::Storage {
    std::vector<Slot> slots = std::vector<Slot>(1); // slot 0 stays unused so a zeroed Id means "none"
    // One bit per slot, set while it is free. The lowest free slot is handed out first, so
    // objects made together get neighbouring slots even after a whole scene was freed, and a
    // walk over them reads the table in order instead of all over it.
    std::vector<uint64_t> freeWords;
    std::size_t lowest = 0; // no word below this one has a free bit
};

HandleTable::Storage& HandleTable::storage() {
    thread_local Storage s;
    return s;
}

HandleTable::Id HandleTable::acquire(void* target) {
    Storage& t = storage();
    auto& s = t.slots;
    while (t.lowest < t.freeWords.size() && t.freeWords[t.lowest] == 0) ++t.lowest;
    uint32_t index;
    if (t.lowest < t.freeWords.size()) {
        uint64_t& w = t.freeWords[t.lowest];
        index = static_cast<uint32_t>(t.lowest * 64 + static_cast<size_t>(std::countr_zero(w)));
        w &= w - 1;
    } else {
        index = static_cast<uint32_t>(s.size());
        s.emplace_back();
        view = {s.data(), s.size()};
    }
    s[index].target = target;
    return {index, s[index].generation};
}

void HandleTable::release(Id id) {
    Storage& t = storage();
    auto& s = t.slots;
    if (id.index == 0 || id.index >= s.size() || s[id.index].generation != id.generation) return;
    s[id.index].target = nullptr;
    ++s[id.index].generation;
    size_t word = id.index / 64;
    if (word >= t.freeWords.size()) t.freeWords.resize(s.size() / 64 + 1);
    t.freeWords[word] |= uint64_t{1} << (id.index % 64);
    t.lowest = std::min(t.lowest, word);
}

} // namespace cr
