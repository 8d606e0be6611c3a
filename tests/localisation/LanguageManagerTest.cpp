// The language manager: which language shows, and what one walk of a branch changes in the
// four combinations of build and source language.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "../channel/ChannelTest.h"
#include "game/CasesSort.h"
#include "localisation/Chinese_show.h"
#include "localisation/ItemTransalte.h"
#include "localisation/LanguageManager.h"
#include "localisation/guoneishow.h"
#include "platform/scene/SceneManager.h"
#include "platform/storage/MemorySettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphics.h"
#include "support/TestWorld.h"

namespace cr::test {
namespace {

namespace fs = std::filesystem;

// Content of its own: the shipped phrase table and a few pictures in the language folders.
class LanguageContent {
public:
    // Builds a small asset root in the temporary directory. The process id keeps parallel test
    // runs apart, and the serial number keeps apart the several worlds that one test may hold at
    // the same time.
    LanguageContent() {
        root = fs::temp_directory_path() /
               ("caseroll-lang-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" + std::to_string(serial++));
        // Clears what an earlier run with the same process id may have left behind.
        fs::remove_all(root);
        fs::create_directories(root / "localisation");
        fs::copy_file(fs::path(CASEROLL_SOURCE_ASSETS) / "localisation/phrases.txt", root / "localisation/phrases.txt");
        // Names, folders and sizes are what the tests rely on. title has a namesake in chinese/UI
        // 2.0/2.0, icon has one in chinese/Textures, and btn, 200 by 80, has btn_200_80 in
        // chinese/UI 2.0.
        picture("sprites/title.svg", 40, 20);
        picture("sprites/btn.svg", 200, 80);
        picture("sprites/icon.svg", 10, 10);
        picture("chinese/UI 2.0/2.0/title.svg", 40, 20);
        picture("chinese/Textures/icon.svg", 10, 10);
        picture("chinese/UI 2.0/btn_200_80.svg", 200, 80);
    }
    ~LanguageContent() { fs::remove_all(root); }
    void picture(const std::string& path, int w, int h) const {
        fs::create_directories((root / path).parent_path());
        std::ofstream(root / path) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << w << "\" height=\"" << h
                                   << "\"><rect width=\"100%\" height=\"100%\" fill=\"#c33\"/></svg>";
    }
    fs::path root;
    static inline int serial = 0;
};

// The order of the members matters, since they are destroyed from last to first: the two
// installation handles, then the engine, then the host and store that were installed in it, and
// the asset folder at the very end.
struct World {
    LanguageContent content;
    MemorySettingsStore store;
    RecordingHost host;
    Engine engine{Resources(content.root)};
    Engine::Installed storeIn = engine.install(store);
    Engine::Installed hostIn = engine.install(host);

    // Keeps log output off the console; the lines are still recorded, and tests read them through
    // log().lines().
    World() { engine.log().setEcho(false); }

    // The ad manager in that market and a language manager whose scene texts are Chinese or not.
    LanguageManager& managers(const char* market, bool isChinese) {
        // The ad manager goes in first, so the market is already set when the language manager is
        // created.
        addScene(engine, "ad.json", managerScene(std::string(R"("Locale_area": ")") + market + "\""));
        return addLanguage(isChinese);
    }
    LanguageManager& addLanguage(bool isChinese, const std::string& name = "LanguageManager") {
        Object* o = addScene(engine, "lang.json",
                             R"({"objects": [{"name": ")" + name + R"(", "components": [
            {"type": "LanguageManager", "font": "WenQuanYi Micro Hei", "isChinese": )" +
                                 (isChinese ? "true" : "false") + "}]}]}")
                        .front();
        return *o->getComponent<LanguageManager>();
    }

