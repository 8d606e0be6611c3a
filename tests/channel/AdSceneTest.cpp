// The shipped ad manager fragment, as the main scene includes it.
#include "ChannelTest.h"
#include "platform/host/DevelopmentHost.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Graphics.h"

namespace cr::test {
namespace {

// Loads the fragment into a test scene and checks that the manager finds its objects and that the
// splash logo follows the market. Each test runs once as CN and once as EN, chosen by the override
// that load() sets before the scene is built.
class AdManagerFragment : public ChannelTest, public ::testing::WithParamInterface<const char*> {
protected:
    ADManager& load(const std::string& market) {
        ADManager::shared(engine).marketOverride = market == "CN" ? ADManager::gnhw::CN : ADManager::gnhw::EN;
        host.adMode = 2;
        Object* root = addScene(engine, "scenes/test.json", R"({"objects": [{"$include": "admanager.json"}]})").front();
        engine.frame(0);
        return *root->getComponent<ADManager>();
    }
};

TEST_P(AdManagerFragment, FirstRunFindsEverythingItLooksUp) {
    bool domestic = std::string(GetParam()) == "CN";
    ADManager& ad = load(GetParam());
    EXPECT_EQ(ad.object().name, "ADManager");
    EXPECT_EQ(ad.calssl, "com.game.common.MorvaMainActivity");
    for (const Ref<Object>* r : {&ad.native, &ad.nativeImg, &ad.logoimg, &ad.insertobj, &ad.banerobj, &ad.videoobj,
                                 &ad.fullScreenVideo, &ad.entergameCenter})
        EXPECT_TRUE(*r);
    // The height is read from the object, so resizing the banner in the fragment keeps this valid.
    EXPECT_EQ(ad.banerobj->rect.position.y, ad.banerobj->size().y / 2); // half its own height
    EXPECT_EQ(ad.logoimg->activeInHierarchy(), domestic);
    EXPECT_FALSE(ad.banerobj->activeInHierarchy()); // only a position holder, never drawn

    Canvas* canvas = ad.object().find("Canvas_AD")->getComponent<Canvas>();
    ASSERT_NE(canvas, nullptr);
    // A lower order draws the ad canvas beneath what the development host shows.
    EXPECT_LT(canvas->sortOrder, DevelopmentHost::sortOrder);
    EXPECT_EQ(ad.object().getComponent<Canvas>()->sortOrder, canvas->sortOrder);

    // This is just past the 2.5 s splash; the EN logo was hidden from the first run.
    run(2.6f);
    EXPECT_FALSE(ad.logoimg->activeInHierarchy());
}

INSTANTIATE_TEST_SUITE_P(Markets, AdManagerFragment, ::testing::Values("CN", "EN"));

} // namespace
} // namespace cr::test
