// The least an SDL program pays to show one frame: start SDL, make a renderer, clear,
// present, quit. The start-up script times the game against it.
//   caseroll_floor              a window of the game's default size (540 x 960), as the game
//                               opens it: accelerated with vsync, software if that fails
//   caseroll_floor --headless   no video system: a software renderer on a 1080 x 1920 surface
//                               in memory, the game's headless frame
#include <SDL.h>

#include <cstdio>
#include <string_view>

int main(int argc, char** argv) {
    const bool headless = argc > 1 && std::string_view(argv[1]) == "--headless";
    if (SDL_Init(headless ? 0 : SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "caseroll_floor: cannot start SDL: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = nullptr;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    if (headless) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, 1080, 1920, 32, SDL_PIXELFORMAT_ARGB8888);
        if (surface) renderer = SDL_CreateSoftwareRenderer(surface);
    } else {
        window = SDL_CreateWindow("caseroll floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (window) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (window && !renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer) {
        std::fprintf(stderr, "caseroll_floor: cannot make a renderer: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) {}
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
