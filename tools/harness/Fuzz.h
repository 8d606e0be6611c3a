#pragma once
// A standalone fuzz driver: every target runs over its seed corpus, and for a long run over
// random mutations of it. No coverage guidance; the mutations lean on what breaks parsers
// (deep nesting, long repeats, numbers at the edges, a dictionary of the format's words). A
// target reports a broken rule as text; a crash or a hang ends the run with the input saved.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace cr {

struct FuzzInput {
    std::string bytes;
    std::string origin; // the seed file it was made from, relative to its corpus folder
};

struct FuzzTarget {
    const char* name;
    const char* about;
    std::vector<std::filesystem::path> corpus; // seed folders, relative to the source tree
    std::vector<std::string> dictionary;
    double timeoutSeconds;
    // Empty when every rule held, otherwise what broke.
    std::function<std::string(const FuzzInput&)> run;
    // Lets go of what the target keeps between inputs, before the process ends.
    std::function<void()> finish;
};

const std::vector<FuzzTarget>& fuzzTargets();

struct FuzzOptions {
    std::string target;
    uint64_t seed = 1;
    long runs = 0;      // mutated inputs after the seeds; 0 runs the seeds only
    double seconds = 0; // or mutate for this long
    std::filesystem::path out;
};

int runFuzz(const FuzzOptions& o);

} // namespace cr
