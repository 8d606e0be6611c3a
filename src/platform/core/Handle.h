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

// One table per thread: an engine and its objects live on one thread, so engines on two
// threads never share a slot and need no lock.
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
        const View v = view;
        if (id.index == 0 || id.index >= v.size) return nullptr;
        const Slot& slot = v.slots[id.index];
        return slot.generation == id.generation ? slot.target : nullptr;
    }

private:
    struct Slot {
        void* target = nullptr;
        uint32_t generation = 1;
    };
    // Here rather than in the .cpp so that a handle read compiles to a few loads: walks over
    // large grids read one per object. A plain pointer and size, so reading it needs no
    // per-thread set-up; the storage behind it lives in the .cpp.
    struct View {
        const Slot* slots = nullptr;
        std::size_t size = 0;
    };
    static thread_local View view;
    struct Storage;
    static Storage& storage();
};

inline thread_local HandleTable::View HandleTable::view;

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
    Ref& operator=(T* target) {
        reset(target);
        return *this;
    }

    T* get() const {
        void* p = HandleTable::lookup(id);
        if (!p) return nullptr;
        if constexpr (std::is_base_of_v<Component, T>) return static_cast<T*>(static_cast<Component*>(p));
        else
            return static_cast<T*>(p);
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    HandleTable::Id handleId() const { return id; }
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }

private:
    void reset(T* target) { id = target ? static_cast<const Tracked*>(target)->handleId() : HandleTable::Id{}; }
    HandleTable::Id id;
};

} // namespace cr
