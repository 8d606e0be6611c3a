#pragma once
// One declaration per field and per operation. A type's describe() lists them once; that list
// drives the scene loader, object copy, button bindings and host messages.
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/resources/Asset.h"

namespace cr {

using Json = nlohmann::json;
class Component;
class Object;
class Resources;

// Content errors carry the file and the JSON path of the offending value.
struct SceneError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Collects reference fixups while a file is read; they resolve once every object exists.
class ReadContext {
public:
    std::string file;
    std::string object;                   // "Root/child" while that object's components are read, for messages
    const Resources* resources = nullptr; // where asset fields must name a file
    [[noreturn]] void fail(const std::string& path, const std::string& what) const;

    struct Fixup {
        std::string target;                                     // "@path" or "@path#Type"
        std::string path;                                       // JSON path, for the error message
        std::function<std::string(Object*, Component*)> assign; // returns an error, or ""
        bool wantsComponent = false;
    };
    std::vector<Fixup> fixups;
};

// Maps originals to copies while a subtree is copied: pairs sorted by original, filled
// once per copy and searched for every reference field.
struct CopyContext {
    std::vector<std::pair<const Object*, Object*>> objects;
    std::vector<std::pair<const Component*, Component*>> components;
    Object* remap(Object* o) const { return find(objects, o); }
    Component* remap(Component* c) const { return find(components, c); }

private:
    template <class T>
    static T* find(const std::vector<std::pair<const T*, T*>>& pairs, T* original) {
        auto it = std::lower_bound(pairs.begin(), pairs.end(), original,
                                   [](const auto& p, const T* o) { return std::less<const T*>{}(p.first, o); });
        return it != pairs.end() && it->first == original ? it->second : original;
    }
};

struct FieldInfo {
    std::string name;
    std::function<void(void*, const Json&, ReadContext&, const std::string&)> read;
    std::function<void(const void*, void*, CopyContext&)> copy;
    // Reference fields only: the object the field points at (automation paths use it).
    std::function<Object*(const void*)> target;
    bool required = false; // a scene that leaves it out or null does not load
};

enum class ArgKind { None, Int, Float, String, Bool };
using OpArg = std::variant<std::monostate, int32_t, float, std::string, bool>;

struct OpInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(void*, const OpArg&)> call;
};

struct TypeInfo {
    std::string name;
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;
    // Components only: make a fresh instance, and view a Component* as the describing type.
    std::function<std::unique_ptr<Component>()> create;
    std::function<void*(Component*)> self;
    std::function<const void*(const Component*)> constSelf;
    bool hasUpdate = false; // overrides update(): only those are called each frame
    bool remaps = false;    // some field holds references, so a copy has to remap them

    const FieldInfo* findField(std::string_view n) const;
    const OpInfo* findOp(std::string_view n) const;
    const OpInfo* findOp(std::string_view n, ArgKind kind) const;
    void readObject(void* target, const Json& j, ReadContext& ctx, const std::string& path) const;
    // Fails on the first required field that `j` (the object's JSON) leaves out or null.
    void checkRequired(const Json& j, const ReadContext& ctx, const std::string& path) const;
    void copyObject(const void* src, void* dst, CopyContext& ctx) const;
};

// Turns a JSON value into an argument of the given kind; returns false if it does not fit.
bool toOpArg(const Json& j, ArgKind kind, OpArg& out);
void callOp(Component& c, const OpInfo& op, const OpArg& arg);

template <class T>
class Describe;

template <class T>
const TypeInfo& typeInfoOf();

// ---- field codecs -----------------------------------------------------------------------

template <class T>
concept Record = requires(Describe<T>& d) {
    T::describe(d);
}
&&!std::is_base_of_v<Component, T>;

template <class T>
concept NamedEnum = std::is_enum_v<T> && requires(T t) {
    enumNames(t);
};

std::string describeJson(const Json& j);

template <class T, class Enable = void>
struct FieldCodec;

// Whether copying a value of this type has to remap references (true for handles and for
// anything holding them). Everything else copies by plain assignment.
template <class T>
struct CopyRemaps {
    static bool value() { return false; }
};

template <>
struct FieldCodec<bool> {
    static void read(const Json& j, bool& out, ReadContext& c, const std::string& p) {
        if (!j.is_boolean()) c.fail(p, "expected true or false, got " + describeJson(j));
        out = j.get<bool>();
    }
    static void copy(const bool& s, bool& d, CopyContext&) { d = s; }
};

template <>
struct FieldCodec<int32_t> {
    static void read(const Json& j, int32_t& out, ReadContext& c, const std::string& p);
    static void copy(const int32_t& s, int32_t& d, CopyContext&) { d = s; }
};

