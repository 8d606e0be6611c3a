#include "platform/core/Engine.h"

#include <algorithm>
#include <limits>

#include "platform/audio/AudioOut.h"
#include "platform/host/ChannelHost.h"
#include "platform/input/Input.h"
#include "platform/net/Http.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/storage/SettingsStore.h"

namespace cr {

Engine::Engine(Resources c)
    : content(std::move(c)), inputState(std::make_unique<Input>()), fetches(std::make_unique<Http>(logBook)) {}

Engine::~Engine() {
    // Components still see a valid engine while they go.
    for (auto& r : rootObjects) destroyNow(*r);
    rootObjects.clear();
    commitSettings();
    answerWith(nullptr);
}

void Engine::commitSettings() {
    if (settingsStore) settingsStore->commit();
}

SettingsStore& Engine::settings() const {
    if (!settingsStore)
        throw std::logic_error("the engine's settings were asked for before a settings store was installed");
    return *settingsStore;
}

Engine::Installed Engine::install(SettingsStore& store) {
    // What is still pending goes in as the store leaves, while the log it reports to is alive.
    return Installed([this, &store, before = std::exchange(settingsStore, &store)] {
        store.commit();
        settingsStore = before;
    });
}

Engine::Installed Engine::install(AudioOut& out) {
    return Installed([this, before = std::exchange(audioOut, &out)] { audioOut = before; });
}

Engine::Installed Engine::install(ChannelHost& h) {
    ChannelHost* before = channelHost;
    answerWith(&h);
    return Installed([this, before] { answerWith(before); });
}

void Engine::answerWith(ChannelHost* h) {
    if (channelHost) channelHost->installedIn = nullptr;
    channelHost = h;
    if (h) h->installedIn = this;
}

Engine::Installed Engine::install(HttpBackend& backend) {
    return Installed([this, before = fetches->use(&backend)] { fetches->use(before); });
}

ChannelHost& Engine::host() const { return channelHost ? *channelHost : ChannelHost::none(); }
AudioOut& Engine::audio() const { return audioOut ? *audioOut : AudioOut::silent(); }

Object* Engine::createObject(std::string name, Object* parent) {
    auto o = std::make_unique<Object>(std::move(name));
    Object* raw = o.get();
    o->parentObject = parent;
    if (!parent) o->tree = this;
    (parent ? parent->kids : rootObjects).push_back(std::move(o));
    markTreeChanged();
    return raw;
}

std::unique_ptr<Object> Engine::cloneTree(const Object& o, Object* parent, CopyContext& ctx) {
    auto copy = std::make_unique<Object>(o.name);
    copy->tag = o.tag;
    copy->rect = o.rect;
    copy->active = o.active;
    copy->parentObject = parent;
    ctx.objects.emplace_back(&o, copy.get());
    copy->comps.reserve(o.comps.size());
    for (auto& c : o.comps) {
        auto n = c->typeInfo->create();
        n->owner = copy.get();
        n->typeInfo = c->typeInfo;
        n->enabledSelf = c->enabledSelf;
        ctx.components.emplace_back(c.get(), n.get());
        copy->comps.push_back(std::move(n));
    }
    copy->kids.reserve(o.kids.size());
    for (auto& k : o.kids) copy->kids.push_back(cloneTree(*k, copy.get(), ctx));
    return copy;
}

void Engine::copyFields(CopyContext& ctx) {
    auto byOriginal = [](const auto& a, const auto& b) { return std::less<>{}(a.first, b.first); };
    std::sort(ctx.objects.begin(), ctx.objects.end(), byOriginal);
    std::sort(ctx.components.begin(), ctx.components.end(), byOriginal);
    for (auto& [from, to] : ctx.components) {
        const TypeInfo& t = *from->typeInfo;
        t.copyObject(t.constSelf(from), t.self(to), ctx);
    }
}

std::vector<std::unique_ptr<Object>> Engine::copyRoots(const std::vector<std::unique_ptr<Object>>& originals) {
    CopyContext ctx;
    std::vector<std::unique_ptr<Object>> copies;
    copies.reserve(originals.size());
    for (auto& o : originals) copies.push_back(cloneTree(*o, nullptr, ctx));
    copyFields(ctx);
    return copies;
}

Object* Engine::instantiate(const Object& original, Vec2 worldPosition, Object* parent) {
    // The maps' buffers go from copy to copy: copies are many and small, and fresh maps
    // would be a good part of their allocations. They are back before any hook can copy.
    CopyContext ctx = std::move(copyMaps);
    ctx.objects.clear();
    ctx.components.clear();
    auto copy = cloneTree(original, nullptr, ctx);
    copyFields(ctx);
    copyMaps = std::move(ctx);
    // Placed as a root first: that is the space `worldPosition` is given in.
    Object* raw = copy.get();
    raw->tree = this;
    raw->setWorldPosition(worldPosition);
    if (parent) {
        // Attached before any hook runs, so an inactive parent keeps the copy asleep.
        Vec2 wp = raw->worldPosition();
        raw->parentObject = parent;
        parent->kids.push_back(std::move(copy));
        raw->keepWorld(wp, raw->rect.scale, parent->placement());
    } else {
        rootObjects.push_back(std::move(copy));
    }
    markTreeChanged();
    if (raw->activeInHierarchy()) activateSubtree(*raw);
    return raw;
}

void Engine::destroy(Object& o) {
    if (o.dying) return;
    markTreeChanged();
    o.dying = true;
    pendingDestroy.emplace_back(&o);
}

void Engine::surviveLoads(Object& o) {
    if (o.parentObject) o.setParent(nullptr, true);
    o.survives = true;
}

namespace {
Object* findAwake(const Object& o, std::string_view name) {
    for (auto& k : o.children()) {
        if (!k->activeSelf() || k->destroyRequested()) continue;
        if (k->name == name) return k.get();
        if (Object* f = findAwake(*k, name)) return f;
    }
    return nullptr;
}

template <class F>
void walk(Object& o, const F& fn, bool includeInactive) {
    if (!includeInactive && !o.activeSelf()) return;
    fn(o);
    for (size_t i = 0; i < o.childCount(); ++i) walk(*o.child(i), fn, includeInactive);
}
} // namespace

Object* Engine::findByName(std::string_view name) const {
    for (auto& r : rootObjects)
        if (r->name == name && r->active && !r->dying) return r.get();
    for (auto& r : rootObjects)
        if (r->active && !r->dying)
            if (Object* f = findAwake(*r, name)) return f;
    return nullptr;
}

std::vector<Object*> Engine::findWithTag(std::string_view tag) const {
    std::vector<Object*> out;
    forEachObject([&](Object& o) {
        if (o.tag == tag && !o.dying) out.push_back(&o);
    });
    return out;
}

void Engine::forEachObject(const std::function<void(Object&)>& fn, bool includeInactive) const {
    for (size_t i = 0; i < rootObjects.size(); ++i) walk(*rootObjects[i], fn, includeInactive);
}

void Engine::logFailure(Component& c, const char* what, const OperationFailed& e) {
    logBook.warn(c.type().name + "." + what + " failed: " + e.what());
}

void Engine::awaken(Component& c) {
    if (c.awoken) return;
    c.awoken = true;
    runGuarded(c, "awake", [&] { c.awake(); });
}

void Engine::activateComponent(Component& c) {
    awaken(c);
    if (c.enabledSelf && !c.enableCalled && c.owner->activeInHierarchy()) {
        c.enableCalled = true;
        runGuarded(c, "onEnable", [&] { c.onEnable(); });
    }
    if (!c.started) pendingStart.emplace_back(&c);
    markTreeChanged();
}

void Engine::activateSubtree(Object& o) {
    Object* top = &o;
    activateSubtrees({&top, 1});
}

namespace {
void collectAwake(Object& o, std::vector<Object*>& out) {
    if (!o.activeSelf()) return;
    out.push_back(&o);
    for (auto& k : o.children()) collectAwake(*k, out);
}
} // namespace

void Engine::activateSubtrees(std::span<Object* const> tops) {
    // Two passes over what wakes together: every creation hook, then every enable hook. So a
    // manager has made itself before anything it serves is enabled or runs, wherever the file
    // lists it. Hooks may add components, reparent, create or switch objects meanwhile: the
    // objects are taken from a snapshot (kept on one stack for nested wakes), each is woken
    // only while it is still active, and a component added meanwhile woke as it came.
    size_t from = waking.size();
    for (Object* o : tops) collectAwake(*o, waking);
    size_t to = waking.size();
    for (size_t i = from; i < to; ++i) {
        Object* o = waking[i];
        size_t count = o->comps.size();
        for (size_t k = 0; k < count && o->activeInHierarchy(); ++k) awaken(*o->comps[k]);
    }
    for (size_t i = from; i < to; ++i) {
        Object* o = waking[i];
        for (size_t k = 0; k < o->comps.size() && o->activeInHierarchy(); ++k) activateComponent(*o->comps[k]);
    }
    waking.resize(from);
}

// `o` has just gone out of the active hierarchy; its children that were off already are.
void Engine::deactivateSubtree(Object& o) {
    for (auto& c : o.comps)
        if (c->enableCalled) {
            c->enableCalled = false;
            runGuarded(*c, "onDisable", [&] { c->onDisable(); });
        }
    for (auto& k : o.kids)
        if (k->active) deactivateSubtree(*k);
}

void Engine::collectActive(Object& o, std::vector<Component*>& out) const {
    if (!o.active || o.dying) return;
    for (auto& c : o.comps)
        if (c->enabledSelf && c->started && c->typeInfo->hasUpdate) out.push_back(c.get());
    for (auto& k : o.kids) collectActive(*k, out);
}

void Engine::runStarts() {
    // Swapped with a list kept for the purpose, so neither buffer is given back and grown
    // again each frame.
    starting.swap(pendingStart);
    for (auto& r : starting) {
        Component* c = r.get();
        if (!c || c->started || c->owner->dying) continue;
        if (!c->isActiveAndEnabled()) {
            pendingStart.push_back(r); // starts once it becomes active
            continue;
        }
        c->started = true;
        if (c->typeInfo->hasUpdate) updatesDirty = true; // it joins the updates
        runGuarded(*c, "start", [&] { c->start(); });
    }
    starting.clear();
}

void Engine::runUpdates() {
    // Collected again only after the tree changed. Nothing is freed before the end of the
    // frame, so the list stays valid while it runs; a component switched off by an earlier
    // one this frame is skipped.
    if (updatesDirty) {
        updatesDirty = false;
        updateList.clear();
        for (size_t i = 0; i < rootObjects.size(); ++i) collectActive(*rootObjects[i], updateList);
    }
    for (Component* c : updateList)
        if (c->enabledSelf && !c->owner->dying && c->owner->activeInHierarchy())
            runGuarded(*c, "update", [&] { c->update(); });
}

void Engine::invoke(Component& owner, std::string_view op, float seconds, bool unscaled) {
    const OpInfo* info = owner.type().findOp(op, ArgKind::None);
    if (!info) throw std::logic_error(owner.type().name + " has no operation " + std::string(op) + " to call later");
    delayed.push_back({Ref<Component>(&owner), info, seconds, unscaled});
}

float Engine::nextDelayedCallIn() const {
    float next = std::numeric_limits<float>::infinity();
    for (const Delayed& d : delayed) {
        float rate = d.unscaled ? 1 : timing.timeScale;
        if (rate > 0) next = std::min(next, std::max(0.f, d.remaining) / rate);
    }
    return next;
}

void Engine::runDelayed() {
    size_t n = delayed.size();
    std::vector<Delayed> due;
    for (size_t i = 0; i < n; ++i) {
        Delayed& d = delayed[i];
        d.remaining -= d.unscaled ? timing.unscaledDeltaTime : timing.deltaTime;
        if (d.remaining <= 0) due.push_back(d);
    }
    delayed.erase(std::remove_if(delayed.begin(), delayed.begin() + static_cast<long>(n),
                                 [](const Delayed& d) { return d.remaining <= 0; }),
                  delayed.begin() + static_cast<long>(n));
    for (auto& d : due) {
        Component* c = d.owner.get();
        if (!c || c->owner->dying) continue;
        runGuarded(*c, d.op->name.c_str(), [&] { callOp(*c, *d.op, OpArg{}); });
    }
}

void Engine::postMessage(std::string objectName, std::string method, std::string text) {
    std::lock_guard lock(messageLock);
    messages.push_back({std::move(objectName), std::move(method), std::move(text)});
}

void Engine::deliverMessages() {
    std::vector<Message> batch;
    {
        std::lock_guard lock(messageLock);
        batch.swap(messages);
    }
    for (auto& m : batch) {
        Object* target = findByName(m.object);
        bool delivered = false;
        if (target) {
            std::vector<Component*> comps;
            for (auto& c : target->comps) comps.push_back(c.get());
            for (Component* c : comps) {
                if (const OpInfo* op = c->type().findOp(m.method, ArgKind::String)) {
                    runGuarded(*c, op->name.c_str(), [&] { callOp(*c, *op, OpArg{m.text}); });
                    delivered = true;
                } else if (const OpInfo* bare = c->type().findOp(m.method, ArgKind::None)) {
                    runGuarded(*c, bare->name.c_str(), [&] { callOp(*c, *bare, OpArg{}); });
                    delivered = true;
                }
            }
        }
        if (!delivered)
            logBook.warn("message " + m.method + " for \"" + m.object + "\" has no receiver" +
                         (target ? "" : ": no active object of that name"));
    }
    fetches->deliver();
}

void Engine::destroyNow(Object& o) {
    for (auto& c : o.comps) {
        if (c->enableCalled) {
            c->enableCalled = false;
            runGuarded(*c, "onDisable", [&] { c->onDisable(); });
        }
        if (c->awoken) runGuarded(*c, "onDestroy", [&] { c->onDestroy(); });
    }
    for (auto& k : o.kids) destroyNow(*k);
}

void Engine::finishFrame() {
    std::vector<Ref<Object>> doomed;
    doomed.swap(pendingDestroy);
    for (auto& r : doomed) {
        Object* o = r.get();
        if (!o) continue; // went with an ancestor
        destroyNow(*o);
        auto& list = o->parentObject ? o->parentObject->kids : rootObjects;
        auto it = std::find_if(list.begin(), list.end(), [o](auto& p) { return p.get() == o; });
        if (it != list.end()) list.erase(it);
        markTreeChanged();
    }
    // The frame's writes are one player action: they reach the file together, before a scene
    // load adds writes of its own.
    commitSettings();
    if (sceneSystem) sceneSystem();
}

void Engine::replaceRoots(std::vector<std::unique_ptr<Object>> loaded) {
    commitSettings();
    std::vector<std::unique_ptr<Object>> keep;
    for (auto& r : rootObjects) {
        if (r->survives && !r->dying) keep.push_back(std::move(r));
        else
            destroyNow(*r);
    }
    rootObjects = std::move(keep);
    pendingDestroy.clear();
    addRoots(std::move(loaded));
}

void Engine::addRoots(std::vector<std::unique_ptr<Object>> loaded) {
    std::vector<Object*> fresh;
    for (auto& o : loaded) {
        o->tree = this;
        fresh.push_back(o.get());
        rootObjects.push_back(std::move(o));
    }
    markTreeChanged();
    activateSubtrees(fresh);
}

void Engine::ensureLayout() {
    if (layoutDirty && layoutSystem) {
        layoutDirty = false;
        layoutSystem();
    }
}

void Engine::frame(float realSeconds) {
    timing.unscaledDeltaTime = realSeconds;
    timing.deltaTime = realSeconds * timing.timeScale;
    timing.time += timing.deltaTime;
    timing.unscaledTime += realSeconds;
    ++timing.frameCount;

    deliverMessages();
    runStarts();
    if (pointerSystem) pointerSystem();
    runUpdates();
    runDelayed();
    finishFrame();
    // Arrangements change only when the tree or a size does; moving an object does not.
    ensureLayout();
}

} // namespace cr
