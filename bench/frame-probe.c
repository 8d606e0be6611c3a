// Preloaded into the game by bench/frame-probe: writes one line per presented frame to the file
// named by CASEROLL_FRAME_PROBE, "WALL_SECONDS BUSY_MS", where BUSY_MS is the main thread's
// time from the later of the previous present and the last wake from waiting for events, less
// the time it slept since to pace presents. An action's frame begins when the loop wakes to its
// event: the idle passes before it (a few steps and a comparison of the frame every 50 ms,
// with nothing to present) are no part of it. A frame that waits on the disk counts as busy:
// the player sees it.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static FILE* out;
static pthread_t mainThread;
static int haveMain;
static double lastPresent = -1, since = -1, waited;

static double now(clockid_t clock) {
    struct timespec t;
    clock_gettime(clock, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

static int onMain(void) { return haveMain && pthread_equal(pthread_self(), mainThread); }

#define REAL(name) ((name##_t)dlsym(RTLD_NEXT, #name))

typedef int (*SDL_WaitEventTimeout_t)(void*, int);
int SDL_WaitEventTimeout(void* event, int ms) {
    int r = REAL(SDL_WaitEventTimeout)(event, ms);
    if (onMain()) {
        since = now(CLOCK_MONOTONIC);
        waited = 0;
    }
    return r;
}

typedef int (*clock_nanosleep_t)(clockid_t, int, const struct timespec*, struct timespec*);
int clock_nanosleep(clockid_t clock, int flags, const struct timespec* t, struct timespec* left) {
    double from = now(CLOCK_MONOTONIC);
    int r = REAL(clock_nanosleep)(clock, flags, t, left);
    if (onMain()) waited += now(CLOCK_MONOTONIC) - from;
    return r;
}

typedef int (*nanosleep_t)(const struct timespec*, struct timespec*);
int nanosleep(const struct timespec* t, struct timespec* left) {
    double from = now(CLOCK_MONOTONIC);
    int r = REAL(nanosleep)(t, left);
    if (onMain()) waited += now(CLOCK_MONOTONIC) - from;
    return r;
}

typedef void (*SDL_RenderPresent_t)(void*);
void SDL_RenderPresent(void* renderer) {
    REAL(SDL_RenderPresent)(renderer);
    double t = now(CLOCK_MONOTONIC);
    if (!haveMain) {
        mainThread = pthread_self();
        haveMain = 1;
        const char* file = getenv("CASEROLL_FRAME_PROBE");
        if (file) out = fopen(file, "w");
    }
    if (out && lastPresent >= 0) {
        double from = since > lastPresent ? since : lastPresent;
        fprintf(out, "%.6f %.3f\n", now(CLOCK_REALTIME), (t - from - waited) * 1000);
        fflush(out);
    }
    lastPresent = since = t;
    waited = 0;
}
