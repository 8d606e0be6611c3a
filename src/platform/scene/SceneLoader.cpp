#include "platform/scene/SceneLoader.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include "platform/core/Engine.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/resources/Resources.h"

namespace cr {
namespace {

// Arrays and objects inside one another, per file. The shipped files reach 13; every reader
// of the tree recurses, so a file nested thousands deep would take the stack down with it.
constexpr int maxNesting = 64;
// Files read through $include for one scene, and their bytes: a few small files that include
// each other many times over would expand without end. The shipped scenes read 25 (250 KB).
constexpr size_t maxIncludes = 256;
constexpr size_t maxIncludedBytes = 16 << 20;

Json parse(const std::string& file, const std::string& text) {
    const Json::parser_callback_t guard = [&](int depth, Json::parse_event_t event, Json&) {
        if (event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start)
            if (depth >= maxNesting)
                throw SceneError(file + ": nested deeper than " + std::to_string(maxNesting) + " arrays and objects");
        return true;
    };
    try {
        return Json::parse(text, guard, true, /*ignore_comments=*/true);
    } catch (const Json::parse_error& e) {
        // e.byte counts the bytes read up to and including the one in error.
        const std::string_view before(text.data(), std::min<size_t>(e.byte == 0 ? 0 : e.byte - 1, text.size()));
        const size_t line = 1 + size_t(std::count(before.begin(), before.end(), '\n'));
        const size_t lastBreak = before.rfind('\n');
        const size_t column = lastBreak == std::string_view::npos ? before.size() + 1 : before.size() - lastBreak;
        // The library's text after its own "[json.exception...] parse error at ...: " header.
        std::string what = e.what();
        size_t detail = what.find(": ", what.find("] "));
        what = detail == std::string::npos ? what : what.substr(detail + 2);
        throw SceneError(file + ":" + std::to_string(line) + ":" + std::to_string(column) +
                         ": not valid JSON: " + what);
    } catch (const Json::exception& e) {
        // Not only syntax: a number too large for a double (1e999) is an out_of_range.
        throw SceneError(file + ": not valid JSON: " + e.what());
    }
}

// `name` from the folder of `file`, as a path below the assets folder; one that would leave
// it (an absolute path, or more ".." than there are folders) is refused.
std::string includedPath(const std::string& file, const std::string& name) {
    const std::filesystem::path relative(name);
    const std::filesystem::path joined = (std::filesystem::path(file).parent_path() / relative).lexically_normal();
    if (relative.has_root_path() || joined.empty() || *joined.begin() == "..")
        throw SceneError(file + ": $include must stay inside the assets folder: " + name);
    return joined.generic_string();
}

// Where an included file landed in the expanded scene, by JSON path, and the text it was read as.
struct IncludeSite {
    std::string path;
    std::string file;
    std::string text;
};
using IncludeSites = std::vector<IncludeSite>;

// {"$include": "other.json"} stands for the content of that file, relative to the includer.
// `path` is where `j` lies in the expanded scene: one buffer the walk extends and cuts back.
void expandIncludes(const Resources& content, Json& j, const std::string& file, std::string& path, IncludeSites& sites,
                    int depth) {
    if (j.is_object() && j.size() == 1 && j.contains("$include")) {
        if (depth > 8) throw SceneError(file + ": includes nest too deep");
        if (!j["$include"].is_string()) throw SceneError(file + ": $include expects a file name");
        std::string inc = includedPath(file, j["$include"].get<std::string>());
        if (!content.exists(inc)) throw SceneError(file + ": included file not found: " + inc);
        std::string text = content.readText(inc);
        size_t bytes = text.size();
        for (const IncludeSite& site : sites) bytes += site.text.size();
        if (sites.size() >= maxIncludes || bytes > maxIncludedBytes)
            throw SceneError(file + ": including " + inc + " expands the scene past " + std::to_string(maxIncludes) +
                             " included files or " + std::to_string(maxIncludedBytes >> 20) + " MiB");
        try {
            j = parse(inc, text);
        } catch (const SceneError& e) {
            throw SceneError(std::string(e.what()) + " (included from " + file + ")");
        }
        sites.push_back({path, inc, std::move(text)});
        expandIncludes(content, j, inc, path, sites, depth + 1);
        return;
    }
    const size_t at = path.size();
    auto visit = [&](Json& v, const std::string& step) {
        if (!v.is_structured()) return; // only objects hold includes
        path += '/';
        path += step;
        expandIncludes(content, v, file, path, sites, depth);
        path.resize(at);
    };
    if (j.is_object())
        for (auto& [key, v] : j.items()) visit(v, key);
    else if (j.is_array())
        for (size_t i = 0; i < j.size(); ++i) visit(j[i], std::to_string(i));
}

// "main.json: /objects/1/x: what" becomes "... (in ui/templates.json at /x)" when the value
// came from an included file, so the message leads to the file to fix.
std::string withIncludeSite(const std::string& message, const std::string& file, const IncludeSites& sites) {
    std::string head = file + ": ";
    if (message.rfind(head, 0) != 0) return message;
    size_t end = message.find(": ", head.size());
    if (end == std::string::npos) return message;
    std::string path = message.substr(head.size(), end - head.size());
    const IncludeSite* best = nullptr;
    for (auto& site : sites)
        if (path.rfind(site.path, 0) == 0 && (path.size() == site.path.size() || path[site.path.size()] == '/') &&
            (!best || site.path.size() > best->path.size()))
            best = &site;
    if (!best) return message;
    std::string inner = path.substr(best->path.size());
    return message.substr(0, end) + " (in " + best->file + " at " + (inner.empty() ? "/" : inner) + ")" +
           message.substr(end);
}

void readRect(const Json& j, RectTransform& r, ReadContext& ctx, const std::string& path) {
    if (!j.is_object()) ctx.fail(path, "expected a rect object");
    for (auto& [key, v] : j.items()) {
        std::string p = path + "/" + key;
        if (key == "anchor") {
            if (!v.is_array() || v.size() != 4) ctx.fail(p, "expected [minX, minY, maxX, maxY]");
            Vec2 mn, mx;
            FieldCodec<Vec2>::read(Json::array({v[0], v[1]}), mn, ctx, p);
            FieldCodec<Vec2>::read(Json::array({v[2], v[3]}), mx, ctx, p);
            r.anchorMin = mn;
            r.anchorMax = mx;
        } else if (key == "pivot") {
            FieldCodec<Vec2>::read(v, r.pivot, ctx, p);
        } else if (key == "size") {
            FieldCodec<Vec2>::read(v, r.sizeDelta, ctx, p);
        } else if (key == "pos") {
            FieldCodec<Vec2>::read(v, r.position, ctx, p);
        } else if (key == "scale") {
            FieldCodec<Vec2>::read(v, r.scale, ctx, p);
        } else {
            ctx.fail(p, "unknown rect field (expected anchor, pivot, size, pos, scale)");
        }
    }
}

} // namespace

struct SceneReader {
    ReadContext ctx;

