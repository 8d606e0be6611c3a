// The ad manager makes itself before any other component of its scene is enabled, even
// when the scene lists it last.
#include "ChannelTest.h"

namespace cr::test {
namespace {

// Notes what it finds of the ad manager when it is enabled.
class ManagerProbe : public Component {
public:
    static constexpr const char* typeName = "ManagerProbe";
    static void describe(Describe<ManagerProbe>&) {}
    void onEnable() override {
        ADManager* ad = ADManager::shared(engine())._instance.get();
        found = ad != nullptr;
        adMode = ad ? ad->ggtype : -1;
    }
    bool found = false;
    int32_t adMode = -1;
};
CASEROLL_COMPONENT(ManagerProbe);

struct CreationOrder : ChannelTest {};

TEST_F(CreationOrder, AManagerListedLastExistsWhenTheFirstObjectIsEnabled) {
    std::string scene = managerScene(R"("Locale_area": "CN")");
    scene.insert(scene.find('[') + 1,
                 R"({"name": "Early", "components": [{"type": "ManagerProbe"}],
                     "children": [{"name": "Deeper", "components": [{"type": "ManagerProbe"}]}]},)");
    host.adMode = 2;
    engine.addRoots(SceneLoader::loadText(engine.resources(), "test.json", scene));

    ASSERT_EQ(engine.roots().back()->name, "ADManager") << "the manager is the last object of the file";
    for (const char* name : {"Early", "Deeper"}) {
        Object* o = engine.findByName(name);
        ASSERT_NE(o, nullptr) << name;
        auto* probe = o->getComponent<ManagerProbe>();
        EXPECT_TRUE(probe->found) << name;
        EXPECT_EQ(probe->adMode, 2) << name << ": the manager had asked the host for the ad mode";
    }
}

} // namespace
} // namespace cr::test