    // A branch: one label per text, the last of them inside a hidden box.
    Object& labels(const std::vector<std::string>& texts) {
        // texts must hold at least one entry, because back() is taken for the hidden box. The loop
        // stops one short of the end to leave that entry over.
        Object* root = engine.createObject("Branch");
        for (size_t i = 0; i + 1 < texts.size(); ++i)
            engine.createObject("Label", root)->addComponent<Text>()->text = texts[i];
        Object* box = engine.createObject("Box", root);
        box->setActive(false);
        engine.createObject("Label", box)->addComponent<Text>()->text = texts.back();
        return *root;
    }
    static std::vector<std::string> textsOf(Object& branch) {
        std::vector<std::string> out;
        // Hidden labels are included, and the result follows the order of branch(), so it can be
        // compared directly with the list given to labels().
        for (Object* o : branch.branch())
            if (Text* t = o->getComponent<Text>()) out.push_back(t->text);
        return out;
    }
    Image& image(const std::string& picture) {
        Image* img = engine.createObject("Picture")->addComponent<Image>();
        img->sprite = Sprite::fromPath(picture);
        return *img;
    }
};

// The fixture is itself a World. Tests that loop over markets make a further World per pass, so
// that no manager, log line or setting carries over from one case to the next.
struct Language : ::testing::Test, World {};

TEST_F(Language, ShownLanguageFollowsTheMarketNotTheHost) {
    for (const char* market : {"CN", "EN"}) {
        SCOPED_TRACE(market);
        World world;
        // 7 is neither of the two language numbers, so it shows up clearly wherever the host's
        // answer is used.
        world.host.languageType = 7;
        LanguageManager& m = world.managers(market, false);
        // Has to be read before getLanguageType is called: that call replaces the host's 7 with 1
        // in the domestic market and with 0 elsewhere, although it returns 2 there.
        EXPECT_EQ(m.languagType, 7) << "the host's answer at creation";
        const bool domestic = std::string(market) == "CN";
        EXPECT_EQ(LanguageManager::getLanguageType(world.engine), domestic ? 1 : 2);
        EXPECT_EQ(m.languagType, domestic ? 1 : 0);
    }
}

TEST_F(Language, WithoutAnAdManagerTheBuildShowsEnglish) {
    addLanguage(false);
    // The shown language 2 equals the source language of an English scene, so the text lookup
    // below hands Pistol back untouched.
    EXPECT_EQ(LanguageManager::getLanguageType(engine), 2);
    EXPECT_EQ(LanguageManager::getLanguageText(engine, "Pistol"), "Pistol");
}

// The four combinations of build and source language on one branch.
TEST_F(Language, BranchWalkInEveryMarketAndSourceLanguage) {
    // 加载 stands in the English column of row 29, so it counts as an English phrase and turns into
    // BG. The lower-case pistol and the one with a trailing space have no row and must stay. The
    // second Top Girl ends up in the hidden box.
    const std::vector<std::string> english{"Top Girl", "Pistol", "加载", "pistol", "Pistol ", "Top Girl"};
    const std::vector<std::string> chinese{"女战士", "简单", "时尚女孩"};
    // logLine is the shown language, a plus sign and the source language, with 1 for Chinese and 2
    // for English. "1+2" is a Chinese build of English scenes. Texts change when the two numbers
    // differ.
    struct Case {
        const char* market;
        bool isChinese;
        std::vector<std::string> before, after;
        const char* logLine;
    } cases[] = {
        {"EN", false, english, english, "2+2"},
        {"CN", false, english, {"时尚女孩", "手枪", "BG", "pistol", "Pistol ", "时尚女孩"}, "1+2"},
        {"CN", true, chinese, chinese, "1+1"},
        {"EN", true, chinese, {"Soldier Woman", "Easy Room", "Top Girl"}, "2+1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.market) + (c.isChinese ? " Chinese scenes" : " English scenes"));
        World world;
        LanguageManager& m = world.managers(c.market, c.isChinese);
        Object& branch = world.labels(c.before);
        m.changeTextPart(branch);
        EXPECT_EQ(textsOf(branch), c.after);
        // Every label of a translated branch takes the font, untranslated and hidden ones too.
        const bool translated = std::string(c.logLine) == "1+2" || std::string(c.logLine) == "2+1";
        for (Object* o : branch.branch())
            if (Text* t = o->getComponent<Text>()) {
                // labels() sets no font, so an empty one proves that the walk left the label
                // alone.
                EXPECT_EQ(t->font, translated ? "WenQuanYi Micro Hei" : "") << t->text;
            }
        // Compares the very last line, so the walk may not log anything after it.
        EXPECT_EQ(world.engine.log().lines().back(), c.logLine);
        EXPECT_EQ(LanguageManager::shared(world.engine).changeType, c.isChinese ? 1 : 2);
    }
}

TEST_F(Language, ImagesTakeTheSameNamedPictureOfTheLastFolderOnly) {
    LanguageManager& m = managers("CN", false);
    ASSERT_EQ(m.spriteArr.size(), 1u) << "the pictures of chinese/UI 2.0/2.0";
    EXPECT_EQ(m.ht.size(), 3u) << "every folder's pictures";
    Image& title = image("sprites/title.svg");
    Image& icon = image("sprites/icon.svg");
    // An image without a picture has no name to look up; the walk must pass it by and leave it
    // empty.
    Image& none = *engine.createObject("Blank")->addComponent<Image>();
    Object* root = engine.createObject("Root");
    // image() creates its objects without a parent, so they are gathered under one root for a
    // single walk.
    for (Image* img : {&title, &icon, &none}) img->object().setParent(root, false);
    m.changeTextPart(*root);
    EXPECT_EQ(title.sprite.path(), "chinese/UI 2.0/2.0/title.svg");
    EXPECT_EQ(icon.sprite.path(), "sprites/icon.svg") << "only chinese/Textures holds icon";
    EXPECT_FALSE(none.sprite);
}

// Swap sprites are looked up as name_W_H in every folder; only a sprite-swap button without
// an image takes them.
TEST_F(Language, SwapButtonsTakeTheirSizedChineseSprites) {
    LanguageManager& m = managers("CN", false);
    Object* root = engine.createObject("Root");
    // Makes a button whose pressed sprite stays unset. The three buttons below differ from each
    // other in the transition mode or in having an image, the two conditions that decide about
    // swapping.
    auto button = [&](const char* name, Transition mode, bool withImage) {
        Object* o = engine.createObject(name, root);
        if (withImage) o->addComponent<Image>();
        Button* b = o->addComponent<Button>();
        b->transition = mode;
        b->highlightedSprite = Sprite::fromPath("sprites/btn.svg");
        b->disabledSprite = Sprite::fromPath("sprites/title.svg"); // 40 by 20: no title_40_20 anywhere
        return b;
    };
    Button* swap = button("Swap", Transition::SpriteSwap, false);
    Button* imaged = button("Imaged", Transition::SpriteSwap, true);
    Button* tinted = button("Tinted", Transition::ColorTint, false);
    m.changeTextPart(*root);
    // btn.svg is 200 by 80, so the name looked for is btn_200_80. It lies in chinese/UI 2.0,
    // outside the folder that plain images are replaced from.
    EXPECT_EQ(swap->highlightedSprite.path(), "chinese/UI 2.0/btn_200_80.svg");
    EXPECT_EQ(swap->disabledSprite.path(), "sprites/title.svg");
    // A state without a sprite gives no name or size to look up and stays empty.
    EXPECT_FALSE(swap->pressedSprite);
    EXPECT_EQ(imaged->highlightedSprite.path(), "sprites/btn.svg") << "handled as an image";
    EXPECT_EQ(tinted->highlightedSprite.path(), "sprites/btn.svg");
}

TEST_F(Language, AFailedHostQueryKeepsPicturesButTranslatesTexts) {
    // Must be set before managers(), because the language manager asks the host while it is being
    // created.
    host.hasActivity = false;
    LanguageManager& m = managers("CN", false);
    EXPECT_EQ(m.languagType, 1);
    EXPECT_TRUE(m.spriteArr.empty());
    EXPECT_TRUE(m.ht.empty());
    Image& title = image("sprites/title.svg");
    Object& branch = labels({"Pistol", "Top Girl"});
    // Puts the picture in the same branch as the labels, so one walk shows both outcomes. It has
    // no Text, so textsOf passes over it.
    title.object().setParent(&branch, false);
    m.changeTextPart(branch);
    EXPECT_EQ(title.sprite.path(), "sprites/title.svg");
    EXPECT_EQ(textsOf(branch), (std::vector<std::string>{"手枪", "时尚女孩"}));
}

TEST_F(Language, ALaterManagerGoesButStillSetsTheSourceLanguage) {
    LanguageManager& first = managers("EN", false);
    addLanguage(true, "Second");
    // Runs one frame without advancing time before checking that the second manager's object is
    // gone.
    engine.frame(0);
    EXPECT_EQ(LanguageManager::shared(engine)._instance.get(), &first);
    EXPECT_EQ(engine.findByName("Second"), nullptr);
    // The first manager set 2 for English scenes; the second, built with isChinese true, has
    // overwritten it with 1 even though it does not stay.
    EXPECT_EQ(LanguageManager::shared(engine).changeType, 1);
    // One query from each manager: the second still asks the host before it goes.
    EXPECT_EQ(host.count("getLanguageType"), 2);
}

// ---- the translating components -------------------------------------------------------------

TEST_F(Language, ItemTransalteActsOnlyWhereTheLanguagesDiffer) {
    struct Case {
        const char* market;
        bool isChinese;
        bool changed;
    } cases[] = {{"CN", false, true}, {"EN", false, false}, {"CN", true, false}, {"EN", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.market) + (c.isChinese ? " Chinese scenes" : " English scenes"));
        World world;
        world.managers(c.market, c.isChinese);
        // transstr is 长枪 on purpose, while the table translates Pistol as 手枪. Seeing 长枪 therefore
        // shows that the component's own text was used. The second object, Raw, has neither a Text
        // nor a transstr and checks that a RawImage takes the picture as its texture.
        addScene(world.engine, "item.json", R"({"objects": [{"name": "Item", "components": [
            {"type": "Text", "text": "Pistol", "font": "DejaVu Sans"}, {"type": "Image", "sprite": "sprites/title.svg"},
            {"type": "ItemTransalte", "transstr": "长枪", "trancsprite": "chinese/UI 2.0/2.0/title.svg"}]},
            {"name": "Raw", "components": [{"type": "RawImage", "texture": "sprites/title.svg"},
            {"type": "ItemTransalte", "trancsprite": "chinese/UI 2.0/2.0/title.svg"}]}]})");
        world.engine.frame(0);
        Object* item = world.engine.findByName("Item");
        EXPECT_EQ(item->getComponent<Text>()->text, c.changed ? "长枪" : "Pistol") << "as set, not looked up";
        // The font comes from the language manager, whose scene sets WenQuanYi Micro Hei, and
        // replaces the label's own one just where the text changes.
        EXPECT_EQ(item->getComponent<Text>()->font, c.changed ? "WenQuanYi Micro Hei" : "DejaVu Sans");
        EXPECT_EQ(item->getComponent<Image>()->sprite.path(),
                  c.changed ? "chinese/UI 2.0/2.0/title.svg" : "sprites/title.svg");
        EXPECT_EQ(world.engine.findByName("Raw")->getComponent<RawImage>()->texture.path(),
                  c.changed ? "chinese/UI 2.0/2.0/title.svg" : "sprites/title.svg");
    }
}