    std::unique_ptr<Object> readObject(const Json& j, Object* parent, const std::string& path) {
        if (!j.is_object()) ctx.fail(path, "expected an object");
        if (!j.contains("name") || !j["name"].is_string()) ctx.fail(path + "/name", "expected a string");
        auto o = std::make_unique<Object>(j["name"].get<std::string>());
        SceneLoader::setParentRaw(*o, parent);
        for (auto& [key, v] : j.items()) {
            std::string p = path + "/" + key;
            if (key == "name") continue;
            if (key == "active") {
                bool on = true;
                FieldCodec<bool>::read(v, on, ctx, p);
                SceneLoader::setActiveRaw(*o, on);
            } else if (key == "tag") {
                FieldCodec<std::string>::read(v, o->tag, ctx, p);
            } else if (key == "rect") {
                readRect(v, o->rect, ctx, p);
            } else if (key == "components") {
                if (!v.is_array()) ctx.fail(p, "expected a list of components");
                for (size_t i = 0; i < v.size(); ++i) readComponent(v[i], *o, p + "/" + std::to_string(i));
            } else if (key == "children") {
                if (!v.is_array()) ctx.fail(p, "expected a list of objects");
                for (size_t i = 0; i < v.size(); ++i)
                    SceneLoader::addChildRaw(*o, readObject(v[i], o.get(), p + "/" + std::to_string(i)));
            } else {
                ctx.fail(p, "unknown object field (expected name, active, tag, rect, components, children)");
            }
        }
        return o;
    }

