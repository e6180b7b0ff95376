// Writes every game sound as a WAV file, to listen to and to measure with
// sox while tuning them: schlingora_sound_preview OUT_DIR
#include <cstdint>
#include <cstdio>
#include <string>

#include "data/game_state.h"
#include "platform/headless.h"
#include "platform/platform_internal.h"
#include "sound/sounds.h"

namespace {

// Indexed like game.sounds, so the order must match the sound numbers. A missing name would leave
// a null pointer that main adds to a string.
const char* const NAMES[GAME_SOUND_COUNT] = {
    "crash",    "pick_self",   "pick_others", "pick_field", "pick_chance", "clean_field", "swap",       "explosion",
    "count_in", "round_start", "pause_click", "round_won",  "match_won",   "lobby_blip",  "mode_click",
};

// Writes the bytes in the machine's own order; WAV fields are little-endian, so the machine must
// be too.
void Put32(std::FILE* f, uint32_t v) { std::fwrite(&v, 4, 1, f); }
void Put16(std::FILE* f, uint16_t v) { std::fwrite(&v, 2, 1, f); }

bool WriteWav(const std::string& path, const float* samples, int count) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    std::fwrite("RIFF", 1, 4, f);
    // Counts everything after this field: 36 header bytes plus two per sample, so 48000 samples
    // give 96036.
    Put32(f, 36 + 2 * static_cast<uint32_t>(count));
    std::fwrite("WAVEfmt ", 1, 8, f);
    Put32(f, 16);
    Put16(f, 1); // PCM
    Put16(f, 1); // mono
    Put32(f, 48000);
    // Bytes per second: 48000 samples of 2 bytes on one channel.
    Put32(f, 96000);
    Put16(f, 2);
    Put16(f, 16);
    std::fwrite("data", 1, 4, f);
    Put32(f, 2 * static_cast<uint32_t>(count));
    // Samples must lie within -1 to 1 to fit 16 bits; the cast cuts towards zero, so -0.5 becomes
    // -16383.
    for (int i = 0; i < count; i++) Put16(f, static_cast<uint16_t>(static_cast<int16_t>(samples[i] * 32767.0f)));
    return std::fclose(f) == 0;
}

} // namespace

// OUT_DIR must already exist, since fopen creates no folders. The first failed file ends the run
// with 1; wrong usage gives 2.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT_DIR\n", argv[0]);
        return 2;
    }
    UseHeadlessBackend({});
    CreateGameSounds();
    for (int s = 0; s < GAME_SOUND_COUNT; s++) {
        const std::string path = std::string(argv[1]) + "/" + NAMES[s] + ".wav";
        if (!WriteWav(path, SoundClipSamples(game.sounds[s]), SoundClipLength(game.sounds[s]))) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s\n", path.c_str());
    }
    return 0;
}
