/*
 * Runs small worlds written as JSON through the engine and checks when things happen: hooks on
 * load and activation, then messages, starts, updates and delayed calls within a frame, and store
 * commits, scene loads and destruction at its end. Probe components append every hook to one
 * shared event list, so the order across objects can be compared as a whole. The fixture empties
 * that list before each test, and the tests clear it again just before the step they measure.
 * Others check copying, reparenting and the enable and disable counts.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/scene/SceneManager.h"
#include "support/TestWorld.h"

namespace cr {
namespace {

// The list is static and outlives a test, so entries of an earlier test would stay in it without
// the clear in the fixture's constructor.
std::vector<std::string>& events() {
    static std::vector<std::string> e;
    return e;
}

struct ProbeRecord {
    static constexpr const char* typeName = "ProbeRecord";
    // These names are the keys used for a record in the JSON worlds. The reference sits inside a
    // list element, so a copy has to look into nested records to remap it.
    static void describe(Describe<ProbeRecord>& d) {
        d.field("ref", &ProbeRecord::ref);
        d.field("nums", &ProbeRecord::nums);
    }
    Ref<Object> ref;
    std::vector<int32_t> nums;
};

// Records its hooks and holds references of every kind a copy has to remap.
class Probe : public Component {
public:
    static constexpr const char* typeName = "Probe";
    // The field names match the JSON keys, and the op names match the strings passed to invoke and
    // postMessage. Renaming one here means changing the worlds and calls below too.
    static void describe(Describe<Probe>& d) {
        d.field("label", &Probe::label);
        d.field("target", &Probe::target);
        d.field("outside", &Probe::outside);
        d.field("peer", &Probe::peer);
        d.field("records", &Probe::records);
        d.op("ping", &Probe::ping);
        d.op("hear", &Probe::hear);
    }
    std::string label;
    // In the copy test, target points to an object inside the copied subtree, outside to one
    // beyond it, and peer to a component instead of an object.
    Ref<Object> target;
    Ref<Object> outside;
    Ref<Probe> peer;
    std::vector<ProbeRecord> records;

    // The label is read when the hook runs, so entries such as "a:awake" also show that the fields
    // were filled before awake.
    void note(const std::string& what) { events().push_back(label + ":" + what); }
    void awake() override { note("awake"); }
    void onEnable() override { note("enable"); }
    void start() override { note("start"); }
    void update() override { note("update"); }
    void onDestroy() override { note("destroy"); }
    void ping() { note("ping"); }
    void hear(std::string text) { note("hear " + text); }
};
CASEROLL_COMPONENT(Probe);

struct EngineTest : ::testing::Test {
    test::TestWorld world;
    // Members are initialised in declaration order, so this reference has to stay below world.
    Engine& engine = world.engine;
    EngineTest() { events().clear(); }
    // For "Holder/Template/Child" the root is "Holder", and "Template/Child" goes to its find; the
    // +1 skips the slash. A path without a slash is the root name itself. The first root of that
    // name decides the result, and null comes back when no root has it.
    Object* find(const std::string& path) {
        std::string root = path.substr(0, path.find('/'));
        for (auto& r : engine.roots())
            if (r->name == root) return path == root ? r.get() : r->find(path.substr(root.size() + 1));
        return nullptr;
    }
};

TEST_F(EngineTest, CopyRemapsReferencesInsideTheSubtreeAndKeepsOutsideOnes) {
    world.add(R"({"objects": [
      {"name": "Holder", "active": false, "children": [
        {"name": "Template", "tag": "T", "rect": {"size": [30, 40]}, "components": [
          {"type": "Probe", "label": "t", "target": "@Holder/Template/Child", "outside": "@Other",
           "peer": "@Holder/Template/Child#Probe",
           "records": [{"ref": "@Holder/Template/Child", "nums": [1, 2]}, {"ref": "@Other", "nums": []}]}],
         "children": [{"name": "Child", "active": false, "components": [{"type": "Probe", "label": "c"}]}]}]},
      {"name": "Other"}]})");
    Object* tmpl = find("Holder/Template");
    Object* other = find("Other");
    // The template sleeps under its inactive holder, but the copy is placed under the active
    // Other, so its awake and enable run during this call.
    Object* copy = engine.instantiate(*tmpl, {0, 0}, other);

    auto* p = copy->getComponent<Probe>();
    Object* child = copy->find("Child");
    ASSERT_NE(child, nullptr);
    // Remapped to the copy's own Child. A plain field copy would leave the template's Child here.
    EXPECT_EQ(p->target.get(), child);
    EXPECT_EQ(p->outside.get(), other);
    EXPECT_EQ(p->peer.get(), child->getComponent<Probe>());
    ASSERT_EQ(p->records.size(), 2u);
    EXPECT_EQ(p->records[0].ref.get(), child);
    EXPECT_EQ(p->records[0].nums, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(p->records[1].ref.get(), other);
    EXPECT_EQ(copy->tag, "T");
    // The child's own inactive flag is copied as well, which is why its Probe adds no events.
    EXPECT_FALSE(child->activeSelf());
    EXPECT_EQ(copy->size().x, 30);
    // The template's own references still point into the template.
    EXPECT_EQ(tmpl->getComponent<Probe>()->target.get(), tmpl->find("Child"));
    // Only the visible copy woke; the template under its inactive holder and the hidden child did not.
    EXPECT_EQ(events(), (std::vector<std::string>{"t:awake", "t:enable"}));
}

TEST_F(EngineTest, DestroyWaitsForTheFrameEndThenEveryReferenceReadsEmpty) {
    world.add(R"({"objects": [{"name": "A", "components": [{"type": "Probe", "label": "a"}],
                                "children": [{"name": "B", "components": [{"type": "Probe", "label": "b"}]}]}]})");
    // Held as Ref rather than raw pointers, because the test still asks about them after the
    // objects are gone.
    Ref<Object> a = find("A");
    Ref<Object> b = find("A/B");
    Ref<Probe> pb = b->getComponent<Probe>();
    // Queued before the destroy, so the 60 frames at the end can show that it never fires.
    engine.invoke(*pb, "ping", 0.5f);
    world.frames(1);
    engine.destroy(*a);
    EXPECT_TRUE(a) << "still there until the frame ends";
    events().clear();
    world.frames(1);
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
    EXPECT_FALSE(pb);
    // Nothing ran for the doomed objects in their last frame but their goodbyes.
    EXPECT_EQ(events(), (std::vector<std::string>{"a:destroy", "b:destroy"}));
    events().clear();
    world.frames(60);
    EXPECT_TRUE(events().empty()) << "the delayed call of a destroyed owner is dropped";
}

// The window sleeps until the next delayed call when nothing else happens.
TEST_F(EngineTest, NextDelayedCallIsDueInRealSeconds) {
    world.add(R"({"objects": [{"name": "P", "components": [{"type": "Probe", "label": "p"}]}]})");
    auto* p = find("P")->getComponent<Probe>();
    const float never = std::numeric_limits<float>::infinity();
    EXPECT_EQ(engine.nextDelayedCallIn(), never);
    // The delays count game time by default: 2 s at scale 0 never come due, and at scale 0.5 they
    // take 2 / 0.5 = 4 real seconds.
    engine.time().timeScale = 0;
    engine.invoke(*p, "ping", 2);
    EXPECT_EQ(engine.nextDelayedCallIn(), never) << "scaled time stands still";
    engine.time().timeScale = 0.5f;
    EXPECT_FLOAT_EQ(engine.nextDelayedCallIn(), 4);
    // The last argument makes this delay count real time, whatever the scale. Its 3 s beat the
    // other call's 4, and the nearest call is the one reported.
    engine.invoke(*p, "ping", 3, true);
    EXPECT_FLOAT_EQ(engine.nextDelayedCallIn(), 3);
    // After one real second the unscaled call has 3 - 1 = 2 s left. The scaled one has 2 - 0.5 =
    // 1.5 s of game time, or 3 real seconds, so 2 is the nearer.
    engine.frame(1);
    EXPECT_FLOAT_EQ(engine.nextDelayedCallIn(), 2);
    engine.frame(2.5f);
    // The unscaled one ran; the scaled one has 2 - 3.5 * 0.5 = 0.25 s of game time left.
    EXPECT_FLOAT_EQ(engine.nextDelayedCallIn(), 0.25f / 0.5f);
}

TEST_F(EngineTest, OneFrameRunsMessagesStartsUpdatesThenDelayedCalls) {
    world.add(R"({"objects": [{"name": "ADManager", "components": [{"type": "Probe", "label": "p"}]}]})");
    auto* p = find("ADManager")->getComponent<Probe>();
    // The call is queued before the message and with no delay, yet runs last: the order comes from
    // the steps of the frame, not from the order of these requests.
    engine.invoke(*p, "ping", 0);
    engine.postMessage("ADManager", "hear", "hi");
    // Drops the awake and enable entries that adding the world produced.
    events().clear();
    world.frames(1);
    EXPECT_EQ(events(), (std::vector<std::string>{"p:hear hi", "p:start", "p:update", "p:ping"}));
    events().clear();
    // The message, the start and the delayed call were used up by the first frame, so only the
    // update repeats.
    world.frames(1);
    EXPECT_EQ(events(), (std::vector<std::string>{"p:update"}));
}

TEST_F(EngineTest, SceneLoadHappensAtFrameEndAndSurvivorsStay) {
    world.useShippedScenes();
    world.add(R"({"objects": [{"name": "Keeper", "components": [{"type": "Probe", "label": "k"}]},
                              {"name": "Goner", "components": [{"type": "Probe", "label": "g"}]}]})");
    // Keeper is marked and Goner is not, so a single load shows both outcomes.
    engine.surviveLoads(*find("Keeper"));
    Ref<Object> goner = find("Goner");
    world.frames(1);
    SceneManager::of(engine).loadScene(0);
    EXPECT_TRUE(goner) << "the load waits for the end of the frame";
    world.frames(1);
    EXPECT_FALSE(goner);
    EXPECT_NE(find("Keeper"), nullptr);
    EXPECT_NE(find("Canvas"), nullptr);
    EXPECT_EQ(SceneManager::of(engine).activeBuildIndex(), 0);
}

// Records each commit's keys and whether the shipped scene was loaded at that moment.
class BatchRecorder : public SettingsStore {
public:
    // Keeps only a reference to the engine, which must therefore outlive the recorder. In the test
    // it belongs to the fixture and does.
    explicit BatchRecorder(const Engine& engine) : SettingsStore("recorder"), engine(engine) {}
    struct Batch {
        std::vector<std::string> keys;
        bool sceneLoaded;
    };
    std::vector<Batch> batches;

protected:
    Persisted persist(const Changes& changes) override {
        // The presence of Canvas, a root of the shipped scene, tells whether the load had already
        // happened when this commit ran.
        Batch b{{}, engine.findByName("Canvas") != nullptr};
        for (const auto& entry : changes.keys) b.keys.push_back(entry.first);
        batches.push_back(b);
        return {};
    }

private:
    const Engine& engine;
};

TEST_F(EngineTest, TheWritesOfAFrameCommitTogetherAtItsEndBeforeASceneLoad) {
    BatchRecorder recorder(engine);
    // Declared after recorder and so destroyed before it: the recorder still exists when the
    // result of install goes away.
    auto recorderIn = engine.install(recorder);
    world.useShippedScenes();
    recorder.setString("InvId0", "1-2-3");
    recorder.setInt("inv_count", 1);
    EXPECT_TRUE(recorder.batches.empty()) << "writes outside a frame wait for its end";
    world.frames(1);
    ASSERT_EQ(recorder.batches.size(), 1u);
    EXPECT_EQ(recorder.batches[0].keys, (std::vector<std::string>{"InvId0", "inv_count"}));

    world.frames(3);
    EXPECT_EQ(recorder.batches.size(), 1u) << "a frame without writes commits nothing";

    recorder.setString("InvId0", "e-e-e");
    recorder.setFloat("Balance", 2);
    SceneManager::of(engine).loadScene(0);
    world.frames(1);
    ASSERT_EQ(recorder.batches.size(), 2u);
    // InvId0 was written first but comes second, so the keys arrive in sorted order, not in write
    // order. Capitals sort before small letters, which puts "InvId0" ahead of "inv_count" in the
    // first batch.
    EXPECT_EQ(recorder.batches[1].keys, (std::vector<std::string>{"Balance", "InvId0"}));
    EXPECT_FALSE(recorder.batches[1].sceneLoaded) << "committed before the load";
    EXPECT_NE(find("Canvas"), nullptr);
    // The test writes nothing after the load, so this batch comes from the shipped scene itself
    // and depends on its components storing values in their first frame.
    world.frames(1);
    ASSERT_EQ(recorder.batches.size(), 3u) << "the new screen's first values, in the next frame";
    EXPECT_TRUE(recorder.batches[2].sceneLoaded);
}

TEST_F(EngineTest, ActivationWakesOnceAndStartsOnTheNextFrame) {
    world.add(R"({"objects": [{"name": "A", "active": false, "components": [{"type": "Probe", "label": "a"}]}]})");
    world.frames(1);
    EXPECT_TRUE(events().empty());
    // Awake and enable run inside setActive, without waiting for a frame; only start is left for
    // the next one.
    find("A")->setActive(true);
    EXPECT_EQ(events(), (std::vector<std::string>{"a:awake", "a:enable"}));
    events().clear();
    world.frames(1);
    EXPECT_EQ(events(), (std::vector<std::string>{"a:start", "a:update"}));
    find("A")->setActive(false);
    find("A")->setActive(true);
    events().clear();
    world.frames(1);
    EXPECT_EQ(events(), (std::vector<std::string>{"a:update"})) << "start and awake run once";
}

// Whatever the file order, and also in a copy: the whole load is created, then enabled,
// then started on the next frame.
TEST_F(EngineTest, EveryCreationHookOfALoadRunsBeforeAnyEnableHook) {
    // Off is inactive and must not appear in any list. Manager carries two Probes to show that
    // components on one object run in their listed order.
    const std::string scene = R"({"objects": [
      {"name": "A", "components": [{"type": "Probe", "label": "a"}],
       "children": [{"name": "B", "components": [{"type": "Probe", "label": "b"}]},
                    {"name": "Off", "active": false, "components": [{"type": "Probe", "label": "off"}]}]},
      {"name": "Manager", "components": [{"type": "Probe", "label": "m"}, {"type": "Probe", "label": "m2"}]}]})";
    world.add(scene);
    // Parents come before their children and roots follow file order, in each phase alike.
    EXPECT_EQ(events(), (std::vector<std::string>{"a:awake", "b:awake", "m:awake", "m2:awake", "a:enable", "b:enable",
                                                  "m:enable", "m2:enable"}));
    events().clear();
    world.frames(1);
    EXPECT_EQ(events(), (std::vector<std::string>{"a:start", "b:start", "m:start", "m2:start", "a:update", "b:update",
                                                  "m:update", "m2:update"}));
    events().clear();
    // The copy runs its hooks within this call, and no frame is needed. Its Off child stays
    // silent, as in the original.
    engine.instantiate(*find("A"), {0, 0}, nullptr);
    EXPECT_EQ(events(), (std::vector<std::string>{"a:awake", "b:awake", "a:enable", "b:enable"}));
}

// Counts its enable and disable hooks.
class Switch : public Component {
public:
    static constexpr const char* typeName = "Switch";
    static void describe(Describe<Switch>&) {}
    void onEnable() override { ++enables; }
    void onDisable() override { ++disables; }
    int enables = 0, disables = 0;
};
CASEROLL_COMPONENT(Switch);

TEST_F(EngineTest, HidingAnObjectDisablesItsComponentsAndThoseBelowOnce) {
    world.add(R"({"objects": [{"name": "Root", "children": [{"name": "Mid", "components": [{"type": "Switch"}],
      "children": [{"name": "Leaf", "components": [{"type": "Switch"}]},
                   {"name": "Off", "active": false, "components": [{"type": "Switch"}]}]}]}]})");
    // Mid and Leaf were enabled once by the load, so their counters start at one enable. Off has
    // not been enabled and stays at zero throughout.
    auto* mid = find("Root/Mid")->getComponent<Switch>();
    auto* leaf = find("Root/Mid/Leaf")->getComponent<Switch>();
    auto* off = find("Root/Mid/Off")->getComponent<Switch>();
    find("Root/Mid")->setActive(false);
    EXPECT_EQ(mid->disables, 1);
    EXPECT_EQ(leaf->disables, 1);
    find("Root")->setActive(false); // Mid is off already
    // Mid's own flag is still off, so showing Root again must not enable anything below it. The
    // second enable comes only from the next line.
    find("Root")->setActive(true);
    find("Root/Mid")->setActive(true);
    // One enable from the load and one from Mid's return make 2. Toggling Root in between added
    // neither an enable nor a disable.
    EXPECT_EQ(mid->enables, 2);
    EXPECT_EQ(mid->disables, 1);
    EXPECT_EQ(leaf->enables, 2);
    EXPECT_EQ(off->enables + off->disables, 0);
}

TEST_F(EngineTest, SetParentKeepingWorldPositionAndScale) {
    world.add(R"({"objects": [{"name": "P", "rect": {"pos": [100, 50], "scale": [2, 2]}},
                              {"name": "C", "rect": {"anchor": [0, 0, 0, 0], "pos": [300, 400]}}]})");
    Object* c = find("C");
    Vec2 before = c->worldPosition();
    // With true the object keeps its place and size in the world, so its local values have to
    // change. Under a parent scaled by 2, a world scale of 1 needs a local scale of 1 / 2 = 0.5.
    c->setParent(find("P"), true);
    EXPECT_NEAR(c->worldPosition().x, before.x, 1e-3);
    EXPECT_NEAR(c->worldPosition().y, before.y, 1e-3);
    EXPECT_NEAR(c->worldScale().x, 1, 1e-6);
    EXPECT_NEAR(c->rect.scale.x, 0.5, 1e-6);
}

} // namespace
} // namespace cr
