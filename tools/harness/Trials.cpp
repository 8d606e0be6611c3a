/*
 * Tests that a game killed at any moment leaves a settings file it can go on from. The program
 * starts itself as a child that plays a seeded run; one child runs to its end and records the
 * file's state after each commit, and others with the same seed are killed, by the clock or at a
 * chosen write or commit. inspect() then compares the file left behind with the recorded states,
 * checks its rules and starts the game on it. This rests on a seed giving the same commits each
 * time. runMonkeyJobs() uses the same spawning to spread random play over several processes.
 */
#include "harness/Trials.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "game/CasesSort.h"
#include "harness/CommitWatch.h"
#include "harness/GameSession.h"
#include "harness/Ledger.h"
#include "harness/Monkey.h"
#include "platform/core/Log.h"
#include "platform/storage/SettingsStore.h"

extern char** environ;

namespace cr {
namespace fs = std::filesystem;

namespace {

// One commit of the reference run. Session and frame together name the frame it fell in, since
// frame numbers begin again with each start.
struct Commit {
    long number = 0;
    long session = 0;
    long frame = 0;
    long writes = 0; // rows written up to and including this commit
    std::string state;
};

// The states a run went through, from a child's record.
struct Reference {
    std::vector<Commit> commits;
    std::set<std::string> frameEnds; // the states at the end of frames, the empty one included
    double seconds = 0;

    // The commit after which the file held `state`, or null.
    const Commit* find(const std::string& state) const {
        // The first match wins when the file returned to an earlier state.
        for (const auto& c : commits)
            if (c.state == state) return &c;
        return nullptr;
    }
    // A commit ends its frame when it is the last one or the next has another session or frame.
    // For commits in frames 10, 10 and 11 the second and third do, the first does not. The index
    // must be below the number of commits.
    bool endsFrame(size_t i) const {
        return i + 1 == commits.size() || commits[i + 1].session != commits[i].session ||
               commits[i + 1].frame != commits[i].frame;
    }
};

// Reads what runChild() writes: a heading such as "commit 3 1 42 7" for number, session, frame and
// writes, then the state's lines, then a line with a single dot. The newline that getline drops is
// put back, because states are compared as whole texts.
Reference readReference(const fs::path& file) {
    Reference r;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        Commit c;
        std::istringstream head(line);
        std::string word;
        head >> word >> c.number >> c.session >> c.frame >> c.writes;
        if (word != "commit") throw std::runtime_error("unreadable record " + file.string() + ": " + line);
        while (std::getline(in, line) && line != ".") c.state += line + "\n";
        r.commits.push_back(std::move(c));
    }
    // The state before the first commit: a run killed that early leaves no settings and no journal
    // rows, which is sound.
    r.frameEnds.insert("");
    for (size_t i = 0; i < r.commits.size(); ++i)
        if (r.endsFrame(i)) r.frameEnds.insert(r.commits[i].state);
    return r;
}

// The key is the text before the first tab, and the value keeps the whole line, so tornFrame()
// cuts the key off again when it prints.
std::map<std::string, std::string> linesByKey(const std::string& state) {
    std::map<std::string, std::string> out;
    std::istringstream in(state);
    std::string line;
    while (std::getline(in, line)) out[line.substr(0, line.find('\t'))] = line;
    return out;
}

// The frame that commit `c` belongs to, as the changes it made and what the file holds of them.
std::string tornFrame(const Reference& r, const Commit& torn) {
    // The index comes from the address, so `torn` must be an element of r.commits, as find()
    // returns, and not a copy.
    size_t at = static_cast<size_t>(&torn - r.commits.data());
    // Widened both ways to the frame's first and last commit. If commits 4 to 6 share a frame and
    // the file holds 5, the text says it committed 3 times and the file holds its writes up to
    // number 2.
    size_t first = at, last = at;
    while (first > 0 && !r.endsFrame(first - 1)) --first;
    while (!r.endsFrame(last)) ++last;
    auto before = linesByKey(first > 0 ? r.commits[first - 1].state : ""), after = linesByKey(r.commits[last].state),
         held = linesByKey(torn.state);
    std::string out = "a frame (start " + std::to_string(torn.session) + ", frame " + std::to_string(torn.frame) +
                      ") committed " + std::to_string(last - first + 1) +
                      " times; the file holds its writes up to number " + std::to_string(at - first + 1) + ":";
    // Keys from both sides, so one the frame added or removed is shown too, with "(absent)" where
    // it is missing.
    std::set<std::string> keys;
    for (auto* m : {&before, &after})
        for (auto& [k, v] : *m) keys.insert(k);
    for (const auto& k : keys) {
        auto value = [&](auto& m) { return m.count(k) ? m.at(k).substr(k.size() + 1) : std::string("(absent)"); };
        // Keys the frame left as they were are dropped, which keeps the report to what was torn.
        if (value(before) == value(after)) continue;
        out +=
            "\n      " + k + ": before " + value(before) + ", after " + value(after) + ", in the file " + value(held);
    }
    return out;
}

// Runs this same executable again, through the link Linux keeps to it. posix_spawn takes pointers
// to writable text, so the arguments are copied, and the copy must not grow once its pointers are
// in argv. The caller owns the child and has to reap it with waitFor().
pid_t spawnSelf(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::string self = "/proc/self/exe";
    argv.push_back(self.data());
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn returns its error number instead of setting errno, hence strerror(rc).
    if (int rc = posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), environ); rc != 0)
        throw std::runtime_error("cannot start a child: " + std::string(strerror(rc)));
    return pid;
}

