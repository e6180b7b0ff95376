// The sound service: clips made by the game, played through the SDL audio
// device, or recorded with their tick by the headless backend.
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "platform/headless.h"
#include "platform/platform_internal.h"
#include "platform/sound_mixer.h"

namespace {

constexpr int MAX_CLIPS = 64;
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
// Clips stay allocated until shutdown, after the device has closed, so the
// audio thread never reads freed samples.
std::vector<std::unique_ptr<std::vector<float>>> clips;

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

int InitSound() {
    if (ActiveBackend() == Backend::Headless) return 1;
    if (ActiveBackend() != Backend::Sdl || audio.device != 0) return audio.device != 0 ? 1 : 0;
    return OpenSdlAudio();
}

SoundHandle CreateSound(const float* samples, int count) {
    if (samples == nullptr || count <= 0 || clips.size() >= MAX_CLIPS) return 0;
    try {
        clips.push_back(std::make_unique<std::vector<float>>(samples, samples + count));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return static_cast<SoundHandle>(clips.size());
}

void PlaySound(SoundHandle sound, float pan, float volume) {
    if (sound <= 0 || static_cast<size_t>(sound) > clips.size()) return;
    if (ActiveBackend() == Backend::Headless) {
        HeadlessRecordSound(sound, pan, volume);
        return;
    }
    if (audio.device == 0) return;
    const std::vector<float>& clip = *clips[static_cast<size_t>(sound) - 1];
    Push(Command{false, clip.data(), static_cast<int>(clip.size()), pan, volume});
}

void SetTone(float hz, float volume) {
    if (ActiveBackend() == Backend::Headless) HeadlessRecordTone(hz, volume);
    audio.toneHz.store(hz, std::memory_order_relaxed);
    audio.toneVolume.store(volume, std::memory_order_relaxed);
}

void StopAllSounds() {
    SetTone(0.0f, 0.0f);
    if (audio.device != 0) Push(Command{true});
}

int SoundClipLength(SoundHandle sound) {
    if (sound <= 0 || static_cast<size_t>(sound) > clips.size()) return 0;
    return static_cast<int>(clips[static_cast<size_t>(sound) - 1]->size());
}

const float* SoundClipSamples(SoundHandle sound) {
    if (sound <= 0 || static_cast<size_t>(sound) > clips.size()) return nullptr;
    return clips[static_cast<size_t>(sound) - 1]->data();
}

void ReleaseSound() {
    if (audio.device != 0) SDL_CloseAudioDevice(audio.device);
    if (audio.subsystemUp) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audio.device = 0;
    audio.subsystemUp = false;
    audio.mixer = Mixer{};
    audio.head.store(0);
    audio.tail.store(0);
    audio.toneHz.store(0.0f);
    audio.toneVolume.store(0.0f);
    clips.clear();
}
