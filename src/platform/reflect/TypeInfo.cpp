#include "platform/reflect/TypeInfo.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Object.h"
#include "platform/resources/Resources.h"

namespace cr {

void ReadContext::fail(const std::string& path, const std::string& what) const {
    throw SceneError(file + ": " + (path.empty() ? "/" : path) + ": " + what);
}

std::string describeJson(const Json& j) {
    std::string s = j.dump();
    // Text over 40 characters is cut to 37 plus the three dots, so the result never exceeds 40.
    if (s.size() > 40) s = s.substr(0, 37) + "...";
    return s;
}

void FieldCodec<int32_t>::read(const Json& j, int32_t& out, ReadContext& c, const std::string& p) {
    bool whole = j.is_number_integer() || (j.is_number_float() && std::floor(j.get<double>()) == j.get<double>());
    if (!whole) c.fail(p, "expected a whole number, got " + describeJson(j));
    double v = j.get<double>();
    if (v < INT32_MIN || v > INT32_MAX) c.fail(p, "number out of 32-bit range: " + describeJson(j));
    out = static_cast<int32_t>(v);
}

void FieldCodec<Vec2>::read(const Json& j, Vec2& out, ReadContext& c, const std::string& p) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number())
        c.fail(p, "expected [x, y], got " + describeJson(j));
    out = {j[0].get<float>(), j[1].get<float>()};
}

void FieldCodec<Color>::read(const Json& j, Color& out, ReadContext& c, const std::string& p) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        // Checking the length first keeps s[0] and the digit range valid, and checking every digit
        // keeps std::stoi from throwing below.
        bool hex = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                   std::all_of(s.begin() + 1, s.end(), [](char ch) { return std::isxdigit(uint8_t(ch)); });
        if (hex) {
            // Two hex digits at that offset, scaled to 0..1: "#ff8000" gives 255/255 = 1, 128/255
            // = about 0.5 and 0, with alpha 1 as there is no fourth pair.
            auto byte = [&](size_t at) { return std::stoi(s.substr(at, 2), nullptr, 16) / 255.f; };
            out = {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.f};
            return;
        }
    } else if (j.is_array() && (j.size() == 3 || j.size() == 4) &&
               std::all_of(j.begin(), j.end(), [](const Json& v) { return v.is_number(); })) {
        out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() == 4 ? j[3].get<float>() : 1.f};
        return;
    }
    // A string that is not valid hex also ends up here, since only a successful parse returns
    // above.
    c.fail(p, "expected a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a], got " + describeJson(j));
}

template <class Tag>
void FieldCodec<AssetRef<Tag>>::read(const Json& j, AssetRef<Tag>& out, ReadContext& c, const std::string& p) {
    if (j.is_null()) {
        out = {};
        return;
    }
    if (!j.is_string()) c.fail(p, "expected a path below assets/, got " + describeJson(j));
    std::string path = j.get<std::string>();
    // Checked while loading, so a missing file is reported with its JSON path; c.resources must be
    // set before any asset field is read.
    if (!c.resources->exists(path)) c.fail(p, "no such file below assets/: " + path);
    out = AssetRef<Tag>::fromPath(path);
}
// The body of read is only in this file, so each asset type used as a field needs its
// instantiation here to link.
template struct FieldCodec<Sprite>;
template struct FieldCodec<SoundClip>;
template struct FieldCodec<FontRef>;

namespace {
std::string refText(const Json& j, ReadContext& c, const std::string& p) {
    if (!j.is_string() || j.get<std::string>().size() < 2 || j.get<std::string>()[0] != '@')
        c.fail(p, "expected a reference \"@path/to/object\", got " + describeJson(j));
    return j.get<std::string>();
}
} // namespace

void readObjectRef(const Json& j, Ref<Object>& out, ReadContext& c, const std::string& p) {
    if (j.is_null()) {
        out = nullptr;
        return;
    }
    std::string target = refText(j, c, p);
    if (target.find('#') != std::string::npos) c.fail(p, "expected an object, got the component reference " + target);
    c.fixups.push_back({target, p,
                        [&out](Object* o, Component*) {
                            out = o;
                            return std::string();
                        },
                        false});
}

