/*
 * Plays a text script against a running Engine, one command per line, and stops at the first line
 * that fails. runScript reads the lines; run fills in ${...} values, looks the first word up in
 * commands() and calls that entry's action with the rest split into a Line. An action either feeds
 * input, settings or the clock to the engine and mostly runs frames so that it takes effect, or
 * compares the game's state with what the line expects; an empty string means success, anything
 * else is the message printed. Objects are named by paths that resolve walks. Actions share
 * `remembered`, `lineNumber` and `killArmedIn`, and those that need a callback such as hostSend or
 * armKill report an error while it is unset.
 */
#include "app/Scenario.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <limits>
#include <span>
#include <sstream>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <vector>

#include "app/Numbers.h"
#include "platform/core/Log.h"
#include "platform/host/PictureServer.h"
#include "platform/input/Input.h"
#include "platform/net/Http.h"
#include "platform/scene/SceneManager.h"
#include "platform/storage/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/InputField.h"
#include "platform/ui/PointerSystem.h"
#include "platform/ui/ScrollView.h"

namespace cr {
namespace {

// Keeps empty pieces, so the result has at least one entry: "" gives one empty string, and "a//b"
// gives "a", "" and "b". resolve and parseTimeOfDay rely on that to see a missing part instead of
// having it skipped.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == sep) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    return out;
}

// The carriage return is in the set so that a script with Windows line ends reads the same. Text
// of nothing but blanks gives "", which also keeps the npos positions out of substr.
std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// First match of segs[at..] below `from`, depth first; "**" spans any depth and ".." steps up
// to the parent. Every object reached so far is kept in depth-first order, once: the first of
// the last step is the first match, each step visits an object at most once, and the stack
// stays flat however many segments the path has.
Object* match(Object& from, const std::vector<std::string>& segs, size_t at) {
    // With `at` already past the last segment the loop does not run and `from` itself is the
    // match; resolve uses this for a path that is only a root's name.
    std::vector<Object*> reached{&from};
    for (; at < segs.size() && !reached.empty(); ++at) {
        if (segs[at] == "**" && at > 0 && segs[at - 1] == "**") continue; // "**/**" spans what "**" does
        std::vector<Object*> next;
        std::unordered_set<Object*> seen;
        const auto add = [&](Object* o) {
            if (seen.insert(o).second) next.push_back(o);
        };
        for (Object* o : reached) {
            if (segs[at] == "**") {
                // An object seen before came with everything below it.
                std::vector<Object*> stack{o};
                // Children are pushed last to first so that the first child is popped first; this
                // gives the depth-first order on which "first match" depends. The object itself is
                // added before its children, so "**" also spans no level at all.
                while (!stack.empty()) {
                    Object* top = stack.back();
                    stack.pop_back();
                    if (!seen.insert(top).second) continue;
                    next.push_back(top);
                    const auto& kids = top->children();
                    for (auto k = kids.rbegin(); k != kids.rend(); ++k) stack.push_back(k->get());
                }
            } else if (segs[at] == "..") {
                // Several children reached before share one parent, which `add` then keeps once. A
                // root has no parent and simply drops out.
                if (o->parent()) add(o->parent());
            } else {
                for (auto& k : o->children())
                    if (k->name == segs[at]) add(k.get());
            }
        }
        reached = std::move(next);
    }
    return reached.empty() ? nullptr : reached.front();
}

// The label of an object: its own, else the first in its subtree.
Text* labelOf(Object& o) {
    // The object's own label comes first, so a caption further down does not hide the text of an
    // object that has one itself. The result is null when the subtree holds no Text.
    if (auto* t = o.getComponent<Text>()) return t;
    return o.getComponentInChildren<Text>();
}

// An object without a label yields the placeholder instead of an error, so a failed expect-text
// shows it as the text found, and "remember VAR text PATH" stores it.
std::string textOf(Object& o) {
    Text* t = labelOf(o);
    return t ? t->text : "(no text label)";
}

// '#' stands for one digit, '*' for any run of characters; everything else for itself.
// Greedy with a step back to the last '*': at most text times pattern steps, no recursion.
bool matchesPattern(const std::string& text, const std::string& pattern) {
    // The cast to unsigned char is needed because isdigit is undefined for negative values, which
    // the bytes of non-ASCII text have where char is signed.
    const auto one = [](char p, char t) {
        return p == '#' ? std::isdigit(static_cast<unsigned char>(t)) != 0 : p == t;
    };
    // `star` is the place of the last '*' passed and `resume` where the text after its run begins.
    // For "aab" against "*ab": the first 'a' matches, the second fails against 'b', so the run
    // grows to one character, matching restarts at the second 'a', and "ab" fits.
    size_t t = 0, p = 0, star = std::string::npos, resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = t;
        } else if (p < pattern.size() && one(pattern[p], text[t])) {
            ++p;
            ++t;
        } else if (star != std::string::npos) {
            // Lets the last '*' take one more character and tries the pattern behind it again.
            // Earlier stars need no second try: a longer run for them could not help where the
            // last one fails.
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // The whole text has to fit, not a part of it: leftover pattern other than '*' fails here, and
    // leftover text fails in the loop above.
    return p == pattern.size();
}

// Upper bounds of a script's waits: ten minutes of game time is longer than any journey.
constexpr int32_t maxFrames = 60 * 60 * 10;
// The same bound in seconds; it also limits wait-fetches, which counts real time.
constexpr double maxSeconds = 600;
// Canvas coordinates far outside any window still make sense to tap; beyond this they do not.
constexpr double maxCoordinate = 1e6;

// Ends an error message with the text that was refused, in quotes so that an empty value or inner
// blanks can be seen.
std::string got(const std::string& text) { return ", got \"" + text + "\""; }

// "14:07" or "14:07:31": the seconds from midnight.
std::optional<int32_t> parseTimeOfDay(const std::string& text) {
    // "14:07" is 14 * 3600 + 7 * 60 = 50820, and "14:07:31" is 50851. Left-out seconds count as
    // zero.
    std::vector<std::string> parts = split(text, ':');
    if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
    int32_t seconds = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        // Each part needs exactly two characters, so "9:05" is refused, and so is "24:00", since
        // hours end at 23.
        auto n = parts[i].size() == 2 ? wholeNumber<int32_t>(parts[i], 0, i == 0 ? 23 : 59) : std::nullopt;
        if (!n) return std::nullopt;
        seconds += *n * (i == 0 ? 3600 : i == 1 ? 60 : 1);
    }
    return seconds;
}

} // namespace

