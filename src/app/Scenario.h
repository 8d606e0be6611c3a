#pragma once
// Drives the running game from a script, one command a line, at the fixed step of 1/60 s.
// The same driver backs the C++ tests, so a test and a scenario script speak one language.
#include <filesystem>
#include <functional>
#include <istream>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "app/FrameLoop.h"
#include "platform/core/Engine.h"

namespace cr {

class PictureServer;

class Scenario {
public:
    static constexpr float step = frameStep;

    explicit Scenario(Engine& e);
    ~Scenario();

    // Channel host hooks: send a callback, count the calls a method received.
    std::function<void(const std::string& method, const std::string& text)> hostSend;
    std::function<int(const std::string& method)> hostCount;
    std::function<void(const std::string& file)> screenshot;
    // Takes (true) or lets go of (false) the settings file's write lock from outside the game,
    // as a second program writing it would; returns what went wrong, or an empty string.
    std::function<std::string(bool hold)> holdSettingsLock;
    // `kill`: the game ends by SIGKILL at that point of the next commit that writes, and the
    // runner starts it again on the same data folder; returns what went wrong, or an empty
    // string. Unset where no game can be ended and started again (the browser has no fork).
    enum class KillAt { BeforeCommit, AfterCommit };
    std::function<std::string(KillAt at)> armKill;

    // Runs one command; returns an empty string when it held, otherwise what went wrong.
    std::string run(const std::string& line);
    // Runs a whole script, from line `firstLine` on (the lines before it ran in a game that a
    // kill ended); prints the failing line and returns false at the first failure.
    bool runScript(std::istream& in, const std::string& name, int firstLine = 1);
    // The script's line that runs now, counted from 1.
    int currentLine() const { return lineNumber; }

    void frames(int n);
    void clickAt(Vec2 canvasPoint);
    // Resolves a PATH of the scenario language; includes inactive objects.
    Object* resolve(const std::string& path) const;

private:
    struct Line;
    struct Command;
    static std::span<const Command> commands();
    std::string substitute(const std::string& line) const;
    std::string pointAt(const std::string& path, bool hold);
    std::string expectShown(const std::string& path, bool shown) const;
    std::string expectHost(const Line& line, bool never) const;
    std::string press(const std::string& typeOp, const std::optional<std::string>& arg);
    std::string sendKey(const std::string& name);
    void bringIntoView(Object& o);
    Engine& engine;
    std::map<std::string, std::string> remembered; // scenario variables, ${NAME}
    std::filesystem::path scriptFolder;            // where `scene` finds its files
    std::unique_ptr<PictureServer> pictures;       // `picture-server`: the advert pictures
    int lineNumber = 0;
    int killArmedIn = 0; // the `kill` line waiting for its commit, or 0
};

} // namespace cr
