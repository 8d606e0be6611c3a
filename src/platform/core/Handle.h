#pragma once
// Weak handles to objects and components. A handle stores a slot index and a generation;
// destroying the target bumps the generation, so every handle to it reads empty afterwards
// without anyone holding a raw pointer across frames.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace cr {

class Object;
class Component;

class HandleTable {
public:
    struct Id {
        uint32_t index = 0; // 0 is "none"
        uint32_t generation = 0;
        friend bool operator==(Id, Id) = default;
    };
    static Id acquire(void* target);
    static void release(Id id);
    static void* lookup(Id id) {
        auto& s = slots();
        if (id.index == 0 || id.index >= s.size()) return nullptr;
        const Slot& slot = s[id.index];
        return slot.generation == id.generation ? slot.target : nullptr;
    }

private:
    struct Slot {
        void* target = nullptr;
        uint32_t generation = 1;
    };
    // Here rather than in the .cpp so that a handle read compiles to a few loads: walks over
    // large grids read one per object.
    static std::vector<Slot>& slots() {
        static std::vector<Slot> s(1); // slot 0 stays unused so a zeroed Id means "none"
        return s;
    }
    // One bit per slot, set while it is free. The lowest free slot is handed out first, so
    // objects made together get neighbouring slots even after a whole scene was freed, and a
    // walk over them reads the table in order instead of all over it.
    struct FreeSlots {
        std::vector<uint64_t> words;
        std::size_t lowest = 0; // no word below this one has a free bit
    };
    static FreeSlots& freeSlots() {
        static FreeSlots f;
        return f;
    }
};

// Base of everything a handle can point at: holds the slot for its lifetime.
class Tracked {
public:
    explicit Tracked(void* self) : trackedId(HandleTable::acquire(self)) {}
    ~Tracked() { HandleTable::release(trackedId); }
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;
    HandleTable::Id handleId() const { return trackedId; }

private:
    HandleTable::Id trackedId;
};

// Ref<Object> or Ref<SomeComponent>: a handle that reads as null once its target is gone.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { reset(target); }
    Ref& operator=(T* target) { reset(target); return *this; }

    T* get() const {
        void* p = HandleTable::lookup(id);
        if (!p) return nullptr;
        if constexpr (std::is_base_of_v<Component, T>)
            return static_cast<T*>(static_cast<Component*>(p));
        else
            return static_cast<T*>(p);
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    HandleTable::Id handleId() const { return id; }
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }

private:
    void reset(T* target) {
        id = target ? static_cast<const Tracked*>(target)->handleId() : HandleTable::Id{};
    }
    HandleTable::Id id;
};

} // namespace cr