// The child's status: "exit N" or "signal N".
std::string waitFor(pid_t pid, int& status) {
    // A signal to this process can interrupt the wait; that is no failure, so it waits again.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) throw std::runtime_error("waitpid failed");
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
    return "exit " + std::to_string(WEXITSTATUS(status));
}

// Options come as name and value pairs after the word "child", the form runChild() reads. Killed
// runs and their reference share these arguments apart from the folder; a different seed or event
// count would make their states incomparable.
std::vector<std::string> childArgs(const TrialOptions& o, uint64_t seed, const fs::path& dir) {
    return {"child", "--seed", std::to_string(seed), "--events", std::to_string(o.events), "--data-dir", dir.string()};
}

Reference record(const TrialOptions& o, uint64_t seed) {
    fs::path dir = o.work / ("reference-" + std::to_string(seed)),
             file = o.work / ("reference-" + std::to_string(seed) + ".states");
    // The run has to begin on an empty folder, both for the books to add up and for the killed
    // runs, which begin empty too, to repeat it.
    fs::remove_all(dir);
    auto args = childArgs(o, seed, dir);
    args.insert(args.end(), {"--record", file.string()});
    auto began = std::chrono::steady_clock::now();
    int status = 0;
    std::string how = waitFor(spawnSelf(args), status);
    // A run that broke a rule or crashed by itself is no yardstick, so the trials stop here.
    if (how != "exit 0")
        throw std::runtime_error("the reference run of seed " + std::to_string(seed) + " ended with " + how);
    Reference r = readReference(file);
    // The length of a whole run, from which runCrashTrials() draws its kill delays.
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    if (!o.keep) {
        fs::remove_all(dir);
        fs::remove(file);
    }
    return r;
}

