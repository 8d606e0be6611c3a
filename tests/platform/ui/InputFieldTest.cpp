/*
 * Drives a text input field from scripted pointer and key input and checks its text, caret, focus
 * and painted output. Each test builds a FieldWorld, which loads a small canvas scene and runs one
 * frame; from then on input goes into the engine's Input and a frame is run so that the components
 * react. Keys go to the focused field, so a test clicks a field before it sends any. Results are
 * read from the field, from its label, from the back counter beside the canvas, or from the items
 * recorded by a NullPainter.
 */
#include <gtest/gtest.h>

#include <limits>
#include <variant>

#include "platform/input/Input.h"
#include "platform/render/NullPainter.h"
#include "platform/ui/DrawPass.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Panel.h"
#include "support/TestWorld.h"

namespace cr {
namespace {

// Counts the back key as the game's own back handling sees it, in its update.
class BackCounter : public Component {
public:
    static constexpr const char* typeName = "BackCounter";
    static void describe(Describe<BackCounter>&) {}
    void update() override { backs += engine().input().backDown; }
    int backs = 0;
};
CASEROLL_COMPONENT(BackCounter);

// Two fields with a label and a hint each, a plain image beside them, and a panel that the
// first field's Enter shows.
std::string fieldsScene(const std::string& firstFields) {
    // Builds one field object. Its label is referenced as a component (path plus "#Text") and its
    // hint as an object (path only). Extra options are appended after a comma, and an empty string
    // adds no comma, which keeps the JSON valid.
    auto field = [](const std::string& name, float y, const std::string& fields) {
        std::string at = "@Canvas/" + name;
        return R"({"name": ")" + name + R"(", "rect": {"pos": [0, )" + std::to_string(y) +
               R"(], "size": [600, 100]}, "components": [{"type": "Image"}, {"type": "InputField",
                 "textComponent": ")" +
               at + R"(/Text#Text", "placeholder": ")" + at + R"(/Hint")" + (fields.empty() ? "" : ", " + fields) +
               R"(}],
               "children": [{"name": "Text", "components": [{"type": "Text", "alignment": "Left"}]},
                            {"name": "Hint", "components": [{"type": "Text", "text": "Steam ID"}]}]})";
    };
    return R"({"objects": [{"name": "Canvas", "rect": {"anchor": [0, 0, 1, 1], "size": [0, 0]},
        "components": [{"type": "Canvas"}, {"type": "BackCounter"}], "children": [)" +
           field("First", 300, firstFields) + "," + field("Second", 0, "") + R"(,
        {"name": "Elsewhere", "rect": {"pos": [0, -400], "size": [600, 100]}, "components": [{"type": "Image"}]},
        {"name": "Done", "active": false, "components": [{"type": "Panel"}]}]}]})";
}

struct FieldWorld {
    test::TestWorld world;
    Engine& engine = world.engine;

    explicit FieldWorld(
        const std::string& firstFields = R"("onSubmit": [{"target": "@Canvas/Done#Panel", "op": "show"}])") {
        world.add(fieldsScene(firstFields));
        // The scene's components get one step before a test touches them.
        world.frames(1);
    }
    // Paths start below the canvas, the first root. The result is dereferenced unchecked, so the
    // path must exist.
    Object& at(const std::string& path) { return *engine.roots().front()->find(path); }
    InputField& field(const std::string& name = "First") { return *at(name).getComponent<InputField>(); }
    // Reads the label and not the field, so a test can tell whether the field's text reached the
    // screen object.
    std::string shown(const std::string& name = "First") { return at(name + "/Text").getComponent<Text>()->text; }
    void click(const std::string& path) {
        // The click is aimed by the rectangle read below, so the layout has to be current first.
        engine.ensureLayout();
        Input& in = engine.input();
        in.pointer = at(path).worldRect().center();
        in.pointerDown = in.pointerHeld = true;
        world.frames(1);
        // The release gets its own frame, so a click costs two frames in total.
        in.pointerHeld = false;
        in.pointerUp = true;
        world.frames(1);
    }
    // All the keys arrive in a single frame, together with the back key if asked for. backDown is
    // assigned on each call, so a call without it also clears it.
    void send(std::vector<KeyPress> keys, bool back = false) {
        engine.input().keys = std::move(keys);
        engine.input().backDown = back;
        world.frames(1);
    }
    int backs() { return engine.roots().front()->getComponent<BackCounter>()->backs; }
};

