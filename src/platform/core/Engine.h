#pragma once
#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/resources/Resources.h"

namespace cr {

class AudioOut;
class ChannelHost;
class HitBox;
class Http;
class HttpBackend;
struct Input;
class SettingsStore;
struct TypeInfo;
struct OpInfo;
struct CopyContext;

// Raised by an operation that cannot complete (for example a host call the host refuses).
// The engine ends the operation that raised it, logs it, and the frame goes on.
struct OperationFailed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Time {
    float deltaTime = 0;         // scaled seconds since the previous frame
    float unscaledDeltaTime = 0; // real seconds since the previous frame
    float timeScale = 1;
    double time = 0; // scaled seconds since start
    double unscaledTime = 0;
    long frameCount = 0;

    // Motion that must not jump after a stall (a dragged window, a breakpoint) steps by
    // steadyDeltaTime: deltaTime, but at most maxStep of real time. Timers take deltaTime.
    static constexpr float maxStep = 0.1f;
    float steadyDeltaTime() const { return std::min(unscaledDeltaTime, maxStep) * timeScale; }
};

struct Camera {
    float x = 540, y = 960, z = -10; // centre of the reference canvas
    float orthographicSize = 960;    // half the visible height in world units
};

namespace detail {
inline std::atomic<size_t> sharedSlots{0};
template <class T>
size_t sharedSlot() {
    static const size_t slot = sharedSlots++;
    return slot;
}
} // namespace detail

// The frame loop, the object tree and the services of one game. Engines are values: two
// may run side by side, also on two threads, and share nothing. An object reaches its
// engine through its tree (Object::engine(), Component::engine()). An engine and its
// objects stay on the thread that made them: handles resolve through that thread's table.
class Engine {
public:
    // The canvas every layout is computed in, in reference units.
    static constexpr Vec2 referenceCanvas{1080, 1920};

    explicit Engine(Resources content = Resources());
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // ---- services. The engine owns its log, random source, calendar, content folder and
    // ray-cast boxes. The settings store, channel host, audio output and HTTP backend belong
    // to whoever installs them: install() puts one in for the life of the returned Installed,
    // which puts back the one before it as it goes (a settings store commits then; fetches
    // still running in an HTTP backend are abandoned). It must not outlive the engine.
    class [[nodiscard]] Installed {
    public:
        Installed(Installed&& o) noexcept : undo(std::exchange(o.undo, {})) {}
        Installed& operator=(Installed&&) = delete;
        ~Installed() {
            if (undo) undo();
        }

    private:
        friend class Engine;
        explicit Installed(std::function<void()> u) : undo(std::move(u)) {}
        std::function<void()> undo;
    };
    Installed install(SettingsStore& store);
    Installed install(ChannelHost& host);
    Installed install(AudioOut& out);
    Installed install(HttpBackend& backend);

    Log& log() { return logBook; }
    const Log& log() const { return logBook; }
    Random& random() { return randomSource; }
    // The local calendar date, unless a script or test has set one.
    Clock& clock() { return calendar; }
    Resources& resources() { return content; }
    // Throws std::logic_error while no store is installed.
    SettingsStore& settings() const;
    // While none is installed, every call fails.
    ChannelHost& host() const;
    // A silent output while none is installed.
    AudioOut& audio() const;
    // The boxes a ray cast can hit, in the order they became active.
    std::vector<HitBox*>& hitBoxes() { return liveBoxes; }
    // One T for this engine, made on first use: state the game keeps for a whole run
    // (manager instances, flags) and that another engine must not see. A T that takes the
    // engine is made with it.
    template <class T>
    T& shared();

    // ---- the tree
    std::vector<std::unique_ptr<Object>>& roots() { return rootObjects; }
    Object* createObject(std::string name, Object* parent = nullptr);
    // Copies the whole subtree of `original` (names, rects, flags, tags and every component
    // with its described fields); references into the subtree point at the copies. The copy
    // is placed with its pivot at `worldPosition` and then attached to `parent` keeping it.
    Object* instantiate(const Object& original, Vec2 worldPosition, Object* parent);
    // Copies of whole trees as instantiate makes them, references among them pointing at the
    // copies; outside any engine and not woken.
    static std::vector<std::unique_ptr<Object>> copyRoots(const std::vector<std::unique_ptr<Object>>& originals);
    void destroy(Object& o); // at the end of the frame
    void surviveLoads(Object& root);
    // Takes loaded roots into the tree and wakes the active ones: every awake() of them, in
    // tree order, before any onEnable(); start() waits for the next frame.
    void addRoots(std::vector<std::unique_ptr<Object>> loaded);
    // First active object of that name: the roots first, then depth first.
    Object* findByName(std::string_view name) const;
    std::vector<Object*> findWithTag(std::string_view tag) const;
    template <class T>
    T* findComponent() const; // first live component of that type, in tree order