// Everything the folder a killed run left must satisfy. `expected` is the state the file must
// hold after a placed kill (the commit before it), when known.
std::vector<std::string> inspect(const fs::path& dir, const Reference& r, const std::string* expected,
                                 const CatalogueFacts& catalogue) {
    std::vector<std::string> problems;
    std::string state;
    {
        // The file is read before the game is started on it, because a start may write. The block
        // ends this reader before that game opens the file.
        SettingsFile file(GameSession::settingsFile(dir));
        if (std::string verdict = file.integrity(); verdict != "ok") problems.push_back("integrity check: " + verdict);
        StoredSettings stored = file.read();
        Journal journal = file.readJournal();
        state = stateText(stored, journal);
        for (auto& p : ledgerProblems(stored, catalogue)) problems.push_back("ledger: " + p);
        for (auto& p : booksProblems(stored, journal, catalogue)) problems.push_back("books: " + p);
    }
    // After a placed kill the exact state is known, and any other means the runs differed, so the
    // torn check would say nothing. Without it, or when it matches, the state must still be one
    // that a frame ended with: a kill between two commits of one frame is reported as torn.
    if (expected && *expected != state) {
        problems.push_back("the killed run did not repeat the reference run: the harness is not deterministic");
    } else if (!r.frameEnds.count(state)) {
        const Commit* c = r.find(state);
        problems.push_back("torn: the file holds a state that no frame ended with; " +
                           (c ? tornFrame(r, *c) : std::string("the reference run never had it")));
    }
    // A clean start on what was left.
    {
        // The game must start on the file as it is. Moving it aside would also give a running
        // game, but with the player's progress gone, so the log is searched for that.
        GameSession again(dir, 0, 1);
        again.scenario().frames(3);
        const Log& log = again.engine().log();
        if (again.engine().quitRequested()) problems.push_back("restart: the game quit at once");
        if (log.contains("not a valid settings database")) problems.push_back("restart: the file was moved aside");
        if (log.contains("could not save")) problems.push_back("restart: writes failed");
    }
    // The rules are checked again because the restart may have changed the file.
    SettingsFile after(GameSession::settingsFile(dir));
    const StoredSettings restarted = after.read();
    for (auto& p : ledgerProblems(restarted, catalogue)) problems.push_back("after the restart: " + p);
    for (auto& p : booksProblems(restarted, after.readJournal(), catalogue))
        problems.push_back("after the restart: " + p);
    return problems;
}

// Learns from a throwaway game what the ledger checks compare with. One frame is run before the
// balance is read, since the first start writes it then, and the folder is removed only after the
// block has ended the game.
CatalogueFacts shippedCatalogue(const fs::path& work) {
    fs::path dir = work / "catalogue";
    fs::remove_all(dir);
    CatalogueFacts c;
    {
        GameSession probe(dir, 0, 1);
        c = CatalogueFacts::of(probe.engine());
        probe.scenario().frames(1);
        c.startBalance = probe.settings().getFloat("Balance");
    }
    fs::remove_all(dir);
    return c;
}

struct Tally {
    // add() counts trials and failures, while the callers count kills, because a child may finish
    // before its kill arrives.
    int trials = 0, killed = 0, failed = 0;
    std::vector<std::string> report;
    void add(const std::string& label, const std::vector<std::string>& problems, const fs::path& dir, bool keep) {
        ++trials;
        if (problems.empty()) {
            // A sound trial's folder goes unless all are to be kept; a broken one's stays for
            // study.
            if (!keep) fs::remove_all(dir);
            return;
        }
        ++failed;
        // Tested before a trial is added, so the last one is printed whole even if it passes 60
        // lines. Later failures are still counted.
        if (report.size() < 60) {
            report.push_back(label + " (folder kept: " + dir.string() + ")");
            for (const auto& p : problems) report.push_back("    " + p);
        }
    }
    int finish(const char* what) {
        for (const auto& l : report) std::cerr << l << "\n";
        std::printf("%s: %d trials, %d killed, %d broken\n", what, trials, killed, failed);
        return failed ? 1 : 0;
    }
};

} // namespace