KeyPress typed(std::string t) { return {Key::Text, std::move(t)}; }
constexpr KeyPress backspace{Key::Backspace, {}}, del{Key::Delete, {}}, left{Key::Left, {}}, right{Key::Right, {}},
    home{Key::Home, {}}, end{Key::End, {}};

// Each case: the field's options, its text, the keys after a click on it (the caret starts at
// the end), and the text and caret (in bytes) they leave.
TEST(InputFieldKeys, EditTheTextAtTheCaret) {
    struct Case {
        const char* name;
        std::string fields, text;
        // Typed text may be several characters in one press, and what fits or is allowed is taken
        // from it: with a limit of 2, "ab" less one character has room for only the "x" of "xyz".
        // The broken UTF-8 literal is split after \xc3 because a hex escape would otherwise
        // swallow the "c" that follows.
        std::vector<KeyPress> keys;
        std::string want;
        // Bytes and characters differ here: each of the Chinese characters takes three bytes, so
        // "宝贝1" ends at 3 + 3 + 1 = 7, and three characters under a limit of 3 end at 9.
        size_t caret;
    } cases[] = {
        {"typing goes in at the caret", "", "ab", {left, typed("X")}, "aXb", 2},
        {"typed text in one piece, as an input method commits it", "", "", {typed("宝贝"), typed("1")}, "宝贝1", 7},
        {"backspace takes a whole character", "", "a宝", {backspace}, "a", 1},
        {"backspace at the start does nothing", "", "ab", {home, backspace}, "ab", 0},
        {"delete takes the character after the caret", "", "宝bc", {home, del}, "bc", 0},
        {"delete at the end does nothing", "", "ab", {del}, "ab", 2},
        {"left and right step over whole characters", "", "宝b", {home, right}, "宝b", 3},
        {"right stops at the end", "", "宝b", {home, right, right, right}, "宝b", 4},
        {"left stops at the start", "", "b宝", {left, left, left}, "b宝", 0},
        {"home and end", "", "abc", {home, typed("<"), end, typed(">")}, "<abc>", 5},
        {"the limit counts characters", R"("characterLimit": 3)", "", {typed("宝宝宝宝")}, "宝宝宝", 9},
        {"a full field takes nothing more", R"("characterLimit": 4)", "abcd", {home, typed("x")}, "abcd", 0},
        {"room after a backspace", R"("characterLimit": 2)", "ab", {backspace, typed("xyz")}, "ax", 2},
        {"digits only keeps the digits", R"("digitsOnly": true)", "", {typed("7a6-5 ١1")}, "7651", 4},
        {"control characters and broken UTF-8 stay out",
         "",
         "",
         {typed("a\nb\t\xff\xc3"
                "c\x7f")},
         "abc",
         3},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Even an empty string replaces the default argument, so these fields have no submit
        // binding.
        FieldWorld w(c.fields);
        // The text is set before the click, because the click is what places the caret at its end.
        w.field().setText(c.text);
        w.click("First");
        w.send(c.keys);
        EXPECT_EQ(w.field().text, c.want);
        EXPECT_EQ(w.field().caretPosition(), c.caret);
        EXPECT_EQ(w.shown(), c.want) << "the label shows the text";
        EXPECT_TRUE(w.field().hasFocus());
    }
}

