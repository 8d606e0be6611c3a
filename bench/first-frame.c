/* Preloaded into the game by bench/window-startup.sh: prints the seconds from the start of the
   process (as the dynamic loader hands over) to its first SDL_RenderPresent, then ends it. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <time.h>
#include <unistd.h>

static struct timespec started;

__attribute__((constructor)) static void start(void) { clock_gettime(CLOCK_MONOTONIC, &started); }

void SDL_RenderPresent(void* renderer) {
    void (*present)(void*) = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
    present(renderer);
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    fprintf(stderr, "first frame: %.3f s\n",
            (double)(now.tv_sec - started.tv_sec) + (double)(now.tv_nsec - started.tv_nsec) / 1e9);
    _exit(0);
}
