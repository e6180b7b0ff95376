// Start-up, a match start and a running match with the pictures of a given
// folder, headless: prints the time of each load and the memory held while
// playing. bench/hostile/measure.sh runs it under /usr/bin/time -v with the
// shipped pictures and with all 23 pictures hostile.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "data/game_state.h"
#include "data/keys.h"
#include "platform/headless.h"
#include "platform/platform_internal.h"
#include "rules/players/players.h"
#include "shell/shell.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

void Pass(int code = -1) {
    if (code >= 0) HeadlessSetKey(code, true);
    RunLoopPass();
    if (code >= 0) HeadlessSetKey(code, false);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PICTURE_FOLDER\n", argv[0]);
        return 2;
    }
    HeadlessOptions options;
    options.captureFrames = false;
    UseHeadlessBackend(options);
    SetAssetRoot(argv[1]);
    auto start = std::chrono::steady_clock::now();
    if (StartGame() != 0) return 1;
    Pass();
    const double startUp = Seconds(start);
    game.slots[0].colour = 2;
    game.slots[1].colour = 3;
    Pass();
    start = std::chrono::steady_clock::now();
    Pass(KEY_SPACE);
    Pass(); // the release starts the match: every picture is loaded again
    const double matchStart = Seconds(start);
    for (int i = 0; i < 600; i++) Pass();
    std::printf("start-up to the first pass: %.3f s\n", startUp);
    std::printf("match start (pictures loaded again): %.3f s\n", matchStart);
    std::printf("pixel memory of all pictures while playing: %.1f MB\n", HeldPictureBytes() / 1e6);
    std::printf("resident memory while playing: %.1f MB\n", ResidentKiB() / 1024.0);
    ShutdownGame();
    return 0;
}