template <>
struct FieldCodec<float> {
    static void read(const Json& j, float& out, ReadContext& c, const std::string& p) {
        if (!j.is_number()) c.fail(p, "expected a number, got " + describeJson(j));
        out = j.get<float>();
    }
    static void copy(const float& s, float& d, CopyContext&) { d = s; }
};

template <>
struct FieldCodec<std::string> {
    static void read(const Json& j, std::string& out, ReadContext& c, const std::string& p) {
        if (!j.is_string()) c.fail(p, "expected a string, got " + describeJson(j));
        out = j.get<std::string>();
    }
    static void copy(const std::string& s, std::string& d, CopyContext&) { d = s; }
};

template <>
struct FieldCodec<Json> {
    static void read(const Json& j, Json& out, ReadContext&, const std::string&) { out = j; }
    static void copy(const Json& s, Json& d, CopyContext&) { d = s; }
};

template <>
struct FieldCodec<Vec2> {
    static void read(const Json& j, Vec2& out, ReadContext& c, const std::string& p);
    static void copy(const Vec2& s, Vec2& d, CopyContext&) { d = s; }
};

template <>
struct FieldCodec<Color> {
    // "#rrggbb", "#rrggbbaa" or [r, g, b, a] with components from 0 to 1.
    static void read(const Json& j, Color& out, ReadContext& c, const std::string& p);
    static void copy(const Color& s, Color& d, CopyContext&) { d = s; }
};

// Pictures, clips and fonts: a path below assets/ that must exist.
template <class Tag>
struct FieldCodec<AssetRef<Tag>> {
    static void read(const Json& j, AssetRef<Tag>& out, ReadContext& c, const std::string& p);
    static void copy(const AssetRef<Tag>& s, AssetRef<Tag>& d, CopyContext&) { d = s; }
};

template <class E>
struct FieldCodec<E, std::enable_if_t<NamedEnum<E>>> {
    static void read(const Json& j, E& out, ReadContext& c, const std::string& p) {
        auto names = enumNames(E{});
        if (j.is_string()) {
            for (size_t i = 0; i < names.size(); ++i)
                if (names[i] == j.get<std::string>()) {
                    out = static_cast<E>(i);
                    return;
                }
        }
        std::string list;
        for (auto n : names) list += (list.empty() ? "" : ", ") + std::string(n);
        c.fail(p, "expected one of " + list + ", got " + describeJson(j));
    }
    static void copy(const E& s, E& d, CopyContext&) { d = s; }
};

void readObjectRef(const Json& j, Ref<Object>& out, ReadContext& c, const std::string& p);

template <class X>
struct CopyRemaps<Ref<X>> {
    static bool value() { return true; }
};

template <>
struct FieldCodec<Ref<Object>> {
    static void read(const Json& j, Ref<Object>& out, ReadContext& c, const std::string& p) {
        readObjectRef(j, out, c, p);
    }
    static void copy(const Ref<Object>& s, Ref<Object>& d, CopyContext& c);
};

void deferComponentRef(const Json& j, ReadContext& c, const std::string& p, const std::string& typeName,
                       std::function<bool(Component*)> assign);

template <class C>
struct FieldCodec<Ref<C>, std::enable_if_t<std::is_base_of_v<Component, C>>> {
    static void read(const Json& j, Ref<C>& out, ReadContext& c, const std::string& p) {
        deferComponentRef(j, c, p, typeInfoOf<C>().name, [&out](Component* comp) {
            auto* typed = dynamic_cast<C*>(comp);
            out = typed;
            return typed != nullptr;
        });
    }
    static void copy(const Ref<C>& s, Ref<C>& d, CopyContext& c) {
        d = static_cast<C*>(c.remap(static_cast<Component*>(s.get())));
    }
};

template <class R>
struct FieldCodec<R, std::enable_if_t<Record<R>>> {
    static void read(const Json& j, R& out, ReadContext& c, const std::string& p) {
        typeInfoOf<R>().readObject(&out, j, c, p);
    }
    static void copy(const R& s, R& d, CopyContext& c) {
        if (typeInfoOf<R>().remaps) typeInfoOf<R>().copyObject(&s, &d, c);
        else
            d = s;
    }
};

