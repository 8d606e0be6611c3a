// caseroll_harness: the fault harnesses of the game (see tools/README.md).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include "harness/Fuzz.h"
#include "harness/Monkey.h"
#include "harness/Trials.h"

namespace {

const char* usage = "usage: caseroll_harness monkey [--seed N] [--events N] [--data-dir DIR] [--trade] [--near-limits] "
                    "[--ad-mode N] [--jobs N]\n"
                    "       caseroll_harness crash  [--seed N] [--trials N] [--events N] [--work DIR] [--keep]\n"
                    "       caseroll_harness inject [--seed N] [--trials N] [--events N] [--work DIR] [--keep]\n"
                    "       caseroll_harness fuzz TARGET [--seed N] [--runs N] [--seconds S] [--out DIR]\n"
                    "       caseroll_harness fuzz --list\n";

long number(const std::string& option, const char* text) {
    char* end = nullptr;
    long long n = std::strtoll(text, &end, 10);
    if (!*text || *end || n < 0 || n > 1'000'000'000'000LL)
        throw std::invalid_argument(option + " expects a whole number, got " + text);
    return static_cast<long>(n);
}

int monkey(int argc, char** argv) {
    cr::MonkeyOptions o;
    o.events = 20000;
    o.dataDir = std::filesystem::temp_directory_path() / "caseroll-monkey";
    int jobs = 1;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        bool hasValue = i + 1 < argc;
        if (a == "--trade") o.trade = true;
        else if (a == "--near-limits")
            o.nearLimits = true;
        else if (a == "--seed" && hasValue)
            o.seed = static_cast<uint64_t>(number(a, argv[++i]));
        else if (a == "--events" && hasValue)
            o.events = number(a, argv[++i]);
        else if (a == "--ad-mode" && hasValue)
            o.adMode = static_cast<int>(number(a, argv[++i]));
        else if (a == "--data-dir" && hasValue)
            o.dataDir = argv[++i];
        else if (a == "--jobs" && hasValue)
            jobs = static_cast<int>(std::clamp(number(a, argv[++i]), 1L, 256L));
        else
            throw std::invalid_argument("unknown option " + a);
    }
    if (jobs > 1) return cr::runMonkeyJobs(o, jobs);
    std::filesystem::remove_all(o.dataDir); // every run starts on a fresh folder
    auto began = std::chrono::steady_clock::now();
    cr::Monkey m(o);
    auto problems = m.run();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    for (const auto& p : problems) std::cerr << p << "\n";
    std::printf("monkey: seed %llu, %ld events, %ld frames, %ld restarts, %.1f s, %s\n",
                static_cast<unsigned long long>(o.seed), m.events(), m.frames(), m.restarts(), seconds,
                problems.empty() ? "every check held" : "a check failed");
    return problems.empty() ? 0 : 1;
}

int trials(int argc, char** argv, bool injected) {
    cr::TrialOptions o;
    o.work = std::filesystem::temp_directory_path() / (injected ? "caseroll-inject" : "caseroll-crash");
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        bool hasValue = i + 1 < argc;
        if (a == "--keep") o.keep = true;
        else if (a == "--seed" && hasValue)
            o.seed = static_cast<uint64_t>(number(a, argv[++i]));
        else if (a == "--trials" && hasValue)
            o.trials = static_cast<int>(number(a, argv[++i]));
        else if (a == "--events" && hasValue)
            o.events = number(a, argv[++i]);
        else if (a == "--work" && hasValue)
            o.work = argv[++i];
        else
            throw std::invalid_argument("unknown option " + a);
    }
    return injected ? cr::runInjectedKills(o) : cr::runCrashTrials(o);
}

int fuzz(int argc, char** argv) {
    if (argc > 2 && std::string(argv[2]) == "--list") {
        for (const auto& t : cr::fuzzTargets()) std::printf("%-10s %s\n", t.name, t.about);
        return 0;
    }
    if (argc < 3) throw std::invalid_argument("which target? (fuzz --list names them)");
    cr::FuzzOptions o;
    o.target = argv[2];
    o.out = std::filesystem::temp_directory_path() / "caseroll-fuzz";
    for (int i = 3; i < argc; ++i) {
        std::string a = argv[i];
        bool hasValue = i + 1 < argc;
        if (a == "--seed" && hasValue) o.seed = static_cast<uint64_t>(number(a, argv[++i]));
        else if (a == "--runs" && hasValue)
            o.runs = number(a, argv[++i]);
        else if (a == "--seconds" && hasValue)
            o.seconds = static_cast<double>(number(a, argv[++i]));
        else if (a == "--out" && hasValue)
            o.out = argv[++i];
        else
            throw std::invalid_argument("unknown option " + a);
    }
    return cr::runFuzz(o);
}

} // namespace

// Picks the mode from argv[1] and passes its result on as the exit code. Without arguments the
// mode is empty, matches nothing and leads to the usage text with code 2.
int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    try {
        if (mode == "monkey") return monkey(argc, argv);
        if (mode == "crash") return trials(argc, argv, false);
        if (mode == "inject") return trials(argc, argv, true);
        if (mode == "fuzz") return fuzz(argc, argv);
        if (mode == "child") return cr::runChild(argc, argv);
    } catch (const std::exception& e) {
        // Exceptions of every mode end here, those of a child process included. The parent then
        // sees "exit 2", which record() refuses, runMonkeyJobs() counts as a failed job and the
        // kill trials report as a broken trial.
        std::fprintf(stderr, "caseroll_harness %s: %s\n", mode.c_str(), e.what());
        return 2;
    }
    std::fprintf(stderr, "%s", usage);
    return 2;
}