Scenario::Scenario(Engine& e) : engine(e) {}
// Defaulted here, where PictureServer.h is included, so that the type `pictures` points to is
// complete when that pointer is destroyed.
Scenario::~Scenario() = default;

// Replaces each ${KEY} with a remembered value, or else with the stored setting of that name. The
// line is read once from left to right, so a "${" inside an inserted value is not expanded again.
std::string Scenario::substitute(const std::string& line) const {
    std::string out;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '$' && i + 1 < line.size() && line[i + 1] == '{') {
            // Without a closing brace the "${" stays in the line as it is written. A '$' not
            // followed by '{' is plain text too.
            size_t close = line.find('}', i);
            if (close != std::string::npos) {
                std::string key = line.substr(i + 2, close - i - 2);
                // Remembered names win over settings of the same name. The getter has to fit the
                // stored kind; a float comes out with six decimals, so 0.5 is inserted as
                // "0.500000", which matters when it is compared as text.
                auto kind = engine.settings().kindOf(key);
                if (auto v = remembered.find(key); v != remembered.end()) out += v->second;
                else if (kind == SettingKind::Int)
                    out += std::to_string(engine.settings().getInt(key));
                else if (kind == SettingKind::Float)
                    out += std::to_string(engine.settings().getFloat(key));
                else
                    out += engine.settings().getString(key);
                // Continues behind the brace once the loop adds one.
                i = close;
                continue;
            }
        }
        out += line[i];
    }
    return out;
}

// Finds the object a path names, or null. A path starts at a root's name, at "**" for any root's
// subtree, or at "@Type.field"; match walks the segments after that. Commands call it afresh for
// each line because the objects may have changed between frames.
Object* Scenario::resolve(const std::string& path) const {
    std::vector<std::string> segs = split(path, '/');
    // An empty path or one with a leading '/' has an empty first segment; it is refused before its
    // first character is read.
    if (segs.empty() || segs[0].empty()) return nullptr;
    if (segs[0][0] == '@') {
        // @Type.field: the object that field points at, in the first live component of Type.
        std::string head = segs[0].substr(1);
        size_t dot = head.find('.');
        if (dot == std::string::npos) return nullptr;
        std::string type = head.substr(0, dot), field = head.substr(dot + 1);
        Object* start = nullptr;
        engine.forEachObject(
            [&](Object& o) {
                // Once a start is found the remaining objects are passed over, so the first in the
                // engine's order wins.
                if (start || o.destroyRequested()) return;
                for (auto& c : o.components())
                    if (c->type().name == type) {
                        const FieldInfo* f = c->type().findField(field);
                        // A field that points at nothing does not end the search: the next
                        // component of that type is tried.
                        if (f && f->target) start = f->target(c->type().constSelf(c.get()));
                        if (start) return;
                    }
            },
            true);
        if (!start) return nullptr;
        return match(*start, segs, 1);
    }
    // Roots may share a name. When the rest of the path does not match under one of them, the
    // search goes on with the next instead of failing.
    for (auto& r : engine.roots()) {
        if (r->destroyRequested()) continue;
        if (segs[0] == "**") {
            Object* f = match(*r, segs, 0);
            if (f) return f;
        } else if (r->name == segs[0]) {
            if (Object* f = match(*r, segs, 1)) return f;
        }
    }
    return nullptr;
}

