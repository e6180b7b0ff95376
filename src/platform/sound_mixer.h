// The mixer behind the sound service: a fixed set of voices playing mono
// clips into a stereo stream, one quiet looping tone, and a limiter. It
// allocates nothing and never blocks, so the audio thread can run it.
#pragma once

#include <cstdint>

constexpr int SOUND_RATE = 48000;
constexpr int MAX_VOICES = 12;

struct MixerVoice {
    const float* samples = nullptr; // nullptr: the voice is free
    int length = 0;
    int position = 0;
    float left = 0.0f;
    float right = 0.0f;
    uint32_t started = 0; // start order, to replace the oldest when all are busy
};

struct Mixer {
    MixerVoice voices[MAX_VOICES];
    uint32_t starts = 0;
    // The looping tone: wanted frequency and level, and where it is now
    // (glided towards the wanted values, so changes never click).
    float toneHz = 0.0f;
    float toneLevel = 0.0f;
    float toneNowHz = 0.0f;
    float toneNowLevel = 0.0f;
    double tonePhase = 0.0;
    // Limiter gain: falls at once when the sum would clip, recovers slowly.
    float limiterGain = 1.0f;
};

// Equal-power panning: pan -1 is all left, 1 all right, 0 the middle.
void PanGains(float pan, float volume, float* left, float* right);
void MixerStart(Mixer& mixer, const float* samples, int length, float pan, float volume);
void MixerStopAll(Mixer& mixer);
// Renders `frames` stereo frames (left, right interleaved) of 16-bit samples.
void MixerRender(Mixer& mixer, int16_t* out, int frames);
