#pragma once
// Kill trials: the game runs the trading monkey in a child process that dies by SIGKILL, and
// the data folder it leaves must be a sound database whose state the same run also had at the
// end of some frame, keep the ledger rules, and start cleanly.
#include <cstdint>
#include <filesystem>

namespace cr {

struct TrialOptions {
    uint64_t seed = 1;
    long events = 60; // trading steps of each child run
    int trials = 20;  // kills wanted
    std::filesystem::path work;
    bool keep = false; // keep the data folders of trials that held
};

// kill -9 at a random moment of each run.
int runCrashTrials(const TrialOptions& o);
// A kill right after the first committed write of each action (each frame that writes).
int runInjectedKills(const TrialOptions& o);

struct MonkeyOptions;
// The monkey in `jobs` processes at once, seeds o.seed, o.seed + 1, ..., each over a folder of
// its own under o.dataDir, the events shared out between them.
int runMonkeyJobs(const MonkeyOptions& o, int jobs);

// The child side: runs the monkey, optionally recording the state after every commit or dying
// after one. Returns the exit code.
int runChild(int argc, char** argv);

} // namespace cr
