// The SDL backend's sound: one audio device whose callback mixes the clips
// and the tone that the game thread hands over.
#include "platform/sdl/sdl_audio.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "platform/platform.h"
#include "platform/sound_mixer.h"

namespace {

constexpr uint32_t COMMAND_RING = 64;

struct Command {
    bool stopAll = false;
    const float* samples = nullptr;
    int length = 0;
    float pan = 0.0f;
    float volume = 0.0f;
};

// Shared with the audio thread: a single-producer, single-consumer ring of
// commands (the game writes `head`, the callback `tail`) and the tone's values.
struct DeviceState {
    SDL_AudioDeviceID device = 0;
    bool subsystemUp = false;
    Mixer mixer; // the audio thread's alone once the device runs
    Command ring[COMMAND_RING];
    std::atomic<uint32_t> head{0};
    std::atomic<uint32_t> tail{0};
    std::atomic<float> toneHz{0.0f};
    std::atomic<float> toneVolume{0.0f};
};

DeviceState audio;

void Push(const Command& command) {
    const uint32_t head = audio.head.load(std::memory_order_relaxed);
    if (head - audio.tail.load(std::memory_order_acquire) >= COMMAND_RING) return; // full: drop
    audio.ring[head % COMMAND_RING] = command;
    audio.head.store(head + 1, std::memory_order_release);
}

void SDLCALL Callback(void*, Uint8* stream, int bytes) {
    uint32_t tail = audio.tail.load(std::memory_order_relaxed);
    const uint32_t head = audio.head.load(std::memory_order_acquire);
    for (; tail != head; tail++) {
        const Command& c = audio.ring[tail % COMMAND_RING];
        if (c.stopAll) MixerStopAll(audio.mixer);
        else MixerStart(audio.mixer, c.samples, c.length, c.pan, c.volume);
    }
    audio.tail.store(tail, std::memory_order_release);
    audio.mixer.toneHz = audio.toneHz.load(std::memory_order_relaxed);
    audio.mixer.toneLevel = audio.toneVolume.load(std::memory_order_relaxed);
    MixerRender(audio.mixer, reinterpret_cast<int16_t*>(stream), bytes / 4);
}

// Sound libraries report a missing device at length on standard error; the
// game says it once, in one line, itself.
struct QuietStderr {
    int saved = -1;
    QuietStderr() {
        std::fflush(stderr);
        const int null = open("/dev/null", O_WRONLY);
        if (null < 0) return;
        saved = dup(STDERR_FILENO);
        if (saved >= 0) dup2(null, STDERR_FILENO);
        close(null);
    }
    ~QuietStderr() {
        if (saved < 0) return;
        std::fflush(stderr);
        dup2(saved, STDERR_FILENO);
        close(saved);
    }
};

int OpenSdlAudio() {
    SDL_AudioSpec want{};
    want.freq = SOUND_RATE;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 512; // about 11 ms a buffer
    want.callback = Callback;
    SDL_AudioSpec have{};
    {
        QuietStderr quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
            audio.subsystemUp = true;
            audio.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        }
    }
    if (audio.device == 0) {
        std::fprintf(stderr, "Schlingora: no sound (%s)\n", SDL_GetError());
        if (audio.subsystemUp) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audio.subsystemUp = false;
        return 0;
    }
    SDL_PauseAudioDevice(audio.device, 0);
    return 1;
}

} // namespace

int SdlOpenAudio() { return audio.device != 0 ? 1 : OpenSdlAudio(); }

void SdlQueueClip(SoundHandle, const float* samples, int length, float pan, float volume) {
    if (audio.device != 0) Push(Command{false, samples, length, pan, volume});
}

void SdlSetTone(float hz, float volume) {
    audio.toneHz.store(hz, std::memory_order_relaxed);
    audio.toneVolume.store(volume, std::memory_order_relaxed);
}

void SdlStopAllClips() {
    if (audio.device != 0) Push(Command{true});
}

void SdlCloseAudio() {
    if (audio.device != 0) SDL_CloseAudioDevice(audio.device);
    if (audio.subsystemUp) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audio.device = 0;
    audio.subsystemUp = false;
    audio.mixer = Mixer{};
    audio.head.store(0);
    audio.tail.store(0);
    audio.toneHz.store(0.0f);
    audio.toneVolume.store(0.0f);
}
