/*
 * Runs one named target over its seed files as they are, then over random mutations of them until
 * a run or time limit, and keeps one input for each kind of problem reported. The main thread does
 * the running and publishes the input and its start time in globals. The signal handlers and a
 * detached watchdog thread read those globals, so that an input which crashes or hangs the process
 * is still written to a file. The crash path therefore has to be filled in before the handlers are
 * installed, and the input pointer set before the clock starts.
 */
#include "harness/Fuzz.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <random>
#include <set>
#include <sstream>
#include <thread>

namespace cr {
namespace fs = std::filesystem;

namespace {

// Mutated inputs are cut to this many bytes; seeds run at their full length.
constexpr size_t maxInput = 256 * 1024;
// Begins with a NUL byte, so its length has to come from the array size and not from strlen.
constexpr char alphabet[] = "\0\xff[]{}\"-09\n*/:,.<>=#$@\\ ";
// Values on both sides of the 32-bit limits, numbers too large for 64 bits, and forms that JSON
// does not allow. The empty string deletes the number it replaces.
const char* const edgeNumbers[] = {"0",           "-0",
                                   "-1",          "1",
                                   "2147483647",  "2147483648",
                                   "-2147483648", "-2147483649",
                                   "4294967296",  "99999999999999999999",
                                   "1e7",         "1e300",
                                   "-1e300",      "nan",
                                   "inf",         "-inf",
                                   "0.000001",    "2000000000",
                                   "1.5",         "0x10",
                                   "+3",          ""};

// What the crash handler and the watchdog write out; set before each execution.
const FuzzInput* current = nullptr;
// A fixed buffer, so that the signal handler can use the path without allocating.
char crashFile[4096];
std::atomic<int64_t> startedAt{0}; // steady clock, ns; 0 between executions
std::atomic<long> executions{0};

// Called from the signal handler as well as the watchdog, so it keeps to open, write and close. A
// write may take only part of the bytes, hence the loop.
void writeCurrent(const char* path) {
    int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || !current) return;
    const char* p = current->bytes.data();
    size_t left = current->bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n <= 0) break;
        p += n;
        left -= static_cast<size_t>(n);
    }
    ::close(fd);
}

void onCrash(int sig) {
    writeCurrent(crashFile);
    // Only what is safe in a signal handler: no allocation, no stdio.
    char count[24];
    // The digits are laid down from the end of the buffer backwards: 120 is stored as 0, then 2,
    // then 1. The do loop still prints one digit for a count of zero.
    char* p = count + sizeof count;
    long n = executions.load();
    do *--p = static_cast<char>('0' + n % 10);
    while ((n /= 10) > 0);
    // The count has no terminating NUL, so its piece is recognised by its pointer and measured
    // from there to the end of the buffer.
    for (const char* piece : {"caseroll_harness fuzz: the target crashed after ", static_cast<const char*>(p),
                              " executions; the input is in ", static_cast<const char*>(crashFile), "\n"})
        (void)!::write(2, piece, piece == p ? static_cast<size_t>(count + sizeof count - p) : std::strlen(piece));
    // With the default action back in place, the raised signal ends the process as the crash would
    // have, and the parent sees the real signal.
    signal(sig, SIG_DFL);
    raise(sig);
}

// A deep recursion overflows the stack: the handler runs on a stack of its own.
void catchCrashes() {
    // Static because the kernel keeps using this memory after the function returns.
    static std::vector<char> altStack(1 << 16);
    stack_t ss{};
    ss.ss_sp = altStack.data();
    ss.ss_size = altStack.size();
    sigaltstack(&ss, nullptr);
    struct sigaction sa {};
    sa.sa_handler = onCrash;
    sa.sa_flags = SA_ONSTACK;
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(sig, &sa, nullptr);
}

int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Polls every 200 ms, so a limit of 5 s is noticed at about 5.2 s at the latest. It leaves through
// _exit with status 3, because the main thread is still inside the target and cannot unwind.
void watchForHangs(double timeoutSeconds, fs::path file) {
    std::thread([timeoutSeconds, file] {
        const auto limit = static_cast<int64_t>(timeoutSeconds * 1e9);
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            int64_t began = startedAt.load();
            if (began == 0 || nowNs() - began < limit) continue;
            writeCurrent(file.c_str());
            std::fprintf(stderr,
                         "caseroll_harness fuzz: an input ran longer than %.0f s after %ld executions; it is in %s\n",
                         timeoutSeconds, executions.load(), file.c_str());
            std::fflush(stderr);
            _exit(3);
        }
    }).detach();
}

