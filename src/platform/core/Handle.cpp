#include "platform/core/Handle.h"

namespace cr {

std::vector<HandleTable::Slot>& HandleTable::slots() {
    static std::vector<Slot> s(1); // slot 0 stays unused so a zeroed Id means "none"
    return s;
}

std::vector<uint32_t>& HandleTable::freeList() {
    static std::vector<uint32_t> f;
    return f;
}

HandleTable::Id HandleTable::acquire(void* target) {
    auto& s = slots();
    uint32_t index;
    if (!freeList().empty()) {
        index = freeList().back();
        freeList().pop_back();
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
    freeList().push_back(id.index);
}

} // namespace cr