template <class R>
requires Record<R>
struct CopyRemaps<R> {
    static bool value() { return typeInfoOf<R>().remaps; }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static void read(const Json& j, std::vector<T>& out, ReadContext& c, const std::string& p) {
        if (!j.is_array()) c.fail(p, "expected a list, got " + describeJson(j));
        // Sized first: reference fixups point into the elements, which must not move.
        out.clear();
        out.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) FieldCodec<T>::read(j[i], out[i], c, p + "/" + std::to_string(i));
    }
    static void copy(const std::vector<T>& s, std::vector<T>& d, CopyContext& c) {
        if (!CopyRemaps<T>::value()) {
            d = s;
            return;
        }
        d.clear();
        d.resize(s.size());
        for (size_t i = 0; i < s.size(); ++i) FieldCodec<T>::copy(s[i], d[i], c);
    }
};

template <class T>
struct CopyRemaps<std::vector<T>> {
    static bool value() { return CopyRemaps<T>::value(); }
};

// ---- describing a type -------------------------------------------------------------------

template <class A>
constexpr ArgKind argKindOf() {
    using D = std::decay_t<A>;
    if constexpr (std::is_same_v<D, int32_t>) return ArgKind::Int;
    else if constexpr (std::is_same_v<D, float>)
        return ArgKind::Float;
    else if constexpr (std::is_same_v<D, std::string>)
        return ArgKind::String;
    else if constexpr (std::is_same_v<D, bool>)
        return ArgKind::Bool;
    else
        static_assert(sizeof(A) == 0, "operations take no argument or one int, float, string or bool");
}

template <class M>
struct IsRef : std::false_type {};
template <class X>
struct IsRef<Ref<X>> : std::true_type {};
Object* objectOf(Object* o);
Object* objectOf(Component* c);

template <class T>
class Describe {
public:
    explicit Describe(TypeInfo& info) : info(info) {}

    template <class M>
    void field(const char* name, M T::*member) {
        info.fields.push_back(FieldInfo{name,
                                        [member](void* o, const Json& j, ReadContext& c, const std::string& p) {
                                            FieldCodec<M>::read(j, static_cast<T*>(o)->*member, c, p);
                                        },
                                        [member](const void* s, void* d, CopyContext& c) {
                                            FieldCodec<M>::copy(static_cast<const T*>(s)->*member,
                                                                static_cast<T*>(d)->*member, c);
                                        },
                                        {}});
        if (CopyRemaps<M>::value()) info.remaps = true;
        if constexpr (IsRef<M>::value)
            info.fields.back().target = [member](const void* o) -> Object* {
                return objectOf((static_cast<const T*>(o)->*member).get());
            };
    }

    // A field the type cannot work without, such as the panel a controller drives.
    template <class M>
    void required(const char* name, M T::*member) {
        field(name, member);
        info.fields.back().required = true;
    }

    void op(const char* name, void (T::*fn)()) {
        info.ops.push_back(OpInfo{name, ArgKind::None, [fn](void* o, const OpArg&) { (static_cast<T*>(o)->*fn)(); }});
    }

    template <class A>
    void op(const char* name, void (T::*fn)(A)) {
        using D = std::decay_t<A>;
        info.ops.push_back(
            OpInfo{name, argKindOf<A>(), [fn](void* o, const OpArg& a) { (static_cast<T*>(o)->*fn)(std::get<D>(a)); }});
    }

private:
    TypeInfo& info;
};

// Components and records name themselves: `static constexpr const char* typeName = "...";`
template <class T>
const TypeInfo& typeInfoOf() {
    static const TypeInfo info = [] {
        TypeInfo t;
        t.name = T::typeName;
        Describe<T> d(t);
        T::describe(d);
        if constexpr (std::is_base_of_v<Component, T>) {
            if constexpr (!std::is_abstract_v<T>) t.create = [] { return std::make_unique<T>(); };
            t.self = [](Component* c) -> void* { return static_cast<T*>(c); };
            t.constSelf = [](const Component* c) -> const void* { return static_cast<const T*>(c); };
            t.hasUpdate = !std::is_same_v<decltype(&T::update), decltype(&Component::update)>;
        }
        return t;
    }();
    return info;
}

// Component types by name, for scene files.
class Registry {
public:
    template <class T>
    static bool add() {
        components()[T::typeName] = &typeInfoOf<T>;
        return true;
    }
    static const TypeInfo* find(std::string_view name);

private:
    static std::unordered_map<std::string, const TypeInfo& (*)()>& components();
};

#define CASEROLL_CONCAT_(a, b) a##b
#define CASEROLL_CONCAT(a, b) CASEROLL_CONCAT_(a, b)
// Registers a component type for scene files; place it in the type's .cpp file.
#define CASEROLL_COMPONENT(T) static const bool CASEROLL_CONCAT(registered_, __LINE__) = ::cr::Registry::add<T>()

} // namespace cr
