#pragma once
// Random play over one data folder: taps, drags, the back key, waits, scene reloads and
// restarts of the whole game, with the ledger rules checked on the settings file after every
// event and after every start.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "harness/GameSession.h"
#include "harness/Ledger.h"

namespace cr {

struct MonkeyOptions {
    uint64_t seed = 1;
    long events = 1000;
    std::filesystem::path dataDir;
    // Open, keep, leave, sell, buy and video steps instead of raw pointer events.
    bool trade = false;
    // Every counter starts just below the int32 limit, and is put back there at each start.
    bool nearLimits = false;
    int adMode = 0;
};

class Monkey {
public:
    explicit Monkey(MonkeyOptions options);
    ~Monkey();

    // Returns the broken rules with what led to them; empty when every check held.
    std::vector<std::string> run();

    long events() const { return done; }
    long restarts() const { return sessions - 1; }
    long frames() const;
    // Which start of the game and which frame of it is running: together they only grow.
    long session() const { return sessions; }
    long frameOfSession() const;

private:
    void start();
    void stop();
    void event();
    void randomEvent();
    void tradeEvent();
    void note(std::string what);
    std::vector<std::string> check(const std::string& when);
    // The problems headed by where the run was, followed by the last events.
    std::vector<std::string> report(const std::string& what, std::vector<std::string> problems);
    void raiseCountersToLimit();
    void drag(Vec2 from, Vec2 to, int steps);
    void wait(int frames);
    std::string cmd(const std::string& line); // a scenario line; a failed one is only noted
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    Vec2 somewhere();

    MonkeyOptions o;
    std::mt19937_64 rng;
    std::unique_ptr<GameSession> game;
    std::unique_ptr<SettingsFile> file;
    CatalogueFacts catalogue;
    long done = 0;
    long sessions = 0;
    long framesBefore = 0; // frames of the sessions that have ended
    std::deque<std::string> recent;
};

} // namespace cr