void FieldCodec<Ref<Object>>::copy(const Ref<Object>& s, Ref<Object>& d, CopyContext& c) { d = c.remap(s.get()); }

void deferComponentRef(const Json& j, ReadContext& c, const std::string& p, const std::string& typeName,
                       std::function<bool(Component*)> assign) {
    if (j.is_null()) {
        assign(nullptr);
        return;
    }
    std::string target = refText(j, c, p);
    if (target.find('#') == std::string::npos) target += "#" + typeName;
    c.fixups.push_back({target, p,
                        [assign, typeName](Object*, Component* comp) {
                            return assign(comp) ? std::string() : "expected a component of type " + typeName;
                        },
                        true});
}

Object* objectOf(Object* o) { return o; }
Object* objectOf(Component* c) { return c ? &c->object() : nullptr; }

const FieldInfo* TypeInfo::findField(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const OpInfo* TypeInfo::findOp(std::string_view n) const {
    for (auto& o : ops)
        if (o.name == n) return &o;
    return nullptr;
}

// Operations may share a name and differ in argument kind; the overload without a kind returns
// whichever was declared first.
const OpInfo* TypeInfo::findOp(std::string_view n, ArgKind kind) const {
    for (auto& o : ops)
        if (o.name == n && o.arg == kind) return &o;
    return nullptr;
}

// Fields that the JSON does not mention keep the value they already have in target, unless they
// are required.
void TypeInfo::readObject(void* target, const Json& j, ReadContext& ctx, const std::string& path) const {
    if (!j.is_object()) ctx.fail(path, "expected an object of type " + name + ", got " + describeJson(j));
    for (auto& [key, value] : j.items()) {
        const FieldInfo* f = findField(key);
        if (!f) ctx.fail(path + "/" + key, "unknown field of " + name);
        f->read(target, value, ctx, path + "/" + key);
    }
    checkRequired(j, ctx, path);
}

void TypeInfo::checkRequired(const Json& j, const ReadContext& ctx, const std::string& path) const {
    for (auto& f : fields)
        if (f.required && (!j.contains(f.name) || j[f.name].is_null()))
            ctx.fail(path + "/" + f.name,
                     (ctx.object.empty() ? "" : ctx.object + ": ") + name + "." + f.name + " is required and not set");
}

void TypeInfo::copyObject(const void* src, void* dst, CopyContext& ctx) const {
    for (auto& f : fields) f.copy(src, dst, ctx);
}

bool toOpArg(const Json& j, ArgKind kind, OpArg& out) {
    switch (kind) {
    case ArgKind::None: out = std::monostate{}; return j.is_null();
    case ArgKind::Int:
        // Whole floats pass as in the int32_t codec: 2.0 becomes 2, 2.5 does not fit.
        if (!j.is_number() || std::floor(j.get<double>()) != j.get<double>()) return false;
        out = j.get<int32_t>();
        return true;
    case ArgKind::Float:
        if (!j.is_number()) return false;
        out = j.get<float>();
        return true;
    case ArgKind::String:
        if (!j.is_string()) return false;
        out = j.get<std::string>();
        return true;
    case ArgKind::Bool:
        if (!j.is_boolean()) return false;
        out = j.get<bool>();
        return true;
    }
    return false;
}

// self() converts the Component pointer to the describing type before it becomes void*, as the two
// addresses can differ. The op must come from this component's type, and arg must hold the op's
// kind, or std::get throws.
void callOp(Component& c, const OpInfo& op, const OpArg& arg) { op.call(c.type().self(&c), arg); }

// A static inside the function exists from its first use, so registrations that run during static
// initialisation work in whatever order the source files are initialised.
std::unordered_map<std::string, const TypeInfo& (*)()>& Registry::components() {
    static std::unordered_map<std::string, const TypeInfo& (*)()> m;
    return m;
}

const TypeInfo* Registry::find(std::string_view name) {
    auto it = components().find(std::string(name));
    // The map stores functions, so a type's description is built when first asked for, not when it
    // is registered.
    return it == components().end() ? nullptr : &it->second();
}

} // namespace cr