    void readComponent(const Json& j, Object& o, const std::string& path) {
        if (!j.is_object() || !j.contains("type") || !j["type"].is_string())
            ctx.fail(path + "/type", "expected the component's type name");
        std::string type = j["type"].get<std::string>();
        const TypeInfo* info = Registry::find(type);
        if (!info || !info->create) ctx.fail(path + "/type", "unknown component type " + type);
        Component& c = SceneLoader::addComponentRaw(o, *info);
        ctx.object = o.name;
        for (const Object* up = o.parent(); up; up = up->parent()) ctx.object = up->name + "/" + ctx.object;
        for (auto& [key, v] : j.items()) {
            std::string p = path + "/" + key;
            if (key == "type") continue;
            if (key == "enabled") {
                bool on = true;
                FieldCodec<bool>::read(v, on, ctx, p);
                SceneLoader::setEnabledRaw(c, on);
                continue;
            }
            const FieldInfo* f = info->findField(key);
            if (!f) ctx.fail(p, "unknown field of " + type);
            f->read(info->self(&c), v, ctx, p);
        }
        info->checkRequired(j, ctx, path);
    }

    void resolve(const std::vector<std::unique_ptr<Object>>& roots) {
        for (auto& fx : ctx.fixups) {
            std::string target = fx.target.substr(1);
            std::string typeName;
            if (auto hash = target.find('#'); hash != std::string::npos) {
                typeName = target.substr(hash + 1);
                target = target.substr(0, hash);
            }
            std::string rootName = target.substr(0, target.find('/'));
            std::string rest = target.size() > rootName.size() ? target.substr(rootName.size() + 1) : "";
            Object* found = nullptr;
            for (auto& r : roots)
                if (r->name == rootName) {
                    found = rest.empty() ? r.get() : r->find(rest);
                    if (found) break;
                }
            if (!found) ctx.fail(fx.path, "no object at " + target);
            Component* comp = nullptr;
            if (fx.wantsComponent) {
                for (auto& c : found->components())
                    if (c->type().name == typeName) {
                        comp = c.get();
                        break;
                    }
                if (!comp) ctx.fail(fx.path, target + " has no component " + typeName);
            }
            std::string err = fx.assign(found, comp);
            if (!err.empty()) ctx.fail(fx.path, err);
        }
    }
};

void SceneLoader::setParentRaw(Object& o, Object* parent) { o.parentObject = parent; }
void SceneLoader::setActiveRaw(Object& o, bool on) { o.active = on; }
void SceneLoader::addChildRaw(Object& parent, std::unique_ptr<Object> child) {
    parent.kids.push_back(std::move(child));
}
void SceneLoader::setEnabledRaw(Component& c, bool on) { c.enabledSelf = on; }

Component& SceneLoader::addComponentRaw(Object& o, const TypeInfo& type) {
    auto c = type.create();
    c->owner = &o;
    c->typeInfo = &type;
    Component& raw = *c;
    o.comps.push_back(std::move(c));
    return raw;
}

namespace {

// A scene file parsed, with its includes expanded.
struct Expanded {
    Json doc;
    IncludeSites sites;
};

Expanded expand(const Resources& content, const std::string& file, const std::string& text) {
    Expanded e{parse(file, text), {}};
    std::string path;
    expandIncludes(content, e.doc, file, path, e.sites, 0);
    return e;
}

std::vector<std::unique_ptr<Object>> build(const Resources& content, const std::string& file, const Expanded& e) {
    const Json& j = e.doc;
    SceneReader reader;
    reader.ctx.file = std::filesystem::path(file).filename().string();
    reader.ctx.resources = &content;
    try {
        if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array())
            reader.ctx.fail("", "expected {\"objects\": [...]}");
        for (auto& [key, v] : j.items())
            if (key != "objects") reader.ctx.fail("/" + key, "unknown scene field (expected objects)");
        std::vector<std::unique_ptr<Object>> roots;
        const Json& objects = j["objects"];
        for (size_t i = 0; i < objects.size(); ++i)
            roots.push_back(reader.readObject(objects[i], nullptr, "/objects/" + std::to_string(i)));
        reader.resolve(roots);
        return roots;
    } catch (const SceneError& err) {
        throw SceneError(withIncludeSite(err.what(), reader.ctx.file, e.sites));
    }
}

// Every reload reads its scene again, and parsing it is most of the load: the expanded
// scene is kept for as long as its file and every file it includes read the same. Odds
// workers load scenes on several threads.
class ParsedScenes {
public:
    std::shared_ptr<const Expanded> get(const Resources& content, const std::string& file) {
        const std::string text = read(content, file);
        const std::filesystem::path where = content.resolve(file);
        {
            std::lock_guard lock(mutex);
            if (auto it = scenes.find(where);
                it != scenes.end() && it->second.text == text && includesSame(content, *it->second.scene))
                return it->second.scene;
        }
        auto scene = std::make_shared<const Expanded>(expand(content, file, text));
        std::lock_guard lock(mutex);
        scenes[where] = {scene, text};
        return scene;
    }

private:
    struct Entry {
        std::shared_ptr<const Expanded> scene; // with the texts its includes were read as
        std::string text;
    };
    static std::string read(const Resources& content, const std::string& file) {
        try {
            return content.readText(file);
        } catch (const std::exception& e) {
            throw SceneError(e.what());
        }
    }
    static bool includesSame(const Resources& content, const Expanded& scene) {
        // A file gone is left to the full load, which reports it.
        for (const IncludeSite& site : scene.sites)
            if (!content.exists(site.file) || read(content, site.file) != site.text) return false;
        return true;
    }