// Runs up to n frames of the fixed `step`, so game time does not depend on how fast the machine
// is. It ends early once the game asks to quit, and runScript then stops reading commands.
void Scenario::frames(int n) {
    for (int i = 0; i < n && !engine.quitRequested(); ++i) {
        engine.frame(step);
        // Comes after the frame, not before it: actions fill in the input and then call this
        // function, so the frame has to read that input before the next round begins.
        engine.input().beginFrame();
    }
}

// A click takes two frames, pointer down in one and up in the next, so that the game sees the
// press and the release as separate events.
void Scenario::clickAt(Vec2 p) {
    Input& in = engine.input();
    in.pointer = p;
    in.pointerDown = in.pointerHeld = true;
    frames(1);
    in.pointerHeld = false;
    in.pointerUp = true;
    frames(1);
}

// Moves the content of every scroll view around the object just far enough to show it, from the
// innermost outwards. Callers run ensureLayout again afterwards, before they take the object's
// centre, because the content has moved.
void Scenario::bringIntoView(Object& o) {
    engine.ensureLayout();
    for (Object* p = o.parent(); p; p = p->parent()) {
        auto* view = p->getComponent<ScrollView>();
        if (!view || !view->content) continue;
        // Both rectangles are read inside the loop, since an inner view may already have moved the
        // object.
        RectF v = p->worldRect(), r = o.worldRect();
        Vec2 shift{0, 0};
        // With the view from 0 to 100 and the object from 120 to 140, the shift is 100 - 140 = -40
        // and the object ends at 80 to 100. If the object sticks out on both sides, its yMax edge
        // is the one brought in; across, it is the x edge.
        if (view->vertical) {
            if (r.yMax() > v.yMax()) shift.y = v.yMax() - r.yMax();
            else if (r.y < v.y)
                shift.y = v.y - r.y;
        }
        if (view->horizontal) {
            if (r.x < v.x) shift.x = v.x - r.x;
            else if (r.xMax() > v.xMax())
                shift.x = v.xMax() - r.xMax();
        }
        // The shift is in world units but `position` is in the units of the content's parent: at a
        // world scale of 2, a shift of -40 changes the position by -20.
        Vec2 s = view->content->parent() ? view->content->parent()->worldScale() : Vec2{1, 1};
        view->content->rect.position = view->content->rect.position + shift / s;
    }
}

// Finds a button by what it does instead of by its path: the first usable one with an onClick
// binding to the operation `op` of a component of `type`. It is then clicked through the pointer
// like any other, so a covered button fails. Without `argText` a binding with any argument will
// do.
std::string Scenario::press(const std::string& typeOp, const std::optional<std::string>& argText) {
    size_t dot = typeOp.find('.');
    if (dot == std::string::npos) return "expected Type.op";
    std::string type = typeOp.substr(0, dot), op = typeOp.substr(dot + 1);
    Button* found = nullptr;
    engine.forEachObject([&](Object& o) {
        if (found || o.destroyRequested()) return;
        auto* b = o.getComponent<Button>();
        if (!b || !b->enabled() || !b->interactable) return;
        for (auto& binding : b->onClick) {
            Component* t = binding.target.get();
            if (!t || t->type().name != type || binding.op->name != op) continue;
            if (argText) {
                // Text that is not valid JSON is taken as a plain string, so 3 is read as a number
                // while blue needs no quotes. The false makes the parser return a discarded value
                // instead of throwing.
                Json j = Json::parse(*argText, nullptr, false);
                if (j.is_discarded()) j = *argText;
                OpArg want;
                // The wanted value is converted to the operation's own argument type before the
                // comparison; one that cannot be converted rules the binding out.
                if (!toOpArg(j, binding.op->arg, want) || !(want == binding.arg)) continue;
            }
            found = b;
            return;
        }
    });
    if (!found) return "no visible, interactable button calls " + typeOp + (argText ? " " + *argText : "");
    bringIntoView(found->object());
    engine.ensureLayout();
    Vec2 c = found->object().worldRect().center();
    // Asks what the pointer would hit at the centre before clicking. The hit may be the button or
    // something inside it, such as its label, so the walk goes up from there; anything else would
    // take the click in its place.
    PointerSystem probe(engine);
    Object* top = probe.hitTest(c);
    Object* owner = top;
    while (owner && owner != &found->object()) owner = owner->parent();
    if (!owner)
        return "the button " + found->object().name + " is covered by " +
               (top ? top->name : std::string("nothing that takes the pointer"));
    clickAt(c);
    return "";
}

