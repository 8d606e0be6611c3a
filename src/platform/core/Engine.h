#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Object.h"
#include "platform/input/Input.h"
#include "platform/net/HttpClient.h"

namespace cr {

struct TypeInfo;
struct OpInfo;
struct CopyContext;

// Raised by an operation that cannot complete (for example a host call the host refuses).
// The engine ends the operation that raised it, logs it, and the frame goes on.
struct OperationFailed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Time {
    float deltaTime = 0;          // scaled seconds since the previous frame
    float unscaledDeltaTime = 0;  // real seconds since the previous frame
    float timeScale = 1;
    double time = 0;              // scaled seconds since start
    double unscaledTime = 0;
    long frameCount = 0;
};

struct Camera {
    float x = 540, y = 960, z = -10; // centre of the reference canvas
    float orthographicSize = 960;     // half the visible height in world units
};

// Build index -> scene file below assets/, read from assets/scenes/build.json.
struct BuildList {
    std::vector<std::string> scenes;
    static BuildList load(const std::string& file); // throws SceneError
};

// The frame loop and the object tree. One engine runs at a time; components reach it
// through Engine::current().
class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& current();
    static bool exists();

    // ---- the tree
    std::vector<std::unique_ptr<Object>>& roots() { return rootObjects; }
    Object* createObject(std::string name, Object* parent = nullptr);
    // Copies the whole subtree of `original` (names, rects, flags, tags and every component
    // with its described fields); references into the subtree point at the copies. The copy
    // is placed with its pivot at `worldPosition` and then attached to `parent` keeping it.
    Object* instantiate(const Object& original, Vec2 worldPosition, Object* parent);
    void destroy(Object& o); // at the end of the frame
    void surviveLoads(Object& root);
    // Takes loaded roots into the tree and wakes the active ones, in order.
    void addRoots(std::vector<std::unique_ptr<Object>> loaded);
    // First active object of that name: the roots first, then depth first.
    Object* findByName(std::string_view name) const;
    std::vector<Object*> findWithTag(std::string_view tag) const;
    template <class T>
    T* findComponent() const; // first live component of that type, in tree order

    // ---- scenes
    void setBuildList(BuildList list) { build = std::move(list); }
    const BuildList& buildList() const { return build; }
    void loadScene(int buildIndex); // at the end of the frame
    void loadSceneNow(int buildIndex);
    int activeBuildIndex() const { return activeIndex; }

    // ---- the frame
    // Runs one frame: messages, starts, pointer events, updates, delayed calls, destroys and
    // a pending scene load, then layout. realSeconds is the real time since the last frame.
    void frame(float realSeconds);
    Input& input() { return inputState; }
    Time& time() { return clock; }
    Camera& camera() { return mainCamera; }
    Vec2 canvasSize() const { return canvas; }
    void setScreenSize(int w, int h) { screenW = w, screenH = h; }
    int screenWidth() const { return screenW; }
    int screenHeight() const { return screenH; }

    // ---- calls later and from elsewhere
    // Runs the named operation of `owner` after `seconds` (scaled time unless `unscaled`);
    // dropped if the owner is gone by then.
    void invoke(Component& owner, std::string_view op, float seconds, bool unscaled = false);
    // Thread-safe: delivered on the loop to the first active object named `objectName`,
    // whose components' operation `method` receives `text` (or nothing, if it takes none).
    void postMessage(std::string objectName, std::string method, std::string text);
    // Background fetches; their completions are delivered with the messages.
    HttpClient& http() { return httpClient; }

    void quit() { quitting = true; }
    bool quitRequested() const { return quitting; }

    // Systems that other platform services plug in: pointer events (step 4) and layout.
    std::function<void()> pointerSystem;
    std::function<void()> layoutSystem;
    void markLayoutDirty() { layoutDirty = true; }
    // Objects came, went, moved in the tree or switched on or off (components too).
    void markTreeChanged() { layoutDirty = updatesDirty = true; }
    // Lays out now if anything changed since the last layout.
    void ensureLayout();
    // Runs a hook or operation; an OperationFailed ends it with a log line.
    template <class F>
    void runGuarded(Component& c, const char* what, F&& fn) {
        try {
            fn();
        } catch (const OperationFailed& e) {
            logFailure(c, what, e);
        }
    }

    // Tree walk in frame order, including inactive objects when asked.
    void forEachObject(const std::function<void(Object&)>& fn, bool includeInactive = false) const;

private:
    friend class Object;
    friend class Component;
    void logFailure(Component& c, const char* what, const OperationFailed& e);
    void activateSubtree(Object& o);
    void deactivateSubtree(Object& o);
    void activateComponent(Component& c);
    void runStarts();
    void runUpdates();
    void runDelayed();
    void deliverMessages();
    void finishFrame();
    void destroyNow(Object& o);
    void collectActive(Object& o, std::vector<Component*>& out) const;
    std::unique_ptr<Object> cloneTree(const Object& o, Object* parent, CopyContext& ctx);

    std::vector<std::unique_ptr<Object>> rootObjects;
    std::vector<Ref<Object>> pendingDestroy;
    BuildList build;
    int activeIndex = -1;
    int pendingLoad = -1;
    Input inputState;
    Time clock;
    Camera mainCamera;
    Vec2 canvas{1080, 1920};
    int screenW = 1080, screenH = 1920;
    bool quitting = false;
    bool layoutDirty = true;
    bool updatesDirty = true; // the components to update each frame are collected again

    struct Delayed {
        Ref<Component> owner;
        const OpInfo* op;
        float remaining;
        bool unscaled;
    };
    std::vector<Delayed> delayed;

    struct Message {
        std::string object, method, text;
    };
    std::mutex messageLock;
    std::vector<Message> messages;
    HttpClient httpClient;

    std::vector<Ref<Component>> pendingStart;
    std::vector<Ref<Component>> starting; // the ones runStarts is going through
    std::vector<Component*> updateList;
    std::vector<Object*> waking; // children still to wake, for activateSubtree
    CopyContext copyMaps;        // for instantiate
};

template <class T>
T* Engine::findComponent() const {
    T* found = nullptr;
    forEachObject([&](Object& o) {
        if (!found && !o.destroyRequested())
            for (auto& c : o.components())
                if (auto* t = dynamic_cast<T*>(c.get()); t && !found) found = t;
    });
    return found;
}

} // namespace cr
