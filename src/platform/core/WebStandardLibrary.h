#pragma once
// What the web toolchain's libraries lack and the code uses: floating-point from_chars and
// to_chars and jthread (libc++ 13), and the declaration of malloc_trim, which its allocator
// has. Included ahead of every source in the web build only; the desktop's libraries have
// them all.
#include <thread>
#include <utility>

#include "platform/core/WebCharconv.h"

extern "C" int malloc_trim(size_t pad);

namespace std {

inline from_chars_result from_chars(const char* first, const char* last, double& value) {
    return cr::web::fromChars(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, float& value) {
    return cr::web::fromChars(first, last, value);
}
inline to_chars_result to_chars(char* first, char* last, float value) { return cr::web::toChars(first, last, value); }

// Joins on destruction; the code never asks it to stop.
class jthread {
public:
    template <class F>
    explicit jthread(F&& f) : thread(std::forward<F>(f)) {}
    jthread(jthread&&) = default;
    jthread& operator=(jthread&&) = delete;
    ~jthread() {
        if (thread.joinable()) thread.join();
    }

private:
    std::thread thread;
};

} // namespace std
