#include "app/Scenario.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <limits>
#include <sstream>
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

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// First match of segs[at..] below `from`, depth first; "**" spans any depth and ".." steps up
// to the parent. Every object reached so far is kept in depth-first order, once: the first of
// the last step is the first match, each step visits an object at most once, and the stack
// stays flat however many segments the path has.
Object* match(Object& from, const std::vector<std::string>& segs, size_t at) {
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
                while (!stack.empty()) {
                    Object* top = stack.back();
                    stack.pop_back();
                    if (!seen.insert(top).second) continue;
                    next.push_back(top);
                    const auto& kids = top->children();
                    for (auto k = kids.rbegin(); k != kids.rend(); ++k) stack.push_back(k->get());
                }
            } else if (segs[at] == "..") {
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
    if (auto* t = o.getComponent<Text>()) return t;
    return o.getComponentInChildren<Text>();
}

std::string textOf(Object& o) {
    Text* t = labelOf(o);
    return t ? t->text : "(no text label)";
}

// '#' stands for one digit, '*' for any run of characters; everything else for itself.
// Greedy with a step back to the last '*': at most text times pattern steps, no recursion.
bool matchesPattern(const std::string& text, const std::string& pattern) {
    const auto one = [](char p, char t) { return p == '#' ? std::isdigit(static_cast<unsigned char>(t)) != 0 : p == t; };
    size_t t = 0, p = 0, star = std::string::npos, resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = t;
        } else if (p < pattern.size() && one(pattern[p], text[t])) {
            ++p;
            ++t;
        } else if (star != std::string::npos) {
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

// Upper bounds of a script's waits: ten minutes of game time is longer than any journey.
constexpr int32_t maxFrames = 60 * 60 * 10;
constexpr double maxSeconds = 600;
// Canvas coordinates far outside any window still make sense to tap; beyond this they do not.
constexpr double maxCoordinate = 1e6;

std::string got(const std::string& text) { return ", got \"" + text + "\""; }

// "YYYY-MM-DD" with a day the month has; none for anything else.
std::optional<CalendarDate> parseDate(const std::string& text) {
    std::vector<std::string> parts = split(text, '-');
    if (parts.size() != 3 || parts[0].size() != 4 || parts[1].size() != 2 || parts[2].size() != 2) return std::nullopt;
    auto year = wholeNumber<int>(parts[0], 1, 9999);
    auto month = wholeNumber<int>(parts[1], 1, 12);
    auto day = wholeNumber<int>(parts[2], 1, 31);
    if (!year || !month || !day) return std::nullopt;
    CalendarDate d{*year, *month, *day};
    if (!isCalendarDate(d)) return std::nullopt;
    return d;
}

} // namespace

Scenario::Scenario(Engine& e) : engine(e) {}
Scenario::~Scenario() = default;

std::string Scenario::substitute(const std::string& line) const {
    std::string out;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '$' && i + 1 < line.size() && line[i + 1] == '{') {
            size_t close = line.find('}', i);
            if (close != std::string::npos) {
                std::string key = line.substr(i + 2, close - i - 2);
                auto kind = engine.settings().kindOf(key);
                if (auto v = remembered.find(key); v != remembered.end()) out += v->second;
                else if (kind == SettingKind::Int) out += std::to_string(engine.settings().getInt(key));
                else if (kind == SettingKind::Float) out += std::to_string(engine.settings().getFloat(key));
                else out += engine.settings().getString(key);
                i = close;
                continue;
            }
        }
        out += line[i];
    }
    return out;
}