TEST_F(Language, ChineseShowHidesAgainWheneverItIsShown) {
    for (const char* market : {"CN", "EN"}) {
        SCOPED_TRACE(market);
        World world;
        world.managers(market, false);
        addScene(world.engine, "hints.json", R"({"objects": [
            {"name": "EnglishHint", "components": [{"type": "Chinese_show", "chinaShow": "english_show"}]},
            {"name": "ChineseHint", "components": [{"type": "Chinese_show", "chinaShow": "chinese_show"}]}]})");
        world.engine.frame(0);
        const bool domestic = std::string(market) == "CN";
        // Taken by position because findByName does not return hidden objects. Roots 0 and 1 come
        // from managers(), 2 is the English hint and 3 the Chinese one, so a domestic build hides
        // 2 and shows 3.
        Object* hidden = world.engine.roots()[domestic ? 2 : 3].get();
        Object* shown = world.engine.roots()[domestic ? 3 : 2].get();
        EXPECT_FALSE(hidden->activeSelf());
        EXPECT_TRUE(shown->activeSelf());
        // No frame runs between this and the check, so the component has to hide the object again
        // within the setActive call.
        hidden->setActive(true);
        EXPECT_FALSE(hidden->activeSelf()) << "enabled again by other code";
    }
}

// The overlay shows with the first scene of a domestic run only; the later one keeps its state.
TEST_F(Language, LoadingOverlayShowsOncePerRun) {
    for (const char* market : {"CN", "EN"}) {
        SCOPED_TRACE(market);
        World world;
        world.managers(market, false);
        // Both scenes have the same content, so a difference in the overlay can come only from
        // what the first scene left behind in the engine.
        for (const char* file : {"scenes/one.json", "scenes/two.json"}) {
            fs::create_directories(world.content.root / "scenes");
            std::ofstream(world.content.root / file) << R"({"objects": [
                {"name": "Overlay", "active": false, "components": [{"type": "loadingEnable"}]},
                {"name": "Mark", "active": true, "components": [{"type": "guoneishow", "loading": "@Overlay"}]}]})";
        }
        const bool domestic = std::string(market) == "CN";
        SceneManager::of(world.engine).loadSceneFileNow("scenes/one.json");
        world.engine.frame(1.f / 60);
        // Mark is the last object of the scene file and therefore the last root. It starts active,
        // so outside the domestic market it has been switched off.
        EXPECT_EQ(world.engine.roots().back()->activeSelf(), domestic) << "the mark";
        Object* overlay = world.engine.findByName("Overlay");
        // findByName passes over inactive objects, so a null result here means that the overlay is
        // hidden, not that it is missing.
        EXPECT_EQ(overlay != nullptr, domestic);
        // 60 * 2 + 2 = 122 frames of 1/60 s make a little more than 2 s; the two spare frames
        // absorb rounding in the summed time.
        for (int i = 0; i < 60 * 2 + 2; ++i) world.engine.frame(1.f / 60);
        EXPECT_EQ(world.engine.findByName("Overlay"), nullptr) << "hidden after 2 s";

        SceneManager::of(world.engine).loadSceneFileNow("scenes/two.json");
        world.engine.frame(1.f / 60);
        EXPECT_EQ(world.engine.findByName("Overlay"), nullptr) << "not shown a second time";
        EXPECT_EQ(guoneishow::shared(world.engine).hasshow, domestic);
    }
}

