/*
 * Loads scenes from JSON text and from files, then checks either the object trees that come out or
 * the message of the SceneError that stops the load. Text goes through SceneLoader::loadText with
 * a made-up file name, which still decides where includes are looked up; files go through
 * SceneLoader::load, SceneCopies or the engine's SceneManager. Two tables hold broken inputs, one
 * matched by part of the message and one by all of it. The later tests compare repeated loads,
 * through name strings or describeScene, and run the shipped scenes for a few frames.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>

#include "platform/resources/Resources.h"
#include "platform/scene/SceneManager.h"
#include "platform/storage/TempDir.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Panel.h"
#include "support/TestWorld.h"

namespace cr {
namespace {

// A controller that cannot work without its panel.
struct NeedsPanel : Component {
    static constexpr const char* typeName = "test.NeedsPanel";
    // A scene that leaves "panel" out or sets it to null is refused at load, which the first three
    // rows of BrokenFileTest rely on.
    static void describe(Describe<NeedsPanel>& d) { d.required("panel", &NeedsPanel::panel); }
    Ref<Object> panel;
};
CASEROLL_COMPONENT(NeedsPanel);

struct SceneLoaderTest : ::testing::Test {
    test::TestWorld world;
};

TEST_F(SceneLoaderTest, ReferencesResolveAfterEveryObjectExists) {
    // The button refers forward to objects defined after it, and its click names an operation.
    auto roots = SceneLoader::loadText(world.engine.resources(), "inline.json", R"({"objects": [
      {"name": "A", "components": [{"type": "Button", "targetGraphic": "@B/Pic",
         "onClick": [{"target": "@B#Panel", "op": "hide"}]}]},
      {"name": "B", "components": [{"type": "Panel"}],
       "children": [{"name": "Pic", "components": [{"type": "Image"}]}]}]})");
    ASSERT_EQ(roots.size(), 2u);
    auto* button = roots[0]->getComponent<Button>();
    // "@B/Pic" leads to an object by its path, and the field then takes the Image on it;
    // "@B#Panel" in the click names the component itself.
    EXPECT_EQ(button->targetGraphic.get(), roots[1]->find("Pic")->getComponent<Image>());
    ASSERT_EQ(button->onClick.size(), 1u);
    EXPECT_EQ(button->onClick[0].op->name, "hide");
    // The engine takes over the same objects, so button stays usable, but roots is given up and B
    // has to be read from the engine.
    world.engine.addRoots(std::move(roots));
    button->click();
    EXPECT_FALSE(world.engine.roots()[1]->activeSelf());
}

TEST_F(SceneLoaderTest, SwapButtonRawImageAndLabelFontLoad) {
    auto roots = SceneLoader::loadText(world.engine.resources(), "inline.json", R"({"objects": [
      {"name": "Open", "components": [{"type": "Image", "sprite": "sprites/ui/btn_open.svg"},
         {"type": "Button", "transition": "SpriteSwap", "highlightedSprite": "sprites/ui/btn_open_hover.svg",
          "pressedSprite": "sprites/ui/btn_open_pressed.svg", "disabledSprite": "sprites/ui/btn_open_disabled.svg"}]},
      {"name": "Photo", "components": [{"type": "RawImage", "texture": "sprites/ui/logo.svg", "color": "#ffffff80"}]},
      {"name": "Label", "components": [{"type": "Text", "text": "<color=red>x</color>", "font": "DejaVu Sans"}]}]})");
    ASSERT_EQ(roots.size(), 3u);
    auto* button = roots[0]->getComponent<Button>();
    EXPECT_EQ(button->transition, Transition::SpriteSwap);
    EXPECT_EQ(button->pressedSprite.path(), "sprites/ui/btn_open_pressed.svg");
    auto* raw = roots[1]->getComponent<RawImage>();
    EXPECT_EQ(raw->texture.path(), "sprites/ui/logo.svg");
    // The colour's last two digits are its alpha: hex 80 is 128, so 128 / 255 is about 0.502. The
    // tolerance allows for float rounding.
    EXPECT_NEAR(raw->color.a, 128 / 255.f, 1e-6);
    EXPECT_EQ(roots[2]->getComponent<Text>()->font, "DejaVu Sans");
}

struct BadScene {
    const char* json;
    // Only a part of the error text, so a row may drop the file name or the end of a long list of
    // choices.
    const char* message;
};

class BadSceneTest : public ::testing::TestWithParam<BadScene> {
protected:
    test::TestWorld world;
};

TEST_P(BadSceneTest, NamesFilePathAndWhatWasExpected) {
    try {
        SceneLoader::loadText(world.engine.resources(), "inline.json", GetParam().json);
        FAIL() << "loaded a bad scene";
    } catch (const SceneError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
    }
}

// Paths count from 0, so components/1 is the second component. In the first row the text is 13
// characters long, and column 14 is the place just past its end. 1e999 is well-formed JSON but too
// large for a double, and that error carries no line or column. "scenes/../../etc/passwd" goes
// down one folder and up two, ending above the assets folder although it starts inside. The last
// row includes a folder and pins only the name of the including file.
INSTANTIATE_TEST_SUITE_P(
    Table, BadSceneTest,
    ::testing::Values(
        BadScene{R"({"objects": [)", "inline.json:1:14: not valid JSON"},
        BadScene{R"({"objects": [{"name": "A", "rect": {"anchor": [1e999, 0, 1, 1]}}]})",
                 "inline.json: not valid JSON: [json.exception.out_of_range.406] number overflow"},
        BadScene{R"({"things": []})", "inline.json: /: expected {\"objects\": [...]}"},
        BadScene{R"({"objects": [{"name": "A", "colour": 1}]})",
                 "inline.json: /objects/0/colour: unknown object field"},
        BadScene{R"({"objects": [{"active": true}]})", "inline.json: /objects/0/name: expected a string"},
        BadScene{R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
                 "/objects/0/components/0/type: unknown component type Nope"},
        BadScene{R"({"objects": [{"name": "A", "components": [{"type": "Text", "txt": "x"}]}]})",
                 "/objects/0/components/0/txt: unknown field of Text"},
        BadScene{R"({"objects": [{"name": "A", "components": [{"type": "Text", "text": 5}]}]})",
                 "/objects/0/components/0/text: expected a string, got 5"},
        BadScene{R"({"objects": [{"name": "A", "components": [{"type": "Text", "fontSize": 2.5}]}]})",
                 "/objects/0/components/0/fontSize: expected a whole number, got 2.5"},
        BadScene{R"({"objects": [{"name": "A", "components": [{"type": "Text", "alignment": "Middle"}]}]})",
                 "/objects/0/components/0/alignment: expected one of TopLeft, Top"},
        BadScene{R"({"objects": [{"name": "A", "components": [{"type": "Button", "transition": "Fade"}]}]})",
                 "/objects/0/components/0/transition: expected one of ColorTint, SpriteSwap"},
        BadScene{R"({"objects": [{"name": "A", "components": [{"type": "Image", "sprite": "sprites/none.svg"}]}]})",
                 "/objects/0/components/0/sprite: no such file below assets/: sprites/none.svg"},
        BadScene{R"({"objects": [{"name": "A", "components": [{"type": "Button", "targetGraphic": "@A/Missing"}]}]})",
                 "/objects/0/components/0/targetGraphic: no object at A/Missing"},
        BadScene{R"({"objects": [{"name": "A", "components": [{"type": "Button", "targetGraphic": "@A"}]}]})",
                 "/objects/0/components/0/targetGraphic: A has no component Image"},
        BadScene{R"({"objects": [{"name": "A", "components": [{"type": "Panel"}, {"type": "Button",
                     "onClick": [{"target": "@A#Panel", "op": "explode"}]}]}]})",
                 "/objects/0/components/1/onClick/0: Panel has no operation explode"},
        BadScene{R"({"objects": [{"name": "A", "components": [{"type": "Panel"}, {"type": "Button",
                     "onClick": [{"target": "@A#Panel", "op": "hide", "arg": 3}]}]}]})",
                 "/objects/0/components/1/onClick/0: the argument 3 does not fit Panel.hide"},
        BadScene{R"({"objects": [{"name": "A", "rect": {"anchor": [0, 0]}}]})",
                 "/objects/0/rect/anchor: expected [minX, minY, maxX, maxY]"},
        BadScene{R"({"objects": [{"name": "A", "children": [{"$include": "nowhere.json"}]}]})",
                 "included file not found"},
        BadScene{R"({"objects": [{"name": "A", "children": {"$include": "../tests/CMakeLists.txt"}}]})",
                 "inline.json: $include must stay inside the assets folder: ../tests/CMakeLists.txt"},
        BadScene{R"({"objects": [{"name": "A", "children": {"$include": "scenes/../../etc/passwd"}}]})",
                 "$include must stay inside the assets folder"},
        BadScene{R"({"objects": [{"name": "A", "children": {"$include": "/etc/passwd"}}]})",
                 "$include must stay inside the assets folder: /etc/passwd"},
        BadScene{R"({"objects": [{"name": "A", "children": [{"$include": "."}]}]})", "inline.json: "}));

// Fixtures in an assets folder of their own, so an include can be broken too; each message is
// checked whole: it must lead to the file, the line or object, and what to fix.
struct BrokenFile {
    // The generator at the end of the table makes this the test's name, so it must be unique and
    // hold only letters, digits and underscores.
    const char* name;
    const char* main;     // scenes/main.json
    const char* included; // scenes/part.json
    const char* message;
};

class BrokenFileTest : public ::testing::TestWithParam<BrokenFile> {};

TEST_P(BrokenFileTest, GivesTheExactMessage) {
    test::TempDir assets;
    std::filesystem::create_directories(assets.path / "scenes");
    // The unnamed streams close at the end of their statements, so both files are complete before
    // the load reads them.
    std::ofstream(assets.path / "scenes/main.json") << GetParam().main;
    std::ofstream(assets.path / "scenes/part.json") << GetParam().included;
    try {
        SceneLoader::load(Resources(assets.path), "scenes/main.json");
        FAIL() << "loaded a bad scene";
    } catch (const SceneError& e) {
        EXPECT_STREQ(e.what(), GetParam().message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, BrokenFileTest,
    ::testing::Values(
        BrokenFile{
            "RequiredReferenceLeftOut",
            R"({"objects": [{"name": "Canvas", "children": [{"name": "Shop", "components": [{"type": "test.NeedsPanel"}]}]}]})",
            "{}",
            "main.json: /objects/0/children/0/components/0/panel: Canvas/Shop: test.NeedsPanel.panel is required and "
            "not set"},
        BrokenFile{"RequiredReferenceNull",
                   R"({"objects": [{"name": "Shop", "components": [{"type": "test.NeedsPanel", "panel": null}]}]})",
                   "{}",
                   "main.json: /objects/0/components/0/panel: Shop: test.NeedsPanel.panel is required and not set"},
        BrokenFile{"RequiredReferenceLeftOutInAnInclude",
                   R"({"objects": [{"name": "Canvas", "children": [{"$include": "part.json"}]}]})",
                   R"({"name": "Shop", "components": [{"type": "test.NeedsPanel"}]})",
                   "main.json: /objects/0/children/0/components/0/panel (in scenes/part.json at /components/0/panel): "
                   "Canvas/Shop: test.NeedsPanel.panel is required and not set"},
        BrokenFile{"JsonErrorAtTopLevel", "{\n  \"objects\": [\n    {\"name\": \"A\",}\n  ]\n}", "{}",
                   "scenes/main.json:3:18: not valid JSON: syntax error while parsing object key - unexpected '}'; "
                   "expected string literal"},
        BrokenFile{
            "JsonErrorInAnInclude", "{\"objects\": [\n  {\"$include\": \"part.json\"}\n]}",
            "// a comment line\n{\"name\": \"Shop\",\n \"tag\": tru}",
            "scenes/part.json:3:12: not valid JSON: syntax error while parsing value - invalid literal; last read: "
            "'\"tag\": tru}' (included from scenes/main.json)"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every reader of the tree recurses: a file nested thousands deep must be refused with its
// name, not take the stack down. What the shipped files need still loads.
TEST_F(SceneLoaderTest, NestingHasALimitThatNamesTheFile) {
    // The brackets start inside three levels (the outer object, the objects list and the object
    // A), so 64 of them reach 67, just over the limit; 30000 is the case where the stack is at
    // stake.
    for (int depth : {64, 30000}) {
        SCOPED_TRACE(depth);
        const std::string deep =
            R"({"objects": [{"name": "A", "tag": )" + std::string(depth, '[') + std::string(depth, ']') + "}]}";
        try {
            SceneLoader::loadText(world.engine.resources(), "scenes/deep.json", deep);
            FAIL() << "loaded a scene nested " << depth << " deep";
        } catch (const SceneError& e) {
            EXPECT_STREQ(e.what(), "scenes/deep.json: nested deeper than 64 arrays and objects");
        }
    }
    std::string fine = R"({"objects": [{"name": "A", "children": [)";
    std::string close;
    // The text above opens four levels and each round adds an object and a list, so 20 rounds give
    // 4 + 40 = 44, within the limit of 64.
    for (int i = 0; i < 20; ++i) {
        fine += R"({"name": "A", "children": [)";
        close += "]}";
    }
    EXPECT_NO_THROW(SceneLoader::loadText(world.engine.resources(), "scenes/fine.json", fine + close + "]}]}"));
}

TEST_F(SceneLoaderTest, AnIncludeMayClimbWithinTheAssetsFolder) {
    auto roots =
        SceneLoader::loadText(world.engine.resources(), "scenes/ui/inline.json",
                              R"({"objects": [{"name": "A", "children": {"$include": "../ui/../ui/tiles.json"}}]})");
    ASSERT_EQ(roots.size(), 1u);
    // From scenes/ui the include goes up to scenes and back into ui, twice over, ending at
    // scenes/ui/tiles.json; finding Tile0 shows that its objects were placed under A.
    EXPECT_NE(roots[0]->find("Tile0"), nullptr);
}

TEST_F(SceneLoaderTest, AnErrorInsideAnIncludedFileNamesThatFile) {
    // Achievement records are no objects: the first one lacks an object's "name".
    try {
        // The folder of the made-up name makes "achievements.json" mean scenes/achievements.json.
        // The include stands for the whole children list, so item 0 of that file becomes
        // children/0 in the message.
        SceneLoader::loadText(world.engine.resources(), "scenes/inline.json",
                              R"({"objects": [{"name": "A", "children": {"$include": "achievements.json"}}]})");
        FAIL() << "loaded a bad scene";
    } catch (const SceneError& e) {
        EXPECT_STREQ(
            e.what(),
            "inline.json: /objects/0/children/0/name (in scenes/achievements.json at /0/name): expected a string");
    }
}

// Also the scenes outside the build list (the odds scene), so a required reference left out
// anywhere fails here rather than in a tool.
TEST_F(SceneLoaderTest, EveryShippedSceneFileLoads) {
    const std::filesystem::path root(CASEROLL_SOURCE_ASSETS);
    std::vector<std::string> loaded;
    for (auto& entry : std::filesystem::recursive_directory_iterator(root / "scenes")) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        const Json j = Json::parse(in, nullptr, true, /*ignore_comments=*/true);
        if (!j.is_object() || !j.contains("objects")) continue; // a piece other files include
        const std::string file = std::filesystem::relative(entry.path(), root).generic_string();
        SCOPED_TRACE(file);
        EXPECT_NO_THROW(SceneLoader::load(world.engine.resources(), file));
        loaded.push_back(file);
    }
    // A directory walk has no fixed order, and binary_search needs a sorted list.
    std::sort(loaded.begin(), loaded.end());
    // Without these two checks, a walk that found no scenes would pass without loading anything.
    EXPECT_TRUE(std::binary_search(loaded.begin(), loaded.end(), "scenes/main.json"));
    EXPECT_TRUE(std::binary_search(loaded.begin(), loaded.end(), "scenes/odds.json"));
}