int runChild(int argc, char** argv) {
    MonkeyOptions m;
    m.trade = true;
    std::string recordFile;
    long killAt = 0, killAtWrite = 0;
    // argv[1] is the word that chose this mode, so pairs begin at 2.
    for (int i = 2; i + 1 < argc; i += 2) {
        std::string a = argv[i], v = argv[i + 1];
        if (a == "--seed") m.seed = std::stoull(v);
        else if (a == "--events")
            m.events = std::stol(v);
        else if (a == "--data-dir")
            m.dataDir = v;
        else if (a == "--record")
            recordFile = v;
        else if (a == "--kill-after-commit")
            killAt = std::stol(v);
        else if (a == "--kill-after-write")
            killAtWrite = std::stol(v);
        else
            throw std::runtime_error("child: unknown option " + a);
    }
    Monkey monkey(m);
    std::ofstream out;
    std::unique_ptr<SettingsFile> reader;
    // Set up before run() so that the first commit is recorded too. The state is read back through
    // a separate connection, so the record holds what another reader of the file would see after
    // that commit.
    if (!recordFile.empty()) {
        out.open(recordFile);
        reader = std::make_unique<SettingsFile>(GameSession::settingsFile(m.dataDir));
        CommitWatch::install([&](long n, long writes) {
            out << "commit " << n << " " << monkey.session() << " " << monkey.frameOfSession() << " " << writes << "\n"
                << stateText(reader->read(), reader->readJournal()) << ".\n";
        });
    }
    // Commits and writes are numbered from 1, so 0 stands for no kill.
    if (killAt > 0) CommitWatch::killAfter(killAt);
    if (killAtWrite > 0) CommitWatch::killAfterWrite(killAtWrite);
    auto problems = monkey.run();
    for (const auto& p : problems) std::cerr << p << "\n";
    // The exit status is how the parent learns of broken rules; waitFor() turns it into "exit 1".
    return problems.empty() ? 0 : 1;
}

