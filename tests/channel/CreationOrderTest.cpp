// The process-wide managers make themselves before any other component of their scene is
// enabled, even when the scene lists them last.
#include "ChannelTest.h"
#include "localisation/LanguageManager.h"

namespace cr::test {
namespace {

// Notes what it finds of the managers when it is enabled.
class ManagerProbe : public Component {
public:
    static constexpr const char* typeName = "ManagerProbe";
    static void describe(Describe<ManagerProbe>&) {}
    void onEnable() override {
        ADManager* ad = ADManager::shared(engine())._instance.get();
        found = ad != nullptr && LanguageManager::shared(engine())._instance;
        adMode = ad ? ad->ggtype : -1;
    }
    bool found = false;
    int32_t adMode = -1;
};
CASEROLL_COMPONENT(ManagerProbe);

struct CreationOrder : ChannelTest {};

TEST_F(CreationOrder, ManagersListedLastExistWhenTheFirstObjectIsEnabled) {
    std::string scene = managerScene(R"("Locale_area": "CN")");
    scene.insert(scene.find('[') + 1,
                 R"({"name": "Early", "components": [{"type": "ManagerProbe"}],
                     "children": [{"name": "Deeper", "components": [{"type": "ManagerProbe"}]}]},
                   {"name": "Language", "components": [{"type": "LanguageManager"}]},)");
    host.adMode = 2;
    engine.addRoots(SceneLoader::loadText(engine.resources(), "test.json", scene));

    ASSERT_EQ(engine.roots().back()->name, "ADManager") << "the managers are the last objects of the file";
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
