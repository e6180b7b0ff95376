#include "platform/sdl/sdl_present.h"

#include <dlfcn.h>
#include <time.h>
#ifdef __linux__
#include <sched.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/frame_pacing.h"
#include "platform/letterbox.h"
#include "platform/platform_internal.h"
#include "platform/scale.h"
#include "platform/sdl/sdl_scale.h"
// Last: Xlib's macros (None, Status) would clash with the names above.
#include <SDL_syswm.h>

namespace {

// Recent frames the pacer judges the presents by.
constexpr int PACING_WINDOW = 30;

struct Pacer {
    int64_t period = 16666667; // nanoseconds
    // True while presents are seen to wait for the refresh themselves.
    bool presentsWait = false;
    int64_t deadline = 0; // of the last frame, when sleeping; the grid the next follows
    int64_t lastPresent = 0;
    bool started = false;
    // The last PACING_WINDOW frames: time between presents, time inside them.
    std::vector<double> intervals;
    std::vector<double> insides;
};

struct Presenter {
    PresentPath path = PresentPath::Texture;
    SDL_Window* window = nullptr;
    int width = 0;
    int height = 0;
    // Texture path.
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    Letterbox box{};
    bool bars = false;
    MagnifiedFrame magnified;
    // Surface path.
    SDL_Surface* surface = nullptr;
    bool wholeNext = true;
    std::vector<int32_t> changedFrom;
    std::vector<int32_t> changedTo;
    std::vector<SDL_Rect> rects;
    Pacer pacer;
};

Presenter present;

int64_t MonotonicNow() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

int64_t RefreshPeriod(SDL_Window* window) {
    SDL_DisplayMode mode;
    int hz = 0;
    if (SDL_GetWindowDisplayMode(window, &mode) == 0) hz = mode.refresh_rate;
    if (hz <= 0) {
        const int display = SDL_GetWindowDisplayIndex(window);
        if (display >= 0 && SDL_GetDesktopDisplayMode(display, &mode) == 0) hz = mode.refresh_rate;
    }
    if (hz <= 0) hz = 60; // unknown (Xvfb reports 0)
    return (1000000000 + hz / 2) / hz;
}

// Sleeps end within a few microseconds of the deadline, not 50; and on a busy
// machine the woken game runs at once rather than after the slice of whatever
// else runs on that core: the scheduler's short slices (Linux 6.12 and later,
// for anyone; older kernels ignore the length) cut the 99th percentile of the
// frame interval in Xvfb under load. Only this thread, the one that sleeps.
void AskForPromptWakeUps() {
#ifdef __linux__
    prctl(PR_SET_TIMERSLACK, 1000UL, 0, 0, 0);
    struct SchedAttr { // the kernel's struct sched_attr, first version
        uint32_t size, policy;
        uint64_t flags;
        int32_t nice;
        uint32_t priority;
        uint64_t runtime, deadline, period;
    } attr{};
    if (syscall(SYS_sched_getattr, 0, &attr, sizeof attr, 0) != 0 || attr.policy != SCHED_OTHER) return;
    attr.size = sizeof attr;
    attr.runtime = 100000;                   // ns: the shortest slice the kernel allows
    syscall(SYS_sched_setattr, 0, &attr, 0); // keeps the nice value it read
#endif
}

// --- choosing the path ---

bool ContainsAny(const char* text, std::initializer_list<const char*> words) {
    if (text == nullptr) return false;
    for (const char* word : words) {
        if (std::strstr(text, word) != nullptr) return true;
    }
    return false;
}

// On X11 a display without DRI2 or DRI3 (Xvfb, a remote display) can only
// have OpenGL rendered in software. Asking the server costs nothing; trying
// would load the whole software rasteriser.
bool X11WithoutDirectRendering(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (xlib == nullptr) return false;
    using QueryExtension = int (*)(Display*, const char*, int*, int*, int*);
    auto query = reinterpret_cast<QueryExtension>(dlsym(xlib, "XQueryExtension"));
    bool direct = true;
    if (query != nullptr) {
        int opcode = 0, event = 0, error = 0;
        direct = query(info.info.x11.display, "DRI3", &opcode, &event, &error) != 0 ||
                 query(info.info.x11.display, "DRI2", &opcode, &event, &error) != 0;
    }
    dlclose(xlib);
    return !direct;
}

// Whether the renderer draws in software: SDL's own software renderer, or
// OpenGL on Mesa's software rasterisers.
bool RendersInSoftware(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0) return true;
    if ((info.flags & SDL_RENDERER_SOFTWARE) != 0 || SDL_strcmp(info.name, "software") == 0) return true;
    if (SDL_strncmp(info.name, "opengl", 6) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (getString == nullptr) return false;
    const auto* name = reinterpret_cast<const char*>(getString(0x1F01)); // GL_RENDERER
    return ContainsAny(name, {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"});
}

bool OpenTexturePath() {
    present.renderer = SDL_CreateRenderer(present.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (present.renderer == nullptr) present.renderer = SDL_CreateRenderer(present.window, -1, 0);
    if (present.renderer == nullptr) return false;
    // 0x00BBGGRR words are the bytes R, G, B, x in memory: ABGR8888.
    present.texture = SDL_CreateTexture(present.renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING,
                                        present.width, present.height);
    if (present.texture == nullptr) return false;
    SDL_SetTextureBlendMode(present.texture, SDL_BLENDMODE_NONE);
    return true;
}

void CloseTexturePath() {
    ReleaseMagnifiedFrame(present.magnified);
    if (present.texture) SDL_DestroyTexture(present.texture);
    if (present.renderer) SDL_DestroyRenderer(present.renderer);
    present.texture = nullptr;
    present.renderer = nullptr;
}

// Bars need clearing only where the picture does not cover the output.
void PlaceTexture() {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(present.renderer, &w, &h) != 0) {
        present.bars = true;
        return;
    }
    present.box = FitLetterbox(w, h, present.width, present.height);
    present.bars = present.box.width != w || present.box.height != h;
}

bool OpenSurfacePath() {
    present.surface = SDL_GetWindowSurface(present.window);
    present.wholeNext = true;
    return present.surface != nullptr;
}

// --- the surface path ---

// Copies count pixels of the back buffer into the surface's layout.
void CopyPixels(uint32_t* to, const uint32_t* from, int count, Uint32 format) {
    if (format == SDL_PIXELFORMAT_ABGR8888 || format == SDL_PIXELFORMAT_XBGR8888) {
        std::memcpy(to, from, static_cast<size_t>(count) * sizeof(uint32_t));
        return;
    }
    // XRGB / ARGB: red and blue change places.
    for (int i = 0; i < count; i++) {
        const uint32_t p = from[i];
        to[i] = ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu);
    }
}

bool DirectFormat(Uint32 format) {
    return format == SDL_PIXELFORMAT_ABGR8888 || format == SDL_PIXELFORMAT_XBGR8888 ||
           format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_XRGB8888;
}

uint32_t* SurfaceRow(int y) {
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(present.surface->pixels) +
                                       static_cast<size_t>(y) * present.surface->pitch);
}

void UploadToSurface() {
    const Image* back = BackBuffer();
    if (back == nullptr || present.surface == nullptr) return;
    SDL_Surface* surface = present.surface;
    const Letterbox box = FitLetterbox(surface->w, surface->h, back->width, back->height);
    const bool known = ChangedSincePresent(present.changedFrom, present.changedTo) && !present.wholeNext;
    present.rects.clear();
    if (present.wholeNext) SDL_FillRect(surface, nullptr, 0); // the bars
    const Uint32 format = surface->format->format;
    if (!DirectFormat(format)) {
        // An unusual layout: SDL converts and scales (nearest neighbour).
        SDL_Surface* source =
            SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(back->pixels.data()), back->width, back->height,
                                               32, back->width * 4, SDL_PIXELFORMAT_ABGR8888);
        SDL_Rect to{box.x, box.y, box.width, box.height};
        if (source != nullptr) SDL_BlitScaled(source, nullptr, surface, &to);
        SDL_FreeSurface(source);
        present.rects.push_back(to);
        if (present.wholeNext) present.rects.assign(1, SDL_Rect{0, 0, surface->w, surface->h});
        present.wholeNext = false;
        return;
    }
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    const bool plain = box.width == back->width && box.height == back->height;
    if (plain) {
        // Rows in bands of neighbours, each band one rectangle.
        for (int y = 0; y < back->height;) {
            if (known && present.changedFrom[y] > present.changedTo[y]) {
                y++;
                continue;
            }
            int from = known ? present.changedFrom[y] : 0;
            int to = known ? present.changedTo[y] : back->width - 1;
            const int top = y;
            for (; y < back->height && (!known || present.changedFrom[y] <= present.changedTo[y]); y++) {
                if (known) {
                    from = std::min(from, present.changedFrom[y]);
                    to = std::max(to, present.changedTo[y]);
                }
            }
            for (int row = top; row < y; row++) {
                CopyPixels(SurfaceRow(box.y + row) + box.x + from,
                           &back->pixels[static_cast<size_t>(row) * back->width + from], to - from + 1, format);
            }
            present.rects.push_back(SDL_Rect{box.x + from, box.y + top, to - from + 1, y - top});
        }
    } else {
        const bool xrgb = format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_XRGB8888;
        ScaleIntoLetterbox(*back, box, SurfaceRow(0), surface->w, surface->h, surface->pitch,
                           xrgb ? PixelOrder::Xrgb : PixelOrder::Game);
        present.rects.push_back(SDL_Rect{box.x, box.y, box.width, box.height});
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (present.wholeNext) present.rects.assign(1, SDL_Rect{0, 0, surface->w, surface->h});
    present.wholeNext = false;
}

// --- pacing ---

double Median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

void Remember(std::vector<double>& values, double value) {
    if (values.size() == PACING_WINDOW) values.erase(values.begin());
    values.push_back(value);
}

// Sleeps to the next refresh, unless the presents wait for it themselves.
void WaitForRefresh() {
    Pacer& p = present.pacer;
    if (p.presentsWait || !p.started) return;
    const PresentPlan plan = PlanPresent(p.deadline, MonotonicNow(), p.period);
    p.deadline = plan.deadline;
    if (plan.sleep <= 0) return;
    // To the deadline itself, not for a length: a wake-up made late by a
    // signal or a busy machine does not push the frame further.
    const timespec until{static_cast<time_t>(plan.deadline / 1000000000),
                         static_cast<long>(plan.deadline % 1000000000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

// After a present: whether presents wait for the refresh, judged over the
// recent frames. Presents that wait return about one period apart although
// nothing slept; presents that do not return at once.
void JudgePresent(int64_t before, int64_t after) {
    Pacer& p = present.pacer;
    const double period = static_cast<double>(p.period);
    if (p.started) {
        Remember(p.intervals, static_cast<double>(after - p.lastPresent));
        Remember(p.insides, static_cast<double>(after - before));
    } else {
        p.deadline = before; // the grid starts with the first frame shown
    }
    p.lastPresent = after;
    p.started = true;
    if (present.path == PresentPath::Surface || p.intervals.size() < PACING_WINDOW) return;
    if (p.presentsWait && Median(p.intervals) < 0.75 * period) {
        p.presentsWait = false; // e.g. a hidden window: the driver stops waiting
        p.deadline = before;
        p.intervals.clear();
        p.insides.clear();
    } else if (!p.presentsWait && Median(p.insides) > 0.3 * period) {
        p.presentsWait = true; // sleeping to our own grid, then waiting again for the display's
        p.intervals.clear();
        p.insides.clear();
    }
}

} // namespace

bool OpenPresenter(SDL_Window* window, int width, int height) {
    ClosePresenter();
    present.window = window;
    present.width = width;
    present.height = height;
    present.pacer = Pacer{};
    present.pacer.period = RefreshPeriod(window);
    AskForPromptWakeUps();
    const char* forced = SDL_getenv("SCHLINGORA_PRESENT");
    bool surface = forced != nullptr && SDL_strcmp(forced, "surface") == 0;
    const bool texture = forced != nullptr && SDL_strcmp(forced, "texture") == 0;
    if (forced == nullptr || (!surface && !texture)) surface = X11WithoutDirectRendering(window);
    if (!surface) {
        if (OpenTexturePath() && (texture || !RendersInSoftware(present.renderer))) {
            present.path = PresentPath::Texture;
            PlaceTexture();
            SDL_RendererInfo info;
            // With vsync granted, the presents are taken to wait until seen otherwise.
            present.pacer.presentsWait =
                SDL_GetRendererInfo(present.renderer, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
            return true;
        }
        if (texture) {
            std::fprintf(stderr, "SDL_CreateRenderer: %s\n", SDL_GetError());
            CloseTexturePath();
            return false;
        }
        CloseTexturePath();
    }
    // The window's own framebuffer, not one of SDL's renderers behind it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    present.path = PresentPath::Surface;
    if (OpenSurfacePath()) return true;
    std::fprintf(stderr, "SDL_GetWindowSurface: %s\n", SDL_GetError());
    return false;
}

void ClosePresenter() {
    CloseTexturePath();
    present.surface = nullptr; // owned by the window
    present.window = nullptr;
}

PresentPath CurrentPresentPath() { return present.path; }

void PresenterWindowChanged() {
    if (present.window == nullptr) return;
    if (present.path == PresentPath::Surface) {
        present.surface = SDL_GetWindowSurface(present.window);
        present.wholeNext = true;
    } else if (present.renderer != nullptr) {
        PlaceTexture();
    }
}

void PresentFrame() {
    if (present.window == nullptr) return;
    if (present.path == PresentPath::Texture) {
        if (present.renderer == nullptr || present.texture == nullptr) return;
        const Image* back = BackBuffer();
        if (back != nullptr) {
            SDL_UpdateTexture(present.texture, nullptr, back->pixels.data(), back->width * 4);
        }
        if (present.bars || present.box.width != present.width) {
            DrawLetterboxedFrame(present.renderer, present.texture, present.width, present.height, present.box,
                                 present.magnified);
        } else {
            SDL_RenderCopy(present.renderer, present.texture, nullptr, nullptr);
        }
        WaitForRefresh();
        const int64_t before = MonotonicNow();
        SDL_RenderPresent(present.renderer);
        JudgePresent(before, MonotonicNow());
        return;
    }
    UploadToSurface();
    WaitForRefresh();
    const int64_t before = MonotonicNow();
    if (!present.rects.empty()) {
        if (SDL_UpdateWindowSurfaceRects(present.window, present.rects.data(),
                                         static_cast<int>(present.rects.size())) != 0) {
            PresenterWindowChanged(); // the surface went with a resize
        }
    }
    JudgePresent(before, MonotonicNow());
}
