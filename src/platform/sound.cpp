// The sound service: clips made by the game, played by the backend (through
// the SDL audio device, or recorded with their tick by the headless backend).
#include <memory>
#include <new>
#include <vector>

#include "platform/platform_internal.h"

namespace {

constexpr int MAX_CLIPS = 64;

// Clips stay allocated until shutdown, after the device has closed, so the
// audio thread never reads freed samples.
std::vector<std::unique_ptr<std::vector<float>>> clips;

} // namespace

int InitSound() { return ActiveBackend().initSound(); }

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
    const std::vector<float>& clip = *clips[static_cast<size_t>(sound) - 1];
    ActiveBackend().playSound(sound, clip.data(), static_cast<int>(clip.size()), pan, volume);
}

void SetTone(float hz, float volume) { ActiveBackend().setTone(hz, volume); }

void StopAllSounds() {
    SetTone(0.0f, 0.0f);
    ActiveBackend().stopAllSounds();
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
    ActiveBackend().releaseSound();
    clips.clear();
}