TEST(InputFieldFocus, APressFocusesAndAPressElsewhereLeaves) {
    FieldWorld w;
    w.send({typed("lost")});
    EXPECT_EQ(w.field().text, "") << "nothing has focus yet";
    EXPECT_FALSE(w.engine.input().textArea);

    w.click("First");
    EXPECT_TRUE(w.field().hasFocus());
    ASSERT_TRUE(w.engine.input().textArea) << "the window takes text input for the field";
    EXPECT_EQ(*w.engine.input().textArea, w.at("First").worldRect());
    w.send({typed("76")});
    EXPECT_EQ(w.shown(), "76");

    w.click("Second");
    EXPECT_FALSE(w.field().hasFocus());
    EXPECT_TRUE(w.field("Second").hasFocus());
    w.click("Elsewhere");
    EXPECT_EQ(InputField::focused(w.engine), nullptr);
    EXPECT_FALSE(w.engine.input().textArea);
    w.send({typed("x")});
    // Joining both texts checks two things at once: the first field kept "76", and the "x" went
    // into neither.
    EXPECT_EQ(w.field().text + w.field("Second").text, "76");
}

TEST(InputFieldFocus, TheBackKeyLeavesTheFieldAndNeverReachesTheGame) {
    FieldWorld w;
    w.click("First");
    // The back key shares its frame with the typing: "12", less the "2", plus "3" gives "13"
    // before focus goes.
    w.send({typed("12"), backspace, typed("3")}, true);
    EXPECT_FALSE(w.field().hasFocus());
    EXPECT_EQ(w.field().text, "13") << "the keys of its frame went in";
    EXPECT_EQ(w.backs(), 0);
    // Leaving by the back key is not a submit, so the panel stays hidden.
    EXPECT_FALSE(w.at("Done").activeSelf());
    w.send({}, true);
    EXPECT_EQ(w.backs(), 1) << "without a focused field the game has the back key";
}

TEST(InputFieldFocus, EnterLeavesAndRunsTheSubmitBindings) {
    FieldWorld w;
    w.click("First");
    w.send({typed("765"), {Key::Enter, {}}, typed("lost")});
    EXPECT_TRUE(w.at("Done").activeSelf());
    EXPECT_FALSE(w.field().hasFocus());
    EXPECT_EQ(w.field().text, "765") << "keys after Enter go nowhere";
}

TEST(InputFieldFocus, TabMovesToTheNextFieldInTreeOrderAndAround) {
    FieldWorld w;
    w.click("First");
    // Focus moves in the middle of one frame's keys: "a" goes to the first field and "b", after
    // the Tab, to the second.
    w.send({typed("a"), {Key::Tab, {}}, typed("b")});
    EXPECT_EQ(w.field().text, "a");
    EXPECT_EQ(w.field("Second").text, "b");
    // The second field is the last in the tree, so Tab goes round to the first. The caret is at
    // the end there, hence "ac".
    w.send({{Key::Tab, {}}, typed("c")});
    EXPECT_EQ(w.field().text, "ac");
}

TEST(InputFieldFocus, AHiddenOrLockedFieldHasNoFocus) {
    FieldWorld w;
    w.click("First");
    w.at("First").setActive(false);
    // Asked without a frame in between, so hiding the field must count at once.
    EXPECT_EQ(InputField::focused(w.engine), nullptr);
    w.field("Second").interactable = false;
    w.click("Second");
    EXPECT_EQ(InputField::focused(w.engine), nullptr);
    w.at("First").setActive(true);
    w.click("First");
    // Locked after it took focus, so the next frame has to drop the focus before the key is used.
    w.field().interactable = false;
    w.send({typed("x")});
    EXPECT_EQ(InputField::focused(w.engine), nullptr) << "locked while it had focus";
    EXPECT_EQ(w.field().text, "");
}