// As the window sends it: Escape is the back key, which a focused field takes.
std::string Scenario::sendKey(const std::string& name) {
    static const std::pair<const char*, Key> keys[] = {
        {"Enter", Key::Enter}, {"Backspace", Key::Backspace}, {"Tab", Key::Tab}};
    Input& in = engine.input();
    auto it = std::find_if(std::begin(keys), std::end(keys), [&](auto& k) { return name == k.first; });
    if (name == "Escape") in.backDown = true;
    else if (it != std::end(keys))
        in.keys.push_back({it->second, {}});
    else
        return "key expects Enter, Backspace, Escape or Tab, got \"" + name + "\"";
    // One frame lets the game handle the key before the next line runs. An unknown name has
    // returned above without running any.
    frames(1);
    return "";
}

// A scenario line as its command reads it: the first words (as many as the command takes,
// empty where the line has fewer), then the rest of the line as it stands.
struct Scenario::Line {
    std::string command;
    std::string rest; // everything after the command
    std::vector<std::string> words;
    std::string tail;

    // For set-text with the rest "Panel/Title Hi there" and a count of 1, `words` holds
    // "Panel/Title" and `tail` is "Hi there". With a count of 0, `tail` equals `rest`. A missing
    // word is stored as "", so actions may index `words` up to the count their entry gives.
    Line(std::string name, const std::string& after, size_t count)
        : command(std::move(name)), rest(after), tail(after) {
        std::istringstream w(rest);
        for (size_t k = 0; k < count; ++k) {
            std::string word;
            w >> word;
            words.push_back(word);
        }
        if (count == 0) return;
        // Needed before getline: when the words used up the line, the stream is at its end and
        // getline leaves the string untouched, so `tail` would still hold the whole rest.
        tail.clear();
        std::getline(w, tail);
        // Drops only the one blank that separates the tail from the last word; further blanks
        // belong to the value.
        tail = tail.empty() ? "" : tail.substr(1);
    }
};

struct Scenario::Command {
    std::string_view name;
    // An argument read as a word ends at the first blank. The path of click, taken from the whole
    // rest, may therefore contain blanks, while that of expect-text may not; remember puts its
    // path last for the same effect.
    size_t words; // read before the tail
    std::string (*act)(Scenario& s, const Line& l);
};