    // Commits the settings, destroys every root not marked to survive loads now, and takes
    // `loaded` in as addRoots does: what a scene load does to the tree.
    void replaceRoots(std::vector<std::unique_ptr<Object>> loaded);

    // ---- the frame
    // Runs one frame: messages, starts, pointer events, updates, delayed calls, destroys and
    // the settings commit, the scene system (a requested load), then layout. realSeconds is
    // the real time since the last frame.
    void frame(float realSeconds);
    Input& input() { return *inputState; }
    Time& time() { return timing; }
    Camera& camera() { return mainCamera; }
    Vec2 canvasSize() const { return referenceCanvas; }
    void setScreenSize(int w, int h) { screenW = w, screenH = h; }
    int screenWidth() const { return screenW; }
    int screenHeight() const { return screenH; }

    // ---- calls later and from elsewhere
    // Runs the named operation of `owner` after `seconds` (scaled time unless `unscaled`);
    // dropped if the owner is gone by then.
    void invoke(Component& owner, std::string_view op, float seconds, bool unscaled = false);
    // Real seconds until the next delayed call comes due; infinity when none will by time alone.
    float nextDelayedCallIn() const;
    // Thread-safe: delivered on the loop to the first active object named `objectName`,
    // whose components' operation `method` receives `text` (or nothing, if it takes none).
    void postMessage(std::string objectName, std::string method, std::string text);
    // Background fetches through the installed backend; their completions are delivered with
    // the messages. While no backend is installed, every fetch fails.
    Http& http() { return *fetches; }

    void quit() { quitting = true; }
    bool quitRequested() const { return quitting; }

    // Systems that other platform services plug in: pointer events (step 4), what ends a
    // frame after its destroys and commit (a requested scene load), and layout.
    std::function<void()> pointerSystem;
    std::function<void()> sceneSystem;
    std::function<void()> layoutSystem;
    void markLayoutDirty() { layoutDirty = true; }
    // Objects came, went, moved in the tree or switched on or off (components too).
    void markTreeChanged() {
        layoutDirty = updatesDirty = true;
        ++treeChanges;
    }
    // Counts markTreeChanged calls: what is kept about the tree is good while this stays.
    unsigned long treeVersion() const { return treeChanges; }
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
    // The frame's settings writes, as one transaction; nothing while no store is installed.
    void commitSettings();
    void answerWith(ChannelHost* h); // installs h and tells it which engine it answers to
    void activateSubtree(Object& o);
    void activateSubtrees(std::span<Object* const> tops);
    void awaken(Component& c);
    void deactivateSubtree(Object& o);
    void activateComponent(Component& c);
    void runStarts();
    void runUpdates();
    void runDelayed();
    void deliverMessages();
    void finishFrame();
    void destroyNow(Object& o);
    void collectActive(Object& o, std::vector<Component*>& out) const;
    static std::unique_ptr<Object> cloneTree(const Object& o, Object* parent, CopyContext& ctx);
    static void copyFields(CopyContext& ctx); // once every tree of a copy is cloned

    Log logBook;
    Random randomSource;
    Clock calendar;
    Resources content;
    SettingsStore* settingsStore = nullptr;
    ChannelHost* channelHost = nullptr;
    AudioOut* audioOut = nullptr;
    std::vector<HitBox*> liveBoxes;
    std::vector<std::shared_ptr<void>> sharedState; // by detail::sharedSlot

    std::vector<std::unique_ptr<Object>> rootObjects;
    std::vector<Ref<Object>> pendingDestroy;
    std::unique_ptr<Input> inputState;
    Time timing;
    Camera mainCamera;
    int screenW = 1080, screenH = 1920;
    bool quitting = false;
    bool layoutDirty = true;
    bool updatesDirty = true; // the components to update each frame are collected again
    unsigned long treeChanges = 0;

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
    std::unique_ptr<Http> fetches; // after the log it reports to

    std::vector<Ref<Component>> pendingStart;
    std::vector<Ref<Component>> starting; // the ones runStarts is going through
    std::vector<Component*> updateList;
    std::vector<Object*> waking; // objects being woken, for activateSubtrees
    CopyContext copyMaps;        // for instantiate
};

template <class T>
T& Engine::shared() {
    size_t slot = detail::sharedSlot<T>();
    if (slot >= sharedState.size()) sharedState.resize(slot + 1);
    if (!sharedState[slot]) {
        if constexpr (std::is_constructible_v<T, Engine&>) sharedState[slot] = std::make_shared<T>(*this);
        else
            sharedState[slot] = std::make_shared<T>();
    }
    return *static_cast<T*>(sharedState[slot].get());
}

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