int runMonkeyJobs(const MonkeyOptions& o, int jobs) {
    auto began = std::chrono::steady_clock::now();
    std::vector<pid_t> children;
    // Rounded up so that no event is lost: 1000 events over 3 jobs give 334 each, 1002 in all.
    // `jobs` must be at least 1.
    const long share = (o.events + jobs - 1) / jobs;
    // Each job gets its own seed and folder, so no two play the same run or share a settings file.
    // All are started before the first is waited for, which is what makes them run side by side.
    for (int j = 0; j < jobs; ++j) {
        std::vector<std::string> args = {"monkey",
                                         "--seed",
                                         std::to_string(o.seed + static_cast<uint64_t>(j)),
                                         "--events",
                                         std::to_string(share),
                                         "--ad-mode",
                                         std::to_string(o.adMode),
                                         "--data-dir",
                                         (o.dataDir / std::to_string(j)).string()};
        if (o.trade) args.push_back("--trade");
        if (o.nearLimits) args.push_back("--near-limits");
        children.push_back(spawnSelf(args));
    }
    int failed = 0;
    for (pid_t pid : children) {
        int status = 0;
        // A job that died from a signal counts as failed too, not only one that reported a broken
        // rule.
        if (waitFor(pid, status) != "exit 0") ++failed;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    if (failed)
        std::printf("monkey: %d jobs of %ld events, %.1f s, %d of them failed a check\n", jobs, share, seconds, failed);
    else
        std::printf("monkey: %d jobs of %ld events, %ld events in all, %.1f s, every check held\n", jobs, share,
                    share * jobs, seconds);
    return failed ? 1 : 0;
}

int runCrashTrials(const TrialOptions& o) {
    fs::create_directories(o.work);
    CatalogueFacts catalogue = shippedCatalogue(o.work);
    std::mt19937_64 rng(o.seed);
    Tally tally;
    // A few trials per run: the reference is recorded once for each.
    const int perSeed = 5;
    // `t` moves on by perSeed and is also the seed's offset. Children that finish before their
    // kill do not count towards the goal, so the loop allows about three times the attempts: for
    // 10 trials, up to six seeds of five.
    for (int t = 0; tally.killed < o.trials && t < o.trials * 3; t += perSeed) {
        uint64_t seed = o.seed + static_cast<uint64_t>(t);
        Reference r = record(o, seed);
        for (int k = 0; k < perSeed && tally.killed < o.trials; ++k) {
            fs::path dir = o.work / ("crash-" + std::to_string(seed) + "-" + std::to_string(k));
            fs::remove_all(dir);
            // Spread over the reference's length, so kills fall from start-up to the last events.
            // The delays repeat for a seed, but where they land depends on the machine's timing.
            double delay = std::uniform_real_distribution<double>(0.0, r.seconds)(rng);
            pid_t pid = spawnSelf(childArgs(o, seed, dir));
            std::this_thread::sleep_for(std::chrono::duration<double>(delay));
            // Harmless if the child has already ended: it has not been waited for, so its process
            // id cannot yet belong to another process.
            kill(pid, SIGKILL);
            int status = 0;
            std::string how = waitFor(pid, status);
            std::string label =
                "seed " + std::to_string(seed) + ", kill after " + std::to_string(delay) + " s (" + how + ")";
            // A child that ended with "exit 0" first is still inspected, as its file must be sound
            // too. Any other ending is a failure of its own, and the folder is not inspected.
            if (how == "signal 9") ++tally.killed;
            else if (how != "exit 0") {
                tally.add(label, {"the child failed before the kill"}, dir, o.keep);
                continue;
            }
            // No expected state is given, since a kill by the clock can fall after any commit.
            tally.add(label, inspect(dir, r, nullptr, catalogue), dir, o.keep);
        }
    }
    return tally.finish("crash trials");
}

int runInjectedKills(const TrialOptions& o) {
    fs::create_directories(o.work);
    CatalogueFacts catalogue = shippedCatalogue(o.work);
    Tally tally;
    // One child killed after each row write of each commit, and one after the commit itself:
    // a write's kill must leave the state of the commit before, a commit's its own state.
    auto trial = [&](uint64_t seed, const Reference& r, const std::string& option, long at,
                     const std::string& expected) {
        fs::path dir = o.work / ("inject-" + std::to_string(seed) + "-" + option + "-" + std::to_string(at));
        fs::remove_all(dir);
        auto args = childArgs(o, seed, dir);
        args.insert(args.end(), {"--kill-after-" + option, std::to_string(at)});
        int status = 0;
        std::string how = waitFor(spawnSelf(args), status);
        std::string label = "seed " + std::to_string(seed) + ", killed after " + option + " " + std::to_string(at);
        // The seed should bring the child to the same write or commit as the reference, so one
        // that outlives its mark did not repeat the run.
        if (how != "signal 9") {
            tally.add(label, {"the child was not killed (" + how + "): it wrote less than its reference"}, dir, o.keep);
            return;
        }
        ++tally.killed;
        tally.add(label, inspect(dir, r, &expected, catalogue), dir, o.keep);
    };
    // Moves to further seeds until enough trials are done; the bound of 1000 ends the loop even if
    // the runs commit nothing.
    for (uint64_t seed = o.seed; tally.trials < o.trials && seed < o.seed + 1000; ++seed) {
        Reference r = record(o, seed);
        long writes = 0;
        // Empty at first: a kill during the first commit's writes must leave a file with nothing
        // in it.
        std::string before;
        for (const Commit& c : r.commits) {
            // Write numbers run on across commits. If the previous commit ended at 4 and this one
            // at 7, children are killed after writes 5, 6 and 7, and each must leave the previous
            // commit's state.
            for (long w = writes + 1; w <= c.writes && tally.trials < o.trials; ++w) trial(seed, r, "write", w, before);
            if (tally.trials >= o.trials) break;
            trial(seed, r, "commit", c.number, c.state);
            writes = c.writes;
            before = c.state;
        }
    }
    return tally.finish("injected kills");
}

} // namespace cr