namespace {

// The stored kind decides how `want` is read, so an int setting is compared as a number and not as
// text. An absent key fails whatever was expected.
std::string expectSetting(Engine& engine, const std::string& key, const std::string& want) {
    auto kind = engine.settings().kindOf(key);
    if (!kind) return key + " is absent";
    if (*kind == SettingKind::Int) {
        auto w = wholeNumber<int32_t>(want, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
        if (!w) return "expect-setting " + key + " holds an int: expected a whole number" + got(want);
        if (engine.settings().getInt(key) != *w) return key + " is " + std::to_string(engine.settings().getInt(key));
    } else if (*kind == SettingKind::Float) {
        auto w = decimalNumber(want, -std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
        if (!w) return "expect-setting " + key + " holds a float: expected a finite number" + got(want);
        // An absolute tolerance: a stored 0.1 is not exactly the 0.1 of the script, as float and
        // double round it differently.
        if (std::fabs(engine.settings().getFloat(key) - *w) > 0.001)
            return key + " is " + std::to_string(engine.settings().getFloat(key));
    } else if (engine.settings().getString(key) != want) {
        return key + " is \"" + engine.settings().getString(key) + "\"";
    }
    return "";
}

// The line names the kind because the key may not be stored yet. `value` is the tail of the line
// and may contain blanks; for a string it may be empty.
std::string writeSetting(Engine& engine, const std::string& key, const std::string& kind, const std::string& value,
                         const std::string& rest) {
    if (key.empty() || (kind != "int" && kind != "float" && kind != "string"))
        return "setting expects KEY int|float|string VALUE" + got(rest);
    if (kind == "int") {
        auto v = wholeNumber<int32_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
        if (!v) return "setting " + key + " int expects a whole number from -2147483648 to 2147483647" + got(value);
        engine.settings().setInt(key, *v);
    } else if (kind == "float") {
        // The range is that of float, so the cast below cannot overflow.
        auto v = decimalNumber(value, -std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
        if (!v) return "setting " + key + " float expects a finite number" + got(value);
        engine.settings().setFloat(key, static_cast<float>(*v));
    } else {
        engine.settings().setString(key, value);
    }
    return "";
}

} // namespace

// Every command of the language: its name, how many words it reads before the rest of its
// line, and what it does. An action returns what went wrong, or an empty string.
std::span<const Scenario::Command> Scenario::commands() {
    static const Command table[] = {
        {"frames", 0,
         [](Scenario& s, const Line& l) -> std::string {
             auto n = wholeNumber<int32_t>(l.rest, 0, maxFrames);
             if (!n)
                 return "frames expects a whole number of frames from 0 to " + std::to_string(maxFrames) + got(l.rest);
             s.frames(*n);
             return "";
         }},
        {"wait", 0,
         [](Scenario& s, const Line& l) -> std::string {
             auto seconds = decimalNumber(l.rest, 0, maxSeconds);
             if (!seconds)
                 return "wait expects seconds from 0 to " + std::to_string(static_cast<int>(maxSeconds)) + got(l.rest);
             // Rounds up so that at least the time asked for passes: with a step of 1/60 s, 0.51 s
             // is 30.6 steps and runs 31 frames. The small subtraction keeps a quotient like
             // 30.0000001, which is only rounding noise, from costing another frame.
             s.frames(static_cast<int>(std::ceil(*seconds / step - 1e-6)));
             return "";
         }},
        {"click", 0,
         [](Scenario& s, const Line& l) -> std::string {
             Object* o = s.resolve(l.rest);
             if (!o) return "no object at " + l.rest;
             // A hidden object still has a rectangle, so without this test the click would go to
             // whatever shows at that place. Unlike press, this does not ask what lies on top.
             if (!o->activeInHierarchy()) return l.rest + " is hidden";
             s.bringIntoView(*o);
             s.engine.ensureLayout();
             s.clickAt(o->worldRect().center());
             return "";
         }},
        {"hover", 0, [](Scenario& s, const Line& l) { return s.pointAt(l.rest, false); }},
        {"hold", 0, [](Scenario& s, const Line& l) { return s.pointAt(l.rest, true); }},
        {"release", 0,
         [](Scenario& s, const Line&) -> std::string {
             Input& in = s.engine.input();
             in.pointerHeld = false;
             in.pointerUp = true;
             s.frames(1);
             return "";
         }},
        {"press", 1,
         [](Scenario& s, const Line& l) {
             return s.press(l.words[0], l.tail.empty() ? std::nullopt : std::optional<std::string>(l.tail));
         }},
        {"tap", 2,
         [](Scenario& s, const Line& l) -> std::string {
             auto x = decimalNumber(l.words[0], -maxCoordinate, maxCoordinate);
             auto y = decimalNumber(l.words[1], -maxCoordinate, maxCoordinate);
             // A third word is an error rather than ignored, so a mistyped line does not tap
             // somewhere unexpected.
             if (!x || !y || !l.tail.empty()) return "tap expects X Y, two canvas coordinates" + got(l.rest);
             s.clickAt({static_cast<float>(*x), static_cast<float>(*y)});
             return "";
         }},
        {"back", 0, [](Scenario& s, const Line&) { return s.sendKey("Escape"); }},
        {"type", 0,
         [](Scenario& s, const Line& l) -> std::string {
             // Checked first because the text goes to the focused field; without one the line
             // would pass and type nothing.
             if (!InputField::focused(s.engine)) return "no input field has focus (click one first)";
             s.engine.input().keys.push_back({Key::Text, l.rest});
             s.frames(1);
             return "";
         }},
        {"key", 0, [](Scenario& s, const Line& l) { return s.sendKey(l.rest); }},
        {"scene", 0,
         [](Scenario& s, const Line& l) -> std::string {
             if (l.rest.empty()) return "scene expects a scene file";
             // The scene path is relative to the script's folder, not to the working directory, so
             // a script and its scenes can be started from anywhere.
             SceneManager::of(s.engine).loadSceneFileNow((s.scriptFolder / l.rest).string());
             s.frames(1); // it starts
             return "";
         }},
        {"host", 1,
         [](Scenario& s, const Line& l) -> std::string {
             if (!s.hostSend) return "host: the channel host is not available yet";
             s.hostSend(l.words[0], l.tail);
             return "";
         }},
        {"setting", 2,
         [](Scenario& s, const Line& l) { return writeSetting(s.engine, l.words[0], l.words[1], l.tail, l.rest); }},
        {"reload", 0,
         [](Scenario& s, const Line& l) -> std::string {
             auto index = wholeNumber<int>(l.rest, 0, std::numeric_limits<int>::max());
             if (!index) return "reload expects a scene's build index" + got(l.rest);
             SceneManager::of(s.engine).loadScene(*index);
             s.frames(2); // loads at the end of the first, starts in the second
             return "";
         }},
        {"date", 0,
         [](Scenario& s, const Line& l) -> std::string {
             auto d = calendarDateOf(l.rest);
             if (!d) return "date expects a calendar date YYYY-MM-DD (a day its month has)" + got(l.rest);
             s.engine.clock().set(*d);
             return "";
         }},
        {"clock", 0,
         [](Scenario& s, const Line& l) -> std::string {
             auto t = parseTimeOfDay(l.rest);
             if (!t) return "clock expects a local time of day HH:MM or HH:MM:SS" + got(l.rest);
             s.engine.clock().setTimeOfDay(*t);
             return "";
         }},
        {"settings-lock", 0,
         [](Scenario& s, const Line& l) -> std::string {
             if (!s.holdSettingsLock) return "settings-lock: the settings file is not available";
             if (l.rest != "on" && l.rest != "off") return "settings-lock expects on or off";
             return s.holdSettingsLock(l.rest == "on");
         }},
        {"kill", 0,
         [](Scenario& s, const Line& l) -> std::string {
             if (l.rest != "before-commit" && l.rest != "after-commit")
                 return "kill expects before-commit or after-commit" + got(l.rest);
             // Only one kill can wait at a time, since `killArmedIn` has room for a single line.
             if (s.killArmedIn)
                 return "kill: the kill of line " + std::to_string(s.killArmedIn) + " still waits for its commit";
             if (!s.armKill)
                 return "kill: this build cannot end the game and start it again (the browser has no processes to "
                        "fork)";
             std::string err = s.armKill(l.rest == "before-commit" ? KillAt::BeforeCommit : KillAt::AfterCommit);
             // Lines count from 1, so 0 can mean that no kill is waiting. The number is set only
             // when arming succeeded; if it is still set when the script ends, runScript fails the
             // script at that line.
             if (err.empty()) s.killArmedIn = s.lineNumber;
             return err;
         }},
        {"screenshot", 0,
         [](Scenario& s, const Line& l) -> std::string {
             if (!s.screenshot) return "screenshot: no renderer";
             s.screenshot(l.rest);
             return "";
         }},
        {"expect-setting", 1, [](Scenario& s, const Line& l) { return expectSetting(s.engine, l.words[0], l.tail); }},
        {"set-text", 1,
         [](Scenario& s, const Line& l) -> std::string {
             Object* o = s.resolve(l.words[0]);
             if (!o) return "no object at " + l.words[0];
             Text* label = labelOf(*o);
             if (!label) return l.words[0] + " has no text label";
             std::string text = l.tail;
             // A command is a single line, so a line break in the label is written as a backslash
             // and an n. Each pair shrinks to one character, and the search goes on right behind
             // it.
             for (size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1))
                 text.replace(at, 2, "\n");
             label->text = text;
             return "";
         }},
        {"expect-absent", 0,
         [](Scenario& s, const Line& l) -> std::string {
             return s.engine.settings().hasKey(l.rest) ? l.rest + " is present" : "";
         }},
        {"expect-visible", 0, [](Scenario& s, const Line& l) { return s.expectShown(l.rest, true); }},
        {"expect-hidden", 0, [](Scenario& s, const Line& l) { return s.expectShown(l.rest, false); }},
        {"expect-text", 1,
         [](Scenario& s, const Line& l) -> std::string {
             Object* o = s.resolve(l.words[0]);
             if (!o) return "no object at " + l.words[0];
             return textOf(*o) != l.tail ? l.words[0] + " shows \"" + textOf(*o) + "\"" : "";
         }},
        {"expect-text-pattern", 1,
         [](Scenario& s, const Line& l) -> std::string {
             Object* o = s.resolve(l.words[0]);
             if (!o) return "no object at " + l.words[0];
             return !matchesPattern(textOf(*o), l.tail) ? l.words[0] + " shows \"" + textOf(*o) + "\"" : "";
         }},
        {"expect-sprite", 1,
         [](Scenario& s, const Line& l) -> std::string {
             Object* o = s.resolve(l.words[0]);
             if (!o) return "no object at " + l.words[0];
             const Image* img = o->getComponent<Image>();
             if (!img) return l.words[0] + " has no image";
             // `swap` is shown in place of the sprite while it is set, so the comparison uses what
             // the player sees. An image with neither can be expected as "(no picture)".
             const Sprite& shown = img->swap ? img->swap : img->sprite;
             const std::string has = shown ? shown.path() : "(no picture)";
             return has != l.tail ? l.words[0] + " shows " + has : "";
         }},
        {"expect-missing", 0,
         [](Scenario& s, const Line& l) -> std::string {
             // Fails for a hidden object too, as it still exists; expect-hidden is the check for
             // that, and it in turn needs the object to be there.
             Object* o = s.resolve(l.rest);
             return o ? l.rest + " exists (" + o->name + ")" : "";
         }},
        {"wait-visible", 1,
         [](Scenario& s, const Line& l) -> std::string {
             auto limit = decimalNumber(l.tail, 0, maxSeconds);
             if (!limit)
                 return "wait-visible expects PATH SECONDS, seconds from 0 to " +
                        std::to_string(static_cast<int>(maxSeconds)) + got(l.tail);
             // Looks before each frame, so an object already showing costs no time and a limit of
             // 0 still gets one look. The path is resolved anew each time because the object may
             // be created while waiting.
             for (int i = 0; i <= static_cast<int>(*limit / step); ++i) {
                 Object* o = s.resolve(l.words[0]);
                 if (o && o->activeInHierarchy()) return "";
                 s.frames(1);
             }
             return l.words[0] + " did not show within " + l.tail + " s";
         }},
        {"wait-fetches", 0,
         [](Scenario& s, const Line& l) -> std::string {
             auto limit = decimalNumber(l.rest, 0, maxSeconds);
             if (!limit)
                 return "wait-fetches expects SECONDS from 0 to " + std::to_string(static_cast<int>(maxSeconds)) +
                        got(l.rest);
             // Transfers run on the wall clock, so frames are paced at their step in real time
             // rather than run as fast as they can.
             auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(*limit);
             for (;;) {
                 // An empty list is tested before the deadline, so transfers that finish just as
                 // time runs out still count as done.
                 std::vector<std::string> running = s.engine.http().inFlight();
                 if (running.empty()) return "";
                 if (std::chrono::steady_clock::now() >= deadline) {
                     std::string list;
                     for (const auto& url : running) list += (list.empty() ? "" : ", ") + url;
                     return "fetches still running after " + l.rest + " s: " + list;
                 }
                 s.frames(1);
                 std::this_thread::sleep_for(std::chrono::duration<float>(step));
             }
         }},
        {"picture-server", 0,
         [](Scenario& s, const Line& l) -> std::string {
             // These characters would make the name unusable in a later line: substitute ends a
             // name at the first '}'.
             if (l.rest.empty() || l.rest.find_first_of(" \t${}") != std::string::npos)
                 return "picture-server expects VAR, the name under which ${VAR} gives the server's address" +
                        got(l.rest);
             // One server serves the whole scenario, started by the first such line. A later line
             // with another name gets the same address under that name too.
             if (!s.pictures) s.pictures = std::make_unique<PictureServer>(s.engine.resources().resolve("adverts"));
             std::string base = s.pictures->url("");
             base.pop_back(); // ${VAR}/logo.png reads as a path
             s.remembered[l.rest] = base;
             return "";
         }},
        {"remember", 2,
         [](Scenario& s, const Line& l) -> std::string {
             Object* o = s.resolve(l.tail);
             if (!o) return "no object at " + l.tail;
             // Keeps a copy of the name or text as it is now; later changes of the object do not
             // show in ${VAR}.
             if (l.words[1] == "name") s.remembered[l.words[0]] = o->name;
             else if (l.words[1] == "text")
                 s.remembered[l.words[0]] = textOf(*o);
             else
                 return "remember expects VAR name|text PATH";
             return "";
         }},
        {"expect-log", 0,
         [](Scenario& s, const Line& l) -> std::string {
             return s.engine.log().contains(l.rest) ? "" : "no log line contains \"" + l.rest + "\"";
         }},
        {"expect-host", 2, [](Scenario& s, const Line& l) { return s.expectHost(l, false); }},
        {"expect-no-host", 2, [](Scenario& s, const Line& l) { return s.expectHost(l, true); }},
    };
    return table;
}

// The pointer over the object's centre, held down when `hold` until "release".
std::string Scenario::pointAt(const std::string& path, bool hold) {
    Object* o = resolve(path);
    if (!o) return "no object at " + path;
    if (!o->activeInHierarchy()) return path + " is hidden";
    bringIntoView(*o);
    engine.ensureLayout();
    Input& in = engine.input();
    in.pointer = o->worldRect().center();
    // A plain hover leaves `pointerHeld` as it is, so "hold A", "hover B", "release" drags from A
    // to B.
    if (hold) in.pointerDown = in.pointerHeld = true;
    frames(1);
    return "";
}

// A path that leads nowhere fails both checks, so a misspelt expect-hidden cannot pass by
// accident.
std::string Scenario::expectShown(const std::string& path, bool shown) const {
    Object* o = resolve(path);
    if (!o) return "no object at " + path;
    const bool visible = o->activeInHierarchy();
    return visible != shown ? path + (visible ? " is visible" : " is hidden") : "";
}

// Without a number, expect-host wants at least one call; with one, exactly that many, and 0 is
// allowed. If the method was called 3 times and the line says 2, the message gives the 3.
// expect-no-host takes no number and wants none at all.
std::string Scenario::expectHost(const Line& l, bool never) const {
    if (!hostCount) return l.command + ": the channel host is not available yet";
    const std::string& method = l.words[0];
    const std::string& exact = l.words[1];
    const int n = hostCount(method);
    std::optional<int> times = wholeNumber<int>(exact, 0, std::numeric_limits<int>::max());
    if (!exact.empty() && (!times || never))
        return l.command + " expects METHOD" + (never ? "" : " [N], N a whole number of calls") + got(l.rest);
    if (never && n != 0) return method + " was called " + std::to_string(n) + " times";
    if (!never && exact.empty() && n == 0) return method + " was never called";
    if (!never && times && n != *times) return method + " was called " + std::to_string(n) + " times";
    return "";
}

std::string Scenario::run(const std::string& raw) {
    // Values go in before the line is split, so even the command may come from a variable, and a
    // value with blanks counts as several words. Trimming comes last, so blanks at the end of an
    // expected text are lost.
    std::string line = trim(substitute(raw));
    if (line.empty() || line[0] == '#') return "";
    std::istringstream in(line);
    std::string name;
    in >> name;
    std::string rest;
    std::getline(in, rest);
    rest = trim(rest);
    for (const Command& c : commands())
        if (c.name == name) return c.act(*this, Line(name, rest, c.words));
    return "unknown command " + name;
}

// Returns true only if every command that ran succeeded, no kill is still waiting and no command
// follows the end of the game. Lines before `firstLine` are counted but not run, so messages keep
// the numbers of the script when it is entered partway.
bool Scenario::runScript(std::istream& in, const std::string& name, int firstLine) {
    // Made absolute once, so a later change of the working directory does not move the script's
    // scenes.
    scriptFolder = std::filesystem::absolute(name).parent_path();
    std::string line;
    // Counts in the member itself, because the kill command reads the current line number from
    // there.
    int& number = lineNumber;
    number = 0;
    while (std::getline(in, line)) {
        if (++number < firstLine) continue;
        std::string err;
        try {
            err = run(line);
        } catch (const std::exception& e) {
            // Turns an exception, for example from loading a scene, into an ordinary failure, so
            // that it is reported with its line number.
            err = e.what();
        }
        if (!err.empty()) {
            // Prints the line as it is written in the script, before any ${...} is filled in.
            std::cerr << name << ":" << number << ": " << trim(line) << "\n  " << err << "\n";
            return false;
        }
        if (engine.quitRequested()) break;
    }
    // A kill that never came would leave the script showing nothing of what it meant to.
    if (killArmedIn) {
        std::cerr << name << ":" << killArmedIn << ": kill\n  no commit came before the script ended\n";
        return false;
    }
    // Lines after the game ended would pass without running: that is a broken script.
    while (std::getline(in, line)) {
        ++number;
        // Blank lines and comments may still follow the end of the game. If no quit broke the loop
        // above, the stream is used up and this one does not run.
        std::string rest = trim(line);
        if (!rest.empty() && rest[0] != '#') {
            std::cerr << name << ":" << number << ": " << rest << "\n  the game has already ended\n";
            return false;
        }
    }
    return true;
}

} // namespace cr
