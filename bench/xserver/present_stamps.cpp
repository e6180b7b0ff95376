// LD_PRELOAD shim: the times at which each present of any SDL program
// returns and was entered, written to $PRESENT_STAMPS at exit, one line of
// seconds per present (return, then entry).
// It wraps SDL_RenderPresent, SDL_UpdateWindowSurface(Rects) and
// SDL_GL_SwapWindow; a present made inside another counts once.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

std::vector<double>* stamps = nullptr; // return, entry, return, entry, ...
thread_local int depth = 0;

double Now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void Write() {
    const char* path = std::getenv("PRESENT_STAMPS");
    if (path == nullptr || stamps == nullptr) return;
    FILE* file = std::fopen(path, "w");
    if (file == nullptr) return;
    for (size_t i = 0; i + 1 < stamps->size(); i += 2)
        std::fprintf(file, "%.6f %.6f\n", (*stamps)[i], (*stamps)[i + 1]);
    std::fclose(file);
}

template <typename Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

template <typename Result, typename Call>
Result Stamped(Call&& call) {
    if (stamps == nullptr) {
        stamps = new std::vector<double>();
        stamps->reserve(1 << 16);
        std::atexit(Write);
    }
    const double entry = Now();
    depth++;
    Result result = call();
    depth--;
    if (depth == 0) {
        stamps->push_back(Now());
        stamps->push_back(entry);
    }
    return result;
}

} // namespace

extern "C" {

void SDL_RenderPresent(void* renderer) {
    static auto next = Next<void (*)(void*)>("SDL_RenderPresent");
    Stamped<int>([&] {
        next(renderer);
        return 0;
    });
}

int SDL_UpdateWindowSurface(void* window) {
    static auto next = Next<int (*)(void*)>("SDL_UpdateWindowSurface");
    return Stamped<int>([&] { return next(window); });
}

int SDL_UpdateWindowSurfaceRects(void* window, const void* rects, int count) {
    static auto next = Next<int (*)(void*, const void*, int)>("SDL_UpdateWindowSurfaceRects");
    return Stamped<int>([&] { return next(window, rects, count); });
}

void SDL_GL_SwapWindow(void* window) {
    static auto next = Next<void (*)(void*)>("SDL_GL_SwapWindow");
    Stamped<int>([&] {
        next(window);
        return 0;
    });
}

} // extern "C"