Object* Scenario::resolve(const std::string& path) const {
    std::vector<std::string> segs = split(path, '/');
    if (segs.empty() || segs[0].empty()) return nullptr;
    if (segs[0][0] == '@') {
        // @Type.field: the object that field points at, in the first live component of Type.
        std::string head = segs[0].substr(1);
        size_t dot = head.find('.');
        if (dot == std::string::npos) return nullptr;
        std::string type = head.substr(0, dot), field = head.substr(dot + 1);
        Object* start = nullptr;
        engine.forEachObject([&](Object& o) {
            if (start || o.destroyRequested()) return;
            for (auto& c : o.components())
                if (c->type().name == type) {
                    const FieldInfo* f = c->type().findField(field);
                    if (f && f->target) start = f->target(c->type().constSelf(c.get()));
                    if (start) return;
                }
        }, true);
        if (!start) return nullptr;
        return match(*start, segs, 1);
    }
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

void Scenario::frames(int n) {
    for (int i = 0; i < n && !engine.quitRequested(); ++i) {
        engine.frame(step);
        engine.input().beginFrame();
    }
}

void Scenario::clickAt(Vec2 p) {
    Input& in = engine.input();
    in.pointer = p;
    in.pointerDown = in.pointerHeld = true;
    frames(1);
    in.pointerHeld = false;
    in.pointerUp = true;
    frames(1);
}

void Scenario::bringIntoView(Object& o) {
    engine.ensureLayout();
    for (Object* p = o.parent(); p; p = p->parent()) {
        auto* view = p->getComponent<ScrollView>();
        if (!view || !view->content) continue;
        RectF v = p->worldRect(), r = o.worldRect();
        Vec2 shift{0, 0};
        if (view->vertical) {
            if (r.yMax() > v.yMax()) shift.y = v.yMax() - r.yMax();
            else if (r.y < v.y) shift.y = v.y - r.y;
        }
        if (view->horizontal) {
            if (r.x < v.x) shift.x = v.x - r.x;
            else if (r.xMax() > v.xMax()) shift.x = v.xMax() - r.xMax();
        }
        Vec2 s = view->content->parent() ? view->content->parent()->worldScale() : Vec2{1, 1};
        view->content->rect.position = view->content->rect.position + shift / s;
    }
}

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
                Json j = Json::parse(*argText, nullptr, false);
                if (j.is_discarded()) j = *argText;
                OpArg want;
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
    PointerSystem probe(engine);
    Object* top = probe.hitTest(c);
    Object* owner = top;
    while (owner && owner != &found->object()) owner = owner->parent();
    if (!owner)
        return "the button " + found->object().name + " is covered by " + (top ? top->name : std::string("nothing that takes the pointer"));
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
    else if (it != std::end(keys)) in.keys.push_back({it->second, {}});
    else return "key expects Enter, Backspace, Escape or Tab, got \"" + name + "\"";
    frames(1);
    return "";
}