// Keeps a reference to the dictionary, which must outlive it. All choices come from the one
// generator, so a given seed repeats the same mutations over the same corpus.
class Mutator {
public:
    Mutator(uint64_t seed, const std::vector<std::string>& dictionary) : rng(seed), words(dictionary) {}

    void mutate(std::string& s, const std::vector<FuzzInput>& seeds) {
        for (int n = 1 + below(4); n > 0; --n) once(s, seeds);
        if (s.size() > maxInput) s.resize(maxInput);
    }
    // A number from 0 to n - 1, and 0 when n is 0; a caller that indexes with it must rule out an
    // empty container itself.
    size_t below(size_t n) { return n ? std::uniform_int_distribution<size_t>(0, n - 1)(rng) : 0; }

private:
    // A position to insert or cut at, the end included: 0 to 3 for three bytes.
    size_t at(const std::string& s) { return below(s.size() + 1); }

    void once(std::string& s, const std::vector<FuzzInput>& seeds) {
        switch (below(10)) {
        case 0:
            if (!s.empty()) s[below(s.size())] ^= static_cast<char>(1 << below(8));
            break;
        case 1:
            if (!s.empty()) s[below(s.size())] = alphabet[below(std::size(alphabet) - 1)]; // not the final NUL
            break;
        case 2: {
            size_t from = at(s);
            s.erase(from, 1 + below(16));
            break;
        }
        case 3: {
            std::string bytes(1 + below(8), '\0');
            for (auto& b : bytes) b = static_cast<char>(below(256));
            s.insert(at(s), bytes);
            break;
        }
        case 4: { // a repeated piece: nesting and long runs
            size_t from = at(s), len = std::min<size_t>(1 + below(8), s.size() - from);
            // The position may be the very end, which leaves no piece; the division by len below
            // needs this check.
            if (len == 0) break;
            const size_t counts[] = {2, 10, 100, 1000, 40000};
            // Limited by the room left: an 8-byte piece in a 1000-byte input repeats at most 32643
            // times, not 40000.
            size_t times = std::min(counts[below(5)], (maxInput - s.size()) / len);
            std::string piece = s.substr(from, len), run;
            run.reserve(piece.size() * times);
            for (size_t i = 0; i < times; ++i) run += piece;
            s.insert(from, run);
            break;
        }
        case 5:
            if (!words.empty()) s.insert(at(s), words[below(words.size())]);
            break;
        case 6: { // a number at the edges in place of one that is there
            // The search can start inside a number and then replaces only its remaining digits. A
            // minus sign before the first digit stays, so -5 can become --1.
            size_t digit = s.find_first_of("0123456789", at(s));
            if (digit == std::string::npos) digit = s.find_first_of("0123456789");
            if (digit == std::string::npos) break;
            size_t end = s.find_first_not_of("0123456789.-e", digit);
            s.replace(digit, (end == std::string::npos ? s.size() : end) - digit,
                      edgeNumbers[below(std::size(edgeNumbers))]);
            break;
        }
        case 7: { // the head of this one, the tail of another
            const std::string& other = seeds[below(seeds.size())].bytes;
            s = s.substr(0, at(s)) + other.substr(below(other.size() + 1));
            break;
        }
        case 8: { // a number wrapped in many arrays
            size_t digit = s.find_first_of("0123456789", at(s));
            if (digit == std::string::npos) break;
            size_t end = s.find_first_not_of("0123456789.-e", digit);
            if (end == std::string::npos) end = s.size();
            const size_t depths[] = {2, 100, 40000};
            size_t depth = std::min(depths[below(3)], (maxInput - s.size()) / 2);
            // The closing brackets go in first, since inserting at digit would shift end. With
            // depth 2, 7 becomes [[7]].
            s.insert(end, std::string(depth, ']'));
            s.insert(digit, std::string(depth, '['));
            break;
        }
        default: { // a line or a piece moved elsewhere
            size_t from = at(s), len = std::min<size_t>(below(64), s.size() - from);
            std::string piece = s.substr(from, len);
            // The original piece stays in place, so this adds up to 63 bytes.
            s.insert(at(s), piece);
            break;
        }
        }
    }