    std::mutex mutex;
    std::map<std::filesystem::path, Entry> scenes; // by the file's full path
};

// Shared by every engine of the process: an entry is the content of files, checked on every
// use, and holds no state of a game.
ParsedScenes& parsedScenes() {
    static ParsedScenes parsed;
    return parsed;
}

} // namespace

std::vector<std::unique_ptr<Object>> SceneLoader::load(const Resources& content, const std::string& file) {
    return build(content, file, *parsedScenes().get(content, file));
}

std::vector<std::unique_ptr<Object>> SceneCopies::load(const Resources& content, const std::string& file) {
    std::shared_ptr<const Expanded> parsed = parsedScenes().get(content, file);
    Kept& k = kept[file];
    if (k.source != parsed) {
        // Built before the old build goes, so a bad file leaves it kept as it was.
        k.roots = build(content, file, *parsed);
        k.source = parsed;
    }
    return Engine::copyRoots(k.roots);
}

Json SceneLoader::readJson(const Resources& content, const std::string& file) {
    try {
        return parse(file, content.readText(file));
    } catch (const SceneError&) {
        throw;
    } catch (const std::exception& e) {
        throw SceneError(e.what());
    }
}

std::vector<std::unique_ptr<Object>> SceneLoader::loadText(const Resources& content, const std::string& file,
                                                           const std::string& text) {
    return build(content, file, expand(content, file, text));
}

} // namespace cr