TEST(InputFieldLook, TheHintShowsWhileEmptyAndTheCaretBlinksWhileFocused) {
    FieldWorld w;
    Text& label = *w.at("First/Text").getComponent<Text>();
    Object& hint = w.at("First/Hint");
    EXPECT_TRUE(hint.activeSelf());
    // -1 means the label draws no caret; other values are byte offsets.
    EXPECT_EQ(label.caret, -1);
    w.click("First");
    EXPECT_EQ(label.caret, 0);
    w.send({typed("ab")});
    EXPECT_FALSE(hint.activeSelf());
    EXPECT_EQ(label.caret, 2);
    // Shown for blinkSeconds from the last key, then hidden as long, then shown again (a
    // frame of slack for the step).
    int frames = int(InputField::blinkSeconds * 60);
    // With n as the frame count of one blink phase, the checks fall n - 2, n + 1, 2n - 2 and 2n +
    // 1 frames after the typing: just before and just after each switch.
    w.world.frames(frames - 2);
    EXPECT_EQ(label.caret, 2);
    w.world.frames(3);
    EXPECT_EQ(label.caret, -1);
    w.world.frames(frames - 3);
    EXPECT_EQ(label.caret, -1);
    w.world.frames(3);
    EXPECT_EQ(label.caret, 2);
    // This reaches frame 3n + 1, in the dark phase, so the caret seen next comes from the key and
    // not from the blink.
    w.world.frames(frames);
    w.send({left});
    EXPECT_EQ(label.caret, 1) << "a key shows the caret at once";
    // The caret stands between "a" and "b": delete takes the "b", backspace the "a", and the empty
    // field shows its hint again.
    w.send({del, backspace});
    EXPECT_TRUE(hint.activeSelf());
    w.click("Elsewhere");
    EXPECT_EQ(label.caret, -1);
}

// What the field's label sends to the painter: its run with the caret while lit, inside the
// field's clip; the blink alone gives a frame different from the last one, so the window
// shows it.
TEST(InputFieldLook, TheCaretIsPartOfTheLabelsRunInsideTheFieldsClip) {
    FieldWorld w;
    auto runsOf = [&](NullPainter& p) {
        drawTree(w.engine, p);
        std::vector<std::pair<std::string, int32_t>> runs;
        size_t clips = 0;
        for (auto& item : p.items) {
            if (std::holds_alternative<ClipPush>(item)) ++clips;
            if (auto* t = std::get_if<TextRun>(&item); t && clips > 0) {
                // The spans are joined, so a label compares as one text however many spans it is
                // painted in.
                std::string text;
                for (const TextSpan& s : t->spans) text += s.text;
                runs.emplace_back(text, t->caret);
            }
        }
        return runs;
    };
    // One painter for each state, because the lit frame is compared with the dark one later.
    NullPainter before, lit, dark;
    using Runs = std::vector<std::pair<std::string, int32_t>>;
    // The empty labels add no run of their own, so only the hints are listed.
    EXPECT_EQ(runsOf(before), (Runs{{"Steam ID", -1}, {"Steam ID", -1}})) << "the two hints, each in its field";
    w.click("First");
    w.send({typed("76")});
    EXPECT_EQ(runsOf(lit), (Runs{{"76", 2}, {"Steam ID", -1}}));
    // One frame past the phase length puts the caret in its dark phase.
    w.world.frames(int(InputField::blinkSeconds * 60) + 1);
    EXPECT_EQ(runsOf(dark), (Runs{{"76", -1}, {"Steam ID", -1}}));
    // The text is the same in both frames, so the comparison has to take the caret into account.
    EXPECT_FALSE(dark.sameFrame(lit));
    // Each change is a delayed call, which an idle window wakes for; none once the field is left.
    EXPECT_LE(w.engine.nextDelayedCallIn(), InputField::blinkSeconds);
    w.click("Elsewhere");
    w.world.frames(int(InputField::blinkSeconds * 60) + 1);
    // Infinity means that no delayed call is waiting.
    EXPECT_EQ(w.engine.nextDelayedCallIn(), std::numeric_limits<float>::infinity());
}

} // namespace
} // namespace cr