// A panel shown again translates what code put on it while it was away; TranslateObject does not.
TEST_F(Language, OnlyTheEnableVariantTranslatesAgainOnShowing) {
    managers("CN", false);
    // Again carries a Text on the same object as its component, which the log check at the end
    // needs; Once has just the child label.
    addScene(engine, "panels.json", R"({"objects": [
        {"name": "Once", "components": [{"type": "TranslateObject"}],
         "children": [{"name": "Label", "components": [{"type": "Text", "text": "Pistol"}]}]},
        {"name": "Again", "components": [{"type": "TranslateObject_enable"}, {"type": "Text", "text": "Top Girl"}],
         "children": [{"name": "Label", "components": [{"type": "Text", "text": "Pistol"}]}]}]})");
    engine.frame(0);
    Object* once = engine.findByName("Once");
    Object* again = engine.findByName("Again");
    EXPECT_EQ(once->find("Label")->getComponent<Text>()->text, "手枪");
    EXPECT_EQ(again->find("Label")->getComponent<Text>()->text, "手枪");
    // The text is written while the panel is hidden, so a translation afterwards can come only
    // from showing it again.
    for (Object* o : {once, again}) {
        o->setActive(false);
        o->find("Label")->getComponent<Text>()->text = "Top Girl";
        o->setActive(true);
    }
    engine.frame(0);
    EXPECT_EQ(once->find("Label")->getComponent<Text>()->text, "Top Girl");
    EXPECT_EQ(again->find("Label")->getComponent<Text>()->text, "时尚女孩");
    // The panel's own text is logged before it is translated: Top Girl at the first showing, 时尚女孩
    // at the second. Logging after the translation would make the count 2.
    EXPECT_EQ(std::count(engine.log().lines().begin(), engine.log().lines().end(), "时尚女孩"), 1)
        << "its own label's text, logged as it is when shown again";
}