// Loads keep the parsed file (and copied loads its build): a change to it or to a file it includes, or another assets
// folder with the same names, must still be what the next load sees.
TEST_F(SceneLoaderTest, ALoadSeesTheFilesAsTheyAreNow) {
    test::TempDir first, second;
    Resources content(first.path);
    auto write = [](const test::TempDir& root, const std::string& file, const std::string& text) {
        std::filesystem::create_directories((root.path / file).parent_path());
        std::ofstream(root.path / file) << text;
    };
    // Lives across all the calls of names(), so that a build kept by one call is there to go stale
    // in the next.
    SceneCopies copies;
    // Loads the scene through copies and then directly, and writes each root as its name and its
    // children's names, then a space: A with children B and C gives "A/B/C ".
    auto names = [&] {
        std::string out, copied;
        for (auto& o : copies.load(content, "scenes/s.json")) {
            copied += o->name;
            for (auto& k : o->children()) copied += "/" + k->name;
            copied += " ";
        }
        for (auto& o : SceneLoader::load(content, "scenes/s.json")) {
            out += o->name;
            for (auto& k : o->children()) out += "/" + k->name;
            out += " ";
        }
        EXPECT_EQ(copied, out) << "a copied load";
        return out;
    };
    for (auto* root : {&first, &second})
        write(*root, "scenes/s.json", R"({"objects": [{"name": "A", "children": {"$include": "kids.json"}}]})");
    write(first, "scenes/kids.json", R"([{"name": "B"}])");
    write(second, "scenes/kids.json", R"([{"name": "Other"}])");

    EXPECT_EQ(names(), "A/B ");
    EXPECT_EQ(names(), "A/B ");
    // s.json stays as it was, so a check of the scene file alone would still give "A/B ".
    write(first, "scenes/kids.json", R"([{"name": "B"}, {"name": "C"}])");
    EXPECT_EQ(names(), "A/B/C ") << "an included file changed";
    write(first, "scenes/s.json", R"({"objects": [{"name": "Z", "children": {"$include": "kids.json"}}]})");
    EXPECT_EQ(names(), "Z/B/C ") << "the scene file changed";
    // The relative names are the same in both folders, and the second scene file still says A, so
    // a result kept by name alone would show as "Z/B/C ".
    content.setRoot(second.path);
    EXPECT_EQ(names(), "A/Other ") << "another assets folder";
}

