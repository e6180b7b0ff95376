/*
 * Builds each stereo frame from the tone and the busy voices, then limits the sum and converts it
 * to 16 bits. All state sits in the caller's Mixer and nothing here locks, so starts, stops and
 * rendering must not overlap. Voices only borrow their samples, which must stay allocated until
 * the clip ends or is stopped.
 */
#include "platform/sound_mixer.h"

#include <algorithm>
#include <cmath>

namespace {

// Peak the limiter keeps the sum under, leaving headroom below full scale.
constexpr float LIMIT = 0.89f;
// Recovery per sample: back from a 6 dB cut in about 60 ms.
constexpr float LIMITER_RELEASE = 1.0f / (0.06f * SOUND_RATE);
// Tone glides: level over about 40 ms, pitch over about 200 ms.
constexpr float TONE_LEVEL_GLIDE = 1.0f / (0.04f * SOUND_RATE);
constexpr float TONE_PITCH_GLIDE = 1.0f / (0.2f * SOUND_RATE);
constexpr double TWO_PI = 6.283185307179586;

float ToneSample(Mixer& m) {
    m.toneNowLevel += (m.toneLevel - m.toneNowLevel) * TONE_LEVEL_GLIDE;
    if (m.toneHz > 0.0f) {
        // The first pitch is taken at once, having nothing to glide from. A wanted pitch of 0
        // keeps the last one, so a fading tone does not slide down.
        if (m.toneNowHz <= 0.0f) m.toneNowHz = m.toneHz;
        m.toneNowHz += (m.toneHz - m.toneNowHz) * TONE_PITCH_GLIDE;
    }
    if (m.toneNowLevel < 1e-5f) {
        m.toneNowLevel = 0.0f;
        return 0.0f;
    }
    m.tonePhase += static_cast<double>(m.toneNowHz) / SOUND_RATE;
    if (m.tonePhase >= 1.0) m.tonePhase -= std::floor(m.tonePhase);
    // A sine with a little of its octave: low tones stay audible on small speakers.
    const double a = TWO_PI * m.tonePhase;
    return m.toneNowLevel * static_cast<float>(0.8 * std::sin(a) + 0.2 * std::sin(2.0 * a));
}

} // namespace

void PanGains(float pan, float volume, float* left, float* right) {
    const float p = std::clamp(std::isfinite(pan) ? pan : 0.0f, -1.0f, 1.0f);
    // Maps pan to a quarter turn: 0 gives 45 degrees, so both sides get about 0.707 of the volume.
    const float angle = (p + 1.0f) * 0.25f * 3.14159265f;
    *left = volume * std::cos(angle);
    *right = volume * std::sin(angle);
}

void MixerStart(Mixer& mixer, const float* samples, int length, float pan, float volume) {
    if (samples == nullptr || length <= 0) return;
    MixerVoice* chosen = &mixer.voices[0];
    for (MixerVoice& v : mixer.voices) {
        if (v.samples == nullptr) {
            chosen = &v;
            break;
        }
        // With no voice free, the lowest start number loses its place and that clip is cut off.
        if (v.started < chosen->started) chosen = &v;
    }
    *chosen = MixerVoice{samples, length, 0, 0.0f, 0.0f, ++mixer.starts};
    PanGains(pan, volume, &chosen->left, &chosen->right);
}

void MixerStopAll(Mixer& mixer) {
    for (MixerVoice& v : mixer.voices) v = MixerVoice{};
    // The wanted level goes too, or the next sample would begin gliding back up.
    mixer.toneLevel = 0.0f;
    mixer.toneNowLevel = 0.0f;
}

void MixerRender(Mixer& mixer, int16_t* out, int frames) {
    for (int i = 0; i < frames; i++) {
        const float tone = ToneSample(mixer);
        float left = tone;
        float right = tone;
        for (MixerVoice& v : mixer.voices) {
            if (v.samples == nullptr) continue;
            const float s = v.samples[v.position];
            left += s * v.left;
            right += s * v.right;
            // Freed right after its last sample, so position stays below length at every read.
            if (++v.position >= v.length) v = MixerVoice{};
        }
        const float peak = std::max(std::fabs(left), std::fabs(right));
        // A peak of 1.78 sets the gain to 0.5, landing this very sample on 0.89. Both sides share
        // the gain, which keeps the panning.
        if (peak * mixer.limiterGain > LIMIT) mixer.limiterGain = LIMIT / peak;
        left *= mixer.limiterGain;
        right *= mixer.limiterGain;
        mixer.limiterGain = std::min(1.0f, mixer.limiterGain + LIMITER_RELEASE);
        out[2 * i] = static_cast<int16_t>(std::lrint(std::clamp(left, -1.0f, 1.0f) * 32767.0f));
        out[2 * i + 1] = static_cast<int16_t>(std::lrint(std::clamp(right, -1.0f, 1.0f) * 32767.0f));
    }
}