std::string Scenario::run(const std::string& raw) {
    std::string line = trim(substitute(raw));
    if (line.empty() || line[0] == '#') return "";
    std::istringstream in(line);
    std::string cmd;
    in >> cmd;
    std::string rest;
    std::getline(in, rest);
    rest = trim(rest);
    auto word = [&](size_t i) -> std::string {
        std::istringstream w(rest);
        std::string s;
        for (size_t k = 0; k <= i; ++k)
            if (!(w >> s)) return "";
        return s;
    };
    auto afterWord = [&](size_t i) -> std::string {
        std::istringstream w(rest);
        std::string s;
        for (size_t k = 0; k <= i; ++k) w >> s;
        std::string tail;
        std::getline(w, tail);
        return tail.empty() ? "" : tail.substr(1);
    };

    if (cmd == "frames") {
        auto n = wholeNumber<int32_t>(rest, 0, maxFrames);
        if (!n) return "frames expects a whole number of frames from 0 to " + std::to_string(maxFrames) + got(rest);
        frames(*n);
    } else if (cmd == "wait") {
        auto s = decimalNumber(rest, 0, maxSeconds);
        if (!s) return "wait expects seconds from 0 to " + std::to_string(static_cast<int>(maxSeconds)) + got(rest);
        frames(static_cast<int>(std::ceil(*s / step - 1e-6)));
    } else if (cmd == "click") {
        Object* o = resolve(rest);
        if (!o) return "no object at " + rest;
        if (!o->activeInHierarchy()) return rest + " is hidden";
        bringIntoView(*o);
        engine.ensureLayout();
        clickAt(o->worldRect().center());
    } else if (cmd == "hover" || cmd == "hold") {
        // The pointer over the object's centre, held down for "hold" until "release".
        Object* o = resolve(rest);
        if (!o) return "no object at " + rest;
        if (!o->activeInHierarchy()) return rest + " is hidden";
        bringIntoView(*o);
        engine.ensureLayout();
        Input& in = engine.input();
        in.pointer = o->worldRect().center();
        if (cmd == "hold") in.pointerDown = in.pointerHeld = true;
        frames(1);
    } else if (cmd == "release") {
        Input& in = engine.input();
        in.pointerHeld = false;
        in.pointerUp = true;
        frames(1);
    } else if (cmd == "press") {
        std::string arg = afterWord(0);
        return press(word(0), arg.empty() ? std::nullopt : std::optional<std::string>(arg));
    } else if (cmd == "tap") {
        auto x = decimalNumber(word(0), -maxCoordinate, maxCoordinate);
        auto y = decimalNumber(word(1), -maxCoordinate, maxCoordinate);
        if (!x || !y || !afterWord(1).empty()) return "tap expects X Y, two canvas coordinates" + got(rest);
        clickAt({static_cast<float>(*x), static_cast<float>(*y)});
    } else if (cmd == "back") {
        return sendKey("Escape");
    } else if (cmd == "type") {
        if (!InputField::focused(engine)) return "no input field has focus (click one first)";
        engine.input().keys.push_back({Key::Text, rest});
        frames(1);
    } else if (cmd == "key") {
        return sendKey(rest);
    } else if (cmd == "scene") {
        if (rest.empty()) return "scene expects a scene file";
        SceneManager::of(engine).loadSceneFileNow((scriptFolder / rest).string());
        frames(1); // it starts
    } else if (cmd == "host") {
        if (!hostSend) return "host: the channel host is not available yet";
        hostSend(word(0), afterWord(0));
    } else if (cmd == "setting") {
        std::string key = word(0), kind = word(1), value = afterWord(1);
        if (key.empty() || (kind != "int" && kind != "float" && kind != "string"))
            return "setting expects KEY int|float|string VALUE" + got(rest);
        if (kind == "int") {
            auto v = wholeNumber<int32_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
            if (!v) return "setting " + key + " int expects a whole number from -2147483648 to 2147483647" + got(value);
            engine.settings().setInt(key, *v);
        } else if (kind == "float") {
            auto v = decimalNumber(value, -std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
            if (!v) return "setting " + key + " float expects a finite number" + got(value);
            engine.settings().setFloat(key, static_cast<float>(*v));
        } else {
            engine.settings().setString(key, value);
        }
    } else if (cmd == "reload") {
        auto index = wholeNumber<int>(rest, 0, std::numeric_limits<int>::max());
        if (!index) return "reload expects a scene's build index" + got(rest);
        SceneManager::of(engine).loadScene(*index);
        frames(2); // loads at the end of the first, starts in the second
    } else if (cmd == "date") {
        auto d = parseDate(rest);
        if (!d) return "date expects a calendar date YYYY-MM-DD (a day its month has)" + got(rest);
        engine.clock().set(*d);
    } else if (cmd == "settings-lock") {
        if (!holdSettingsLock) return "settings-lock: the settings file is not available";
        if (rest != "on" && rest != "off") return "settings-lock expects on or off";
        return holdSettingsLock(rest == "on");
    } else if (cmd == "screenshot") {
        if (!screenshot) return "screenshot: no renderer";
        screenshot(rest);
    } else if (cmd == "expect-setting") {
        std::string key = word(0), want = afterWord(0);
        auto kind = engine.settings().kindOf(key);
        if (!kind) return key + " is absent";
        if (*kind == SettingKind::Int) {
            auto w = wholeNumber<int32_t>(want, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
            if (!w) return "expect-setting " + key + " holds an int: expected a whole number" + got(want);
            if (engine.settings().getInt(key) != *w) return key + " is " + std::to_string(engine.settings().getInt(key));
        } else if (*kind == SettingKind::Float) {
            auto w = decimalNumber(want, -std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
            if (!w) return "expect-setting " + key + " holds a float: expected a finite number" + got(want);
            if (std::fabs(engine.settings().getFloat(key) - *w) > 0.001)
                return key + " is " + std::to_string(engine.settings().getFloat(key));
        } else if (engine.settings().getString(key) != want) {
            return key + " is \"" + engine.settings().getString(key) + "\"";
        }
    } else if (cmd == "set-text") {
        std::string path = word(0), text = afterWord(0);
        Object* o = resolve(path);
        if (!o) return "no object at " + path;
        Text* label = labelOf(*o);
        if (!label) return path + " has no text label";
        for (size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1)) text.replace(at, 2, "\n");
        label->text = text;
    } else if (cmd == "expect-absent") {
        if (engine.settings().hasKey(rest)) return rest + " is present";
    } else if (cmd == "expect-visible" || cmd == "expect-hidden") {
        Object* o = resolve(rest);
        if (!o) return "no object at " + rest;
        bool visible = o->activeInHierarchy();
        if (visible != (cmd == "expect-visible")) return rest + (visible ? " is visible" : " is hidden");
    } else if (cmd == "expect-text") {
        std::string path = word(0), want = afterWord(0);
        Object* o = resolve(path);
        if (!o) return "no object at " + path;
        if (textOf(*o) != want) return path + " shows \"" + textOf(*o) + "\"";
    } else if (cmd == "expect-text-pattern") {
        std::string path = word(0), pattern = afterWord(0);
        Object* o = resolve(path);
        if (!o) return "no object at " + path;
        if (!matchesPattern(textOf(*o), pattern)) return path + " shows \"" + textOf(*o) + "\"";
    } else if (cmd == "expect-sprite") {
        std::string path = word(0), want = afterWord(0);
        Object* o = resolve(path);
        if (!o) return "no object at " + path;
        const Image* img = o->getComponent<Image>();
        if (!img) return path + " has no image";
        const Sprite& shown = img->swap ? img->swap : img->sprite;
        const std::string has = shown ? shown.path() : "(no picture)";
        if (has != want) return path + " shows " + has;
    } else if (cmd == "expect-missing") {
        if (Object* o = resolve(rest)) return rest + " exists (" + o->name + ")";
    } else if (cmd == "wait-visible") {
        std::string path = word(0);
        auto limit = decimalNumber(afterWord(0), 0, maxSeconds);
        if (!limit)
            return "wait-visible expects PATH SECONDS, seconds from 0 to " + std::to_string(static_cast<int>(maxSeconds)) +
                   got(afterWord(0));
        for (int i = 0; i <= static_cast<int>(*limit / step); ++i) {
            Object* o = resolve(path);
            if (o && o->activeInHierarchy()) return "";
            frames(1);
        }
        return path + " did not show within " + word(1) + " s";
    } else if (cmd == "wait-fetches") {
        auto limit = decimalNumber(rest, 0, maxSeconds);
        if (!limit)
            return "wait-fetches expects SECONDS from 0 to " + std::to_string(static_cast<int>(maxSeconds)) + got(rest);
        // Transfers run on the wall clock, so frames are paced at their step in real time
        // rather than run as fast as they can.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(*limit);
        for (;;) {
            std::vector<std::string> running = engine.http().inFlight();
            if (running.empty()) return "";
            if (std::chrono::steady_clock::now() >= deadline) {
                std::string list;
                for (const auto& url : running) list += (list.empty() ? "" : ", ") + url;
                return "fetches still running after " + rest + " s: " + list;
            }
            frames(1);
            std::this_thread::sleep_for(std::chrono::duration<float>(step));
        }
    } else if (cmd == "picture-server") {
        if (rest.empty() || rest.find_first_of(" \t${}") != std::string::npos)
            return "picture-server expects VAR, the name under which ${VAR} gives the server's address" + got(rest);
        if (!pictures) pictures = std::make_unique<PictureServer>(engine.resources().resolve("adverts"));
        std::string base = pictures->url("");
        base.pop_back(); // ${VAR}/logo.png reads as a path
        remembered[rest] = base;
    } else if (cmd == "remember") {
        std::string var = word(0), what = word(1), path = afterWord(1);
        Object* o = resolve(path);
        if (!o) return "no object at " + path;
        if (what == "name") remembered[var] = o->name;
        else if (what == "text") remembered[var] = textOf(*o);
        else return "remember expects VAR name|text PATH";
    } else if (cmd == "expect-log") {
        if (!engine.log().contains(rest)) return "no log line contains \"" + rest + "\"";
    } else if (cmd == "expect-host" || cmd == "expect-no-host") {
        if (!hostCount) return cmd + ": the channel host is not available yet";
        int n = hostCount(word(0));
        std::string exact = word(1);
        std::optional<int> times = wholeNumber<int>(exact, 0, std::numeric_limits<int>::max());
        if (!exact.empty() && (!times || cmd == "expect-no-host"))
            return cmd + " expects METHOD" + (cmd == "expect-host" ? " [N], N a whole number of calls" : "") + got(rest);
        if (cmd == "expect-no-host" && n != 0) return word(0) + " was called " + std::to_string(n) + " times";
        if (cmd == "expect-host" && exact.empty() && n == 0) return word(0) + " was never called";
        if (cmd == "expect-host" && times && n != *times)
            return word(0) + " was called " + std::to_string(n) + " times";
    } else {
        return "unknown command " + cmd;
    }
    return "";
}

bool Scenario::runScript(std::istream& in, const std::string& name) {
    scriptFolder = std::filesystem::absolute(name).parent_path();
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::string err;
        try {
            err = run(line);
        } catch (const std::exception& e) {
            err = e.what();
        }
        if (!err.empty()) {
            std::cerr << name << ":" << number << ": " << trim(line) << "\n  " << err << "\n";
            return false;
        }
        if (engine.quitRequested()) break;
    }
    // Lines after the game ended would pass without running: that is a broken script.
    while (std::getline(in, line)) {
        ++number;
        std::string rest = trim(line);
        if (!rest.empty() && rest[0] != '#') {
            std::cerr << name << ":" << number << ": " << rest << "\n  the game has already ended\n";
            return false;
        }
    }
    return true;
}

} // namespace cr