    std::mt19937_64 rng;
    const std::vector<std::string>& words;
};

// Drops digits and quoted text so that messages differing only in those count as one kind: row 12:
// bad "a1" and row 7: bad "b" both give "row : bad ".
std::string kindOf(const std::string& problem) {
    std::string kind;
    bool quoted = false;
    for (char c : problem) {
        if (c == '"') quoted = !quoted;
        else if (!quoted && !std::isdigit(static_cast<unsigned char>(c)))
            kind += c;
    }
    return kind;
}

std::vector<FuzzInput> readCorpus(const FuzzTarget& t) {
    std::vector<FuzzInput> seeds;
    for (const auto& folder : t.corpus) {
        fs::path dir = fs::path(CASEROLL_SOURCE_DIR) / folder;
        if (!fs::is_directory(dir)) throw std::runtime_error("no seed corpus at " + dir.string());
        std::vector<fs::path> files;
        for (const auto& e : fs::recursive_directory_iterator(dir))
            if (e.is_regular_file()) files.push_back(e.path());
        // Directory order is unspecified; sorting keeps the seed indexes, and so the mutations
        // drawn from them, repeatable.
        std::sort(files.begin(), files.end());
        for (const auto& f : files) {
            std::ifstream in(f, std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            seeds.push_back({bytes.str(), fs::relative(f, dir).string()});
        }
    }
    if (seeds.empty()) throw std::runtime_error(std::string("the seed corpus of ") + t.name + " is empty");
    return seeds;
}

} // namespace

// Returns 1 if the target reported any problem and 0 if none; an unknown target or an empty corpus
// throws.
int runFuzz(const FuzzOptions& o) {
    const auto& targets = fuzzTargets();
    auto it = std::find_if(targets.begin(), targets.end(), [&](const FuzzTarget& t) { return o.target == t.name; });
    if (it == targets.end()) {
        std::string names;
        for (const auto& t : targets) names += std::string(" ") + t.name;
        throw std::invalid_argument("no fuzz target \"" + o.target + "\"; there are:" + names);
    }
    const FuzzTarget& t = *it;
    const std::vector<FuzzInput> seeds = readCorpus(t);
    fs::create_directories(o.out);
    std::snprintf(crashFile, sizeof crashFile, "%s", (o.out / (o.target + "-crash")).c_str());
    catchCrashes();
    watchForHangs(t.timeoutSeconds, o.out / (o.target + "-hang"));

    long findings = 0;
    std::set<std::string> kinds;
    auto once = [&](const FuzzInput& input) {
        current = &input;
        startedAt = nowNs();
        std::string problem = t.run(input);
        // Cleared at once, so that saving a finding is not timed as part of the execution.
        startedAt = 0;
        ++executions;
        if (problem.empty()) return;
        ++findings;
        // One input kept and shown for each kind of finding: the message without what it quotes.
        if (!kinds.insert(kindOf(problem)).second) return;
        // The kind has just been inserted, so the files are numbered from 1.
        fs::path file = o.out / (o.target + "-finding-" + std::to_string(kinds.size()));
        std::ofstream(file, std::ios::binary) << input.bytes;
        std::cerr << t.name << ": " << problem << " (from " << input.origin << "; input in " << file.string() << ")\n";
    };

    auto began = std::chrono::steady_clock::now();
    for (const auto& s : seeds) once(s);
    const long seedFindings = findings;

    Mutator m(o.seed, t.dictionary);
    FuzzInput input;
    auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count(); };
    // Goes on while either limit has room, so with both set the later one decides. With neither
    // set only the seeds run.
    for (long n = 0; (o.runs > 0 && n < o.runs) || (o.seconds > 0 && elapsed() < o.seconds); ++n) {
        // A walk of mutations from one seed, back to a fresh seed every so often.
        if (n % 16 == 0 || input.bytes.empty()) input = seeds[m.below(seeds.size())];
        // Mutates in place, so changes pile up over as many as 16 executions before a fresh seed.
        m.mutate(input.bytes, seeds);
        once(input);
    }
    if (t.finish) t.finish();
    std::printf("fuzz %s: %zu seeds (%ld findings), %ld executions in %.1f s, %ld findings of %zu kinds\n", t.name,
                seeds.size(), seedFindings, executions.load(), elapsed(), findings, kinds.size());
    return findings ? 1 : 0;
}

} // namespace cr