// A scene as a load leaves it: every object's placement, flags and components, and where
// each reference of them points, as a path inside `roots` ("elsewhere" if it leaves them).
std::string describeScene(const std::vector<std::unique_ptr<Object>>& roots) {
    // Filled for the whole tree before anything is printed, since a reference may point to an
    // object further on. The paths are child indices, such as "1/0" for the first child of the
    // second root, so objects of one name stay apart.
    std::map<const Object*, std::string> paths;
    // The map is sorted by address, which differs between two builds; this list keeps parents
    // before children, so that equal scenes give equal text.
    std::vector<const Object*> inOrder;
    std::function<void(const Object&, const std::string&)> index = [&](const Object& o, const std::string& at) {
        paths[&o] = at;
        inOrder.push_back(&o);
        for (size_t i = 0; i < o.children().size(); ++i) index(*o.children()[i], at + "/" + std::to_string(i));
    };
    for (size_t i = 0; i < roots.size(); ++i) index(*roots[i], std::to_string(i));
    auto where = [&](const Object* o) {
        if (!o) return std::string("null");
        auto it = paths.find(o);
        // A copy that still points into the build it was made from shows up here as "elsewhere".
        return it == paths.end() ? std::string("elsewhere") : it->second;
    };
    std::ostringstream out;
    for (const Object* o : inOrder) {
        const RectTransform& r = o->rect;
        out << paths[o] << " " << o->name << " tag=" << o->tag << " active=" << o->activeSelf()
            << " rect=" << r.anchorMin.x << "," << r.anchorMin.y << "," << r.anchorMax.x << "," << r.anchorMax.y << ","
            << r.pivot.x << "," << r.pivot.y << "," << r.sizeDelta.x << "," << r.sizeDelta.y << "," << r.position.x
            << "," << r.position.y << "," << r.scale.x << "," << r.scale.y << "\n";
        for (auto& c : o->components()) {
            const TypeInfo& t = c->type();
            out << "  " << t.name << " enabled=" << c->enabled() << "\n";
            // Fields without a target function are skipped, so a difference in a plain value, such
            // as a colour, does not show in the text.
            for (auto& f : t.fields)
                if (f.target) out << "    " << f.name << " -> " << where(f.target(t.constSelf(c.get()))) << "\n";
            // Each click is printed with its operation and the object its target belongs to, so a
            // copied click that still leads into another build is caught as well.
            if (auto* b = dynamic_cast<const Button*>(c.get()))
                for (auto& click : b->onClick)
                    out << "    click " << click.op->name << " -> " << where(objectOf(click.target.get())) << "\n";
            if (auto* text = dynamic_cast<const Text*>(c.get())) out << "    text " << text->text << "\n";
        }
    }
    return out.str();
}

