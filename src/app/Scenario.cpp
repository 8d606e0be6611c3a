#include "app/Scenario.h"

#include <chrono>
#include <cmath>
#include <iostream>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/core/Log.h"
#include "platform/storage/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphics.h"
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

// First match of the remaining segments below `from`, depth first; "**" spans any depth
// and ".." steps up to the parent.
Object* match(Object& from, const std::vector<std::string>& segs, size_t at) {
    if (at == segs.size()) return &from;
    if (segs[at] == "..") return from.parent() ? match(*from.parent(), segs, at + 1) : nullptr;
    if (segs[at] == "**") {
        if (Object* here = match(from, segs, at + 1)) return here;
        for (auto& k : from.children())
            if (Object* deeper = match(*k, segs, at)) return deeper;
        return nullptr;
    }
    for (auto& k : from.children())
        if (k->name == segs[at])
            if (Object* f = match(*k, segs, at + 1)) return f;
    return nullptr;
}

std::string textOf(Object& o) {
    if (auto* t = o.getComponent<Text>()) return t->text;
    if (auto* t = o.getComponentInChildren<Text>()) return t->text;
    return "(no text label)";
}

// '#' stands for one digit, '*' for any run of characters; everything else for itself.
bool matchesPattern(const std::string& text, const std::string& pattern, size_t t = 0, size_t p = 0) {
    if (p == pattern.size()) return t == text.size();
    if (pattern[p] == '*') {
        for (size_t k = t; k <= text.size(); ++k)
            if (matchesPattern(text, pattern, k, p + 1)) return true;
        return false;
    }
    if (t == text.size()) return false;
    bool ok = pattern[p] == '#' ? std::isdigit(static_cast<unsigned char>(text[t])) != 0 : pattern[p] == text[t];
    return ok && matchesPattern(text, pattern, t + 1, p + 1);
}

bool parseFloat(const std::string& s, double& out) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return !s.empty() && end && *end == '\0';
}

} // namespace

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
        frames(std::stoi(word(0)));
    } else if (cmd == "wait") {
        double s = 0;
        if (!parseFloat(word(0), s)) return "wait expects seconds";
        frames(static_cast<int>(std::ceil(s / step - 1e-6)));
    } else if (cmd == "click") {
        Object* o = resolve(rest);
        if (!o) return "no object at " + rest;
        if (!o->activeInHierarchy()) return rest + " is hidden";
        bringIntoView(*o);
        engine.ensureLayout();
        clickAt(o->worldRect().center());
    } else if (cmd == "press") {
        std::string arg = afterWord(0);
        return press(word(0), arg.empty() ? std::nullopt : std::optional<std::string>(arg));
    } else if (cmd == "tap") {
        double x, y;
        if (!parseFloat(word(0), x) || !parseFloat(word(1), y)) return "tap expects X Y";
        clickAt({static_cast<float>(x), static_cast<float>(y)});
    } else if (cmd == "back") {
        engine.input().backDown = true;
        frames(1);
    } else if (cmd == "type") {
        engine.input().typed = rest;
        frames(1);
    } else if (cmd == "host") {
        if (!hostSend) return "host: the channel host is not available yet";
        hostSend(word(0), afterWord(0));
    } else if (cmd == "setting") {
        std::string key = word(0), kind = word(1), value = afterWord(1);
        double v = 0;
        if (kind == "int" && parseFloat(value, v)) engine.settings().setInt(key, static_cast<int32_t>(v));
        else if (kind == "float" && parseFloat(value, v)) engine.settings().setFloat(key, static_cast<float>(v));
        else if (kind == "string") engine.settings().setString(key, value);
        else return "setting expects KEY int|float|string VALUE";
    } else if (cmd == "reload") {
        engine.loadScene(std::stoi(word(0)));
        frames(2); // loads at the end of the first, starts in the second
    } else if (cmd == "screenshot") {
        if (!screenshot) return "screenshot: no renderer";
        screenshot(rest);
    } else if (cmd == "expect-setting") {
        std::string key = word(0), want = afterWord(0);
        auto kind = engine.settings().kindOf(key);
        if (!kind) return key + " is absent";
        double w = 0;
        if (*kind == SettingKind::Int) {
            if (!parseFloat(want, w) || engine.settings().getInt(key) != static_cast<int32_t>(w))
                return key + " is " + std::to_string(engine.settings().getInt(key));
        } else if (*kind == SettingKind::Float) {
            if (!parseFloat(want, w) || std::fabs(engine.settings().getFloat(key) - w) > 0.001)
                return key + " is " + std::to_string(engine.settings().getFloat(key));
        } else if (engine.settings().getString(key) != want) {
            return key + " is \"" + engine.settings().getString(key) + "\"";
        }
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
    } else if (cmd == "expect-missing") {
        if (Object* o = resolve(rest)) return rest + " exists (" + o->name + ")";
    } else if (cmd == "wait-visible") {
        std::string path = word(0);
        double limit = 0;
        if (!parseFloat(word(1), limit)) return "wait-visible expects PATH SECONDS";
        for (int i = 0; i <= static_cast<int>(limit / step); ++i) {
            Object* o = resolve(path);
            if (o && o->activeInHierarchy()) return "";
            frames(1);
        }
        return path + " did not show within " + word(1) + " s";
    } else if (cmd == "wait-fetches") {
        double limit = 0;
        if (!parseFloat(word(0), limit)) return "wait-fetches expects SECONDS";
        // Transfers run on the wall clock, so frames are paced at their step in real time
        // rather than run as fast as they can.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit);
        for (;;) {
            std::vector<std::string> running = engine.http().inFlight();
            if (running.empty()) return "";
            if (std::chrono::steady_clock::now() >= deadline) {
                std::string list;
                for (const auto& url : running) list += (list.empty() ? "" : ", ") + url;
                return "fetches still running after " + word(0) + " s: " + list;
            }
            frames(1);
            std::this_thread::sleep_for(std::chrono::duration<float>(step));
        }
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
        if (cmd == "expect-no-host" && n != 0) return word(0) + " was called " + std::to_string(n) + " times";
        if (cmd == "expect-host" && exact.empty() && n == 0) return word(0) + " was never called";
        if (cmd == "expect-host" && !exact.empty() && n != std::stoi(exact))
            return word(0) + " was called " + std::to_string(n) + " times";
    } else {
        return "unknown command " + cmd;
    }
    return "";
}

bool Scenario::runScript(std::istream& in, const std::string& name) {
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
