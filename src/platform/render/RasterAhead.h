#pragma once
#include <SDL.h>
#include <malloc.h>
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace cr {

// Surfaces made on a helper thread before a frame wants them, by key: the frame that wants
// one only takes it. Where no thread can start (a browser without threads), nothing is made
// ahead and every frame makes its own.
template <class Key, class Hash = std::hash<Key>>
class RasterAhead {
public:
    // Runs on the helper: what it reads must outlive the queue and not change meanwhile.
    using Make = std::function<SDL_Surface*()>;

    RasterAhead() = default;
    ~RasterAhead() {
        if (helper.joinable()) {
            {
                std::lock_guard lock(m);
                stopping = true;
            }
            wake.notify_one();
            helper.join();
        }
        for (auto& [_, job] : jobs)
            if (job->state == Job::Made) SDL_FreeSurface(job->made);
    }
    RasterAhead(const RasterAhead&) = delete;
    RasterAhead& operator=(const RasterAhead&) = delete;

    // Whether a helper makes surfaces: it starts with the first that is wanted.
    bool runs() const { return helper.joinable(); }

    // The surfaces of `keys` are made from now on, in that order, from `makeFor(key)` for those
    // not asked for before; those asked for before and not listed now are dropped (not made,
    // or freed).
    template <class MakeFor>
    void wantOnly(const std::vector<Key>& keys, MakeFor&& makeFor) {
        if (!tried && !keys.empty()) {
            tried = true;
            start();
        }
        if (!runs()) return;
        std::unordered_map<Key, std::shared_ptr<Job>, Hash> wanted;
        bool added = false;
        {
            std::lock_guard lock(m);
            for (const Key& key : keys) {
                if (wanted.contains(key)) continue;
                if (auto it = jobs.find(key); it != jobs.end()) {
                    wanted.emplace(key, std::move(it->second));
                    jobs.erase(it);
                    continue;
                }
                auto job = std::make_shared<Job>();
                job->make = makeFor(key);
                waiting.push_back(job);
                wanted.emplace(key, std::move(job));
                added = true;
            }
            for (auto& [_, job] : jobs) drop(*job);
        }
        jobs = std::move(wanted);
        if (added) wake.notify_one();
    }

    // The allocator keeps what threads freed in their arenas: handed back to the system on the
    // helper once no work has come for a while, or at once where no helper can start.
    void trimLater() {
        if (!tried) {
            tried = true;
            start();
        }
        if (!runs()) {
            malloc_trim(0);
            return;
        }
        {
            std::lock_guard lock(m);
            trimDue = true;
        }
        wake.notify_one();
    }

    // The surface made for `key`; the caller owns it. Null when it was not wanted or is not
    // made yet (the helper's is then dropped: waiting on a thread below the frame's would
    // hold the frame), or could not be made: the caller makes it itself, and so learns why.
    SDL_Surface* take(const Key& key) {
        auto it = jobs.find(key);
        if (it == jobs.end()) return nullptr;
        std::shared_ptr<Job> job = std::move(it->second);
        jobs.erase(it);
        std::lock_guard lock(m);
        if (job->state == Job::Made) return std::exchange(job->made, nullptr);
        job->state = Job::Dropped;
        return nullptr;
    }

private:
    struct Job {
        enum State { Waiting, Making, Made, Dropped };
        Make make;
        State state = Waiting;
        SDL_Surface* made = nullptr;
    };

    // Under the lock.
    static void drop(Job& job) {
        if (job.state == Job::Made) SDL_FreeSurface(std::exchange(job.made, nullptr));
        job.state = Job::Dropped; // one being made is freed when it is done
    }

    void start() {
        try {
            helper = std::thread([this] { work(); });
        } catch (const std::system_error&) {
            // No threads here: every frame makes its own.
        }
    }

    void work() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
        // Below the frame's threads: what it makes is wanted later, if at all.
        setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), 10);
#endif
        std::unique_lock lock(m);
        for (;;) {
            wake.wait(lock, [&] { return stopping || !waiting.empty() || trimDue; });
            if (stopping) return;
            if (waiting.empty()) {
                // A trim walks every arena under its lock, and the frames of an action that
                // allocate meanwhile would wait for it: it waits until no work has come for a while.
                if (wake.wait_for(lock, quietBeforeTrim, [&] { return stopping || !waiting.empty(); })) continue;
                trimDue = false;
                lock.unlock();
                malloc_trim(0);
                lock.lock();
                continue;
            }
            std::shared_ptr<Job> job = std::move(waiting.front());
            waiting.pop_front();
            if (job->state == Job::Dropped) continue;
            job->state = Job::Making;
            lock.unlock();
            SDL_Surface* made = std::exchange(job->make, {})();
            lock.lock();
            trimDue = true;
            if (job->state == Job::Dropped) {
                SDL_FreeSurface(made);
            } else {
                job->made = made;
                job->state = Job::Made;
            }
        }
    }

    std::unordered_map<Key, std::shared_ptr<Job>, Hash> jobs; // asked for and not taken; the caller's thread only
    std::mutex m;                                             // guards what follows and each job's state
    std::condition_variable wake;                             // work waits, or stopping
    std::deque<std::shared_ptr<Job>> waiting;
    bool stopping = false;
    bool tried = false;   // to start the helper
    bool trimDue = false; // memory was freed that the allocator keeps until trimmed
    static constexpr std::chrono::seconds quietBeforeTrim{2};
    std::thread helper; // last: it starts once the rest is in place
};

} // namespace cr