// Reloads copy a kept build: the copy must be the file's build, its references inside the
// copy, and nothing the running scene did to its objects may reach the next load.
TEST_F(SceneLoaderTest, AReloadCopiesTheBuildOfTheFile) {
    world.useShippedScenes();
    SceneManager& scenes = SceneManager::of(world.engine);
    for (int i = 0; i < static_cast<int>(scenes.buildList().scenes.size()); ++i) {
        const std::string& file = scenes.buildList().scenes[static_cast<size_t>(i)];
        SCOPED_TRACE(file);
        const std::string built = describeScene(SceneLoader::load(world.engine.resources(), file));
        // Paths start with a digit, while "null" and "elsewhere" do not, so this finds at least
        // one reference inside the scene.
        ASSERT_TRUE(std::regex_search(built, std::regex(" -> [0-9]"))) << "the scene holds references to check";
        SceneCopies copies;
        auto first = copies.load(world.engine.resources(), file);
        EXPECT_EQ(describeScene(first), built);
        // Spoils the loaded objects and then destroys them; if the kept build shared them, the
        // rename, the move or the loss would show in the next load.
        first[0]->name = "Changed";
        first[0]->rect.position = {7, 7};
        first.clear();
        EXPECT_EQ(describeScene(copies.load(world.engine.resources(), file)), built);

        // The same check through the running engine: a root is renamed, the scene of the same
        // index is loaded again, and the name must be gone.
        scenes.loadSceneNow(i);
        world.frames(2);
        world.engine.roots().back()->name = "Changed";
        scenes.loadSceneNow(i);
        world.frames(2);
        EXPECT_EQ(world.engine.findByName("Changed"), nullptr);
    }
}

TEST_F(SceneLoaderTest, EveryShippedSceneLoadsAndRuns) {
    world.useShippedScenes();
    const auto& scenes = SceneManager::of(world.engine).buildList().scenes;
    ASSERT_GE(scenes.size(), 2u);
    for (int i = 0; i < static_cast<int>(scenes.size()); ++i) {
        SCOPED_TRACE(scenes[static_cast<size_t>(i)]);
        SceneManager::of(world.engine).loadSceneNow(i);
        // A scene that loads may still fail once its components run, so a few frames pass before
        // the check.
        world.frames(3);
        EXPECT_EQ(SceneManager::of(world.engine).activeBuildIndex(), i);
    }
}

} // namespace
} // namespace cr
