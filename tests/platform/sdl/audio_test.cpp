// The real SDL audio path, through SDL's disk driver: what the device would
// have played lands in a file, in real time.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "data/round_phase.h"
#include "platform/sdl/backend_sdl.h"
#include "round/round_support.h"
#include "rules/round/phases.h"

namespace {

struct Recording {
    std::vector<int16_t> samples; // left, right interleaved
    size_t bytesAtDeath = 0;      // the file's size before the pass of the death
    bool died = false;
};

long FileSize(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

// The real start-up on SDL (invisible video, disk audio), then a running
// round straight away in which slot 0 runs into a wall near the left edge.
Recording RecordADeath(bool muted) {
    Recording r;
    char dir[] = "/tmp/schlingora-audio.XXXXXX";
    if (mkdtemp(dir) == nullptr) return r;
    const std::string file = std::string(dir) + "/out.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    UseSdlBackend();
    if (StartGame() != 0) return r;
    game.soundOff = muted ? 1 : 0;
    MakeLiving(0);
    MakeLiving(1);
    game.modeIndex = QUIET_MODE;
    game.mainState = MainMatch;
    game.roundPhase = Running;
    ClearField();
    PlaceHead(0, 70.0f, 350.0f, 0.0f);
    PlaceHead(1, 350.0f, 100.0f, 180.0f);
    // Some silence first, then the death.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    BlockAhead(0);
    for (int pass = 0; pass < 300 && !r.died; pass++) {
        // What the file holds before the pass was rendered before the death.
        const long size = FileSize(file);
        RunLoopPass();
        if (game.slots[0].alive == 0) {
            r.died = true;
            r.bytesAtDeath = size > 0 ? static_cast<size_t>(size) : 0;
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    ShutdownGame();
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_VIDEODRIVER");
    if (FILE* f = std::fopen(file.c_str(), "rb")) {
        int16_t buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, sizeof(int16_t), 4096, f)) > 0)
            r.samples.insert(r.samples.end(), buffer, buffer + n);
        std::fclose(f);
    }
    if (getenv("KEEP_AUDIO") == nullptr) {
        std::remove(file.c_str());
        rmdir(dir);
    } else {
        std::printf("kept %s\n", file.c_str());
    }
    return r;
}

} // namespace

TEST(SdlAudio, SilentBeforeTheFirstDeathAndTheCrashSoundsOnTheLeftSoonAfter) {
    const Recording r = RecordADeath(false);
    ASSERT_TRUE(r.died);
    const size_t atDeath = r.bytesAtDeath / sizeof(int16_t);
    ASSERT_GT(atDeath, 0u) << "the device wrote nothing before the death";
    ASSERT_GT(r.samples.size(), atDeath);
    for (size_t i = 0; i < atDeath; i++) ASSERT_EQ(r.samples[i], 0) << "sound before the death, sample " << i;
    size_t first = r.samples.size();
    for (size_t i = atDeath; i < r.samples.size() && first == r.samples.size(); i++) {
        if (std::abs(r.samples[i]) > 300) first = i - i % 2;
    }
    ASSERT_LT(first, r.samples.size()) << "no sound after the death";
    // Soon: within the pass, the buffer being played and the file's own
    // write buffering, eight device buffers of 512 frames at most.
    EXPECT_LT(first - atDeath, 8u * 512u * 2u);
    // The crash's first 30 ms, over the round's closing phrase in the middle.
    double left = 0.0, right = 0.0;
    for (size_t i = first; i + 1 < r.samples.size() && i < first + 2 * 1440; i += 2) {
        left += std::abs(r.samples[i]);
        right += std::abs(r.samples[i + 1]);
    }
    EXPECT_GT(left, 1.5 * right) << "a death at x = 70 sounds on the left";
}

TEST(SdlAudio, MutedStaysSilent) {
    const Recording r = RecordADeath(true);
    ASSERT_TRUE(r.died);
    ASSERT_GT(r.samples.size(), 48000u / 2) << "the device played for half a second at least";
    for (size_t i = 0; i < r.samples.size(); i++) ASSERT_EQ(r.samples[i], 0) << "sample " << i;
}
