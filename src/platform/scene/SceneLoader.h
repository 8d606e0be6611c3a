#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/resources/Resources.h"

namespace cr {

// Scene files to objects, in two phases: every object and component is created and its
// fields read, then references ("@Root/child/child" or "@path#Type") are resolved. Nothing
// runs: the engine wakes the objects once they are in the tree. Errors name the file, the
// JSON path and what was expected:
//   main.json: /objects/0/components/0/rollPanel: Canvas: CasesSort.rollPanel is required and not set
//   scenes/ui/part.json:3:12: not valid JSON: ... (included from scenes/main.json)
// A value that came from an included file adds "(in that file at /its/path)" after the path.
// Fields a type declares with Describe::required must be present and not null.
//
// Creation order. Once a load is in the tree, the engine runs every awake() of its active
// objects, in tree order, before any onEnable() of them; start() runs at the start of the next
// frame. So a process-wide manager (the ad manager, the language manager) has made itself in
// awake() before any other component of the scene is enabled or first runs, wherever the file
// lists it. A copy (instantiate) and an object switched on wake the same way.
class SceneLoader {
public:
    // `file` and every asset a field names are below the content folder `content`.
    static std::vector<std::unique_ptr<Object>> load(const Resources& content, const std::string& file);
    // `file` names the text in messages and anchors "$include" paths.
    static std::vector<std::unique_ptr<Object>> loadText(const Resources& content, const std::string& file,
                                                         const std::string& text);
    // A content file that is not a scene (a list of records, say) as JSON, read as scene
    // files are: comments allowed, nesting bounded, errors "file:line:column: ...". No
    // "$include" is expanded.
    static Json readJson(const Resources& content, const std::string& file);

private:
    friend struct SceneReader;
    friend class SceneCopies;
    static void setParentRaw(Object& o, Object* parent);
    static void setActiveRaw(Object& o, bool on);
    static void addChildRaw(Object& parent, std::unique_ptr<Object> child);
    static void setEnabledRaw(Component& c, bool on);
    static Component& addComponentRaw(Object& o, const TypeInfo& type);
};

// Loads that build each scene once and copy that build afterwards, references remapped as a
// copy remaps them: a reload costs a copy, not reading every field by name. The build is made
// again once the scene file or a file it includes reads differently; an asset a field names
// is not looked for again while they read the same. One per engine: the kept objects hold
// handles of the engine's thread.
class SceneCopies {
public:
    std::vector<std::unique_ptr<Object>> load(const Resources& content, const std::string& file);

private:
    struct Kept {
        std::shared_ptr<const void> source; // the parsed files it was built from
        std::vector<std::unique_ptr<Object>> roots;
    };
    std::map<std::string, Kept> kept; // by file, as loads name it
};

} // namespace cr