// The shipped case list: each open button shows the picture and state pictures of the build.
TEST(LanguageShipped, OpenButtonsTakeTheChinesePicturesInADomesticBuild) {
    for (const char* market : {"CN", "EN"}) {
        SCOPED_TRACE(market);
        TestWorld world;
        RecordingHost host;
        auto hostIn = world.engine.install(host);
        const bool domestic = std::string(market) == "CN";
        // The market is set before the scenes load, so the managers in them start with it.
        ADManager::shared(world.engine).marketOverride = domestic ? ADManager::gnhw::CN : ADManager::gnhw::EN;
        world.useShippedScenes();
        SceneManager::of(world.engine).loadSceneNow(0);
        world.frames(2);
        Object* open = nullptr;
        // Keeps the first match and asks for a Button as well, since the name "0" alone need not
        // belong to the open button.
        for (Object* o : world.engine.findComponent<CasesSort>()->caseContent->branch())
            if (!open && o->name == "0" && o->getComponent<Button>()) open = o;
        ASSERT_NE(open, nullptr) << "the open button of case 0";
        Button* b = open->getComponent<Button>();
        // Two lookups meet here. The image on the child Face is replaced by the picture of the
        // same name in the 2.0 subfolder, while the button's state pictures are found by name plus
        // size, here 230 by 118.
        const std::string zh = "chinese/UI 2.0/";
        EXPECT_EQ(open->find("Face")->getComponent<Image>()->sprite.path(),
                  domestic ? zh + "2.0/btn_open.svg" : "sprites/ui/btn_open.svg");
        EXPECT_EQ(b->highlightedSprite.path(),
                  domestic ? zh + "btn_open_hover_230_118.svg" : "sprites/ui/btn_open_hover.svg");
        EXPECT_EQ(b->pressedSprite.path(),
                  domestic ? zh + "btn_open_pressed_230_118.svg" : "sprites/ui/btn_open_pressed.svg");
        EXPECT_EQ(b->disabledSprite.path(),
                  domestic ? zh + "btn_open_disabled_230_118.svg" : "sprites/ui/btn_open_disabled.svg");
    }
}

} // namespace
} // namespace cr::test
