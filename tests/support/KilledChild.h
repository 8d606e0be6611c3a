#pragma once
// Runs `work` in a forked child that is killed with SIGKILL the moment it has finished, as a
// game killed at that point would be: nothing after `work` (no destructor, no close) runs, so
// what `work` opens must outlive it (leak it with release(), as a killed game never closes it).
// Returns whether the child was killed by the signal; false when it failed or exited first.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace cr::test {

inline bool killedAfter(const std::function<void()>& work) {
    int ready[2];
    if (pipe(ready) != 0) return false;
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        close(ready[0]);
        work();
        (void)!write(ready[1], "x", 1);
        for (;;) pause();
    }
    close(ready[1]);
    char byte = 0;
    const bool finished = read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    return finished && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

} // namespace cr::test
