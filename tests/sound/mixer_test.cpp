// The mixer that runs on the audio thread: panning, the voice limit and the
// limiter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/headless.h"
#include "platform/sound_mixer.h"

// Drives a local Mixer by hand: a test starts clips or sets the tone, has MixerRender fill a
// buffer of interleaved 16-bit stereo, then inspects the samples or the voices. Nothing is
// rendered until a test asks for it, so the results do not hang on timing. The last test goes
// through the platform's sound calls instead.
TEST(Mixer, PanningKeepsThePowerAndClampsOddValues) {
    struct Case {
        float pan, left, right;
    };
    // At the centre each side gets about 0.707, and 0.707² + 0.707² = 1 keeps the power of a
    // hard-panned sound.
    const float half = std::sqrt(0.5f);
    for (const Case c : {Case{-1.0f, 1.0f, 0.0f}, Case{0.0f, half, half}, Case{1.0f, 0.0f, 1.0f},
                         Case{-7.0f, 1.0f, 0.0f}, Case{NAN, half, half}}) {
        // No case expects -1, so a gain left unwritten would fail.
        float left = -1.0f, right = -1.0f;
        PanGains(c.pan, 1.0f, &left, &right);
        EXPECT_NEAR(left, c.left, 1e-5f) << c.pan;
        EXPECT_NEAR(right, c.right, 1e-5f) << c.pan;
    }
}

namespace {

// Strength of one frequency in the left channel (Goertzel).
double Strength(const std::vector<int16_t>& stereo, double hz) {
    const double k = 2.0 * std::cos(2.0 * M_PI * hz / SOUND_RATE);
    double s1 = 0.0, s2 = 0.0;
    // Left samples sit at the even indices, hence the step of 2.
    for (size_t i = 0; i < stereo.size(); i += 2) {
        const double s0 = stereo[i] + k * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return std::sqrt(s1 * s1 + s2 * s2 - k * s1 * s2);
}

} // namespace

TEST(Mixer, TenLoudVoicesAtOnceNeitherClipNorDrownEachOther) {
    // Ten deaths in one frame: ten loud clips at once, each its own pitch.
    constexpr int N = 4800;
    std::vector<std::vector<float>> clips(10, std::vector<float>(N));
    Mixer m;
    for (int v = 0; v < 10; v++) {
        for (int i = 0; i < N; i++)
            clips[v][i] = 0.7f * std::sin(2.0f * 3.14159265f * (200.0f + 100.0f * v) * i / SOUND_RATE);
        // Ten peaks of 0.7 could sum to 7, or about 4.95 a side at centre pan, far above full
        // scale.
        MixerStart(m, clips[v].data(), N, 0.0f, 1.0f);
    }
    std::vector<int16_t> out(2 * N);
    MixerRender(m, out.data(), N);
    int loudest = 0;
    for (int16_t s : out) loudest = std::max(loudest, std::abs(static_cast<int>(s)));
    EXPECT_LE(loudest, 29200) << "the limiter keeps the sum below full scale (32767)";
    // Every voice is still there, none much weaker than another.
    std::vector<double> strengths;
    // In 4800 samples at 48000 a second each pitch completes whole cycles (200 Hz makes 20), so
    // the voices barely leak into each other's reading.
    for (int v = 0; v < 10; v++) strengths.push_back(Strength(out, 200.0 + 100.0 * v));
    const double weakest = *std::min_element(strengths.begin(), strengths.end());
    const double strongest = *std::max_element(strengths.begin(), strengths.end());
    EXPECT_GT(weakest, 0.5 * strongest);
    EXPECT_GT(weakest, 0.0);
    for (const MixerVoice& v : m.voices) EXPECT_EQ(v.samples, nullptr) << "every clip played to its end";
}

TEST(Mixer, AThirteenthVoiceReplacesTheOldest) {
    std::vector<float> clip(48000, 0.1f);
    Mixer m;
    // Nothing is rendered between the starts, so no voice can end and free its place for the extra
    // one.
    for (int v = 0; v < MAX_VOICES + 1; v++) MixerStart(m, clip.data(), 48000, 0.0f, 1.0f);
    int busy = 0;
    for (const MixerVoice& v : m.voices) {
        if (v.samples != nullptr) busy++;
        EXPECT_NE(v.started, 1u) << "the first start was replaced";
    }
    EXPECT_EQ(busy, MAX_VOICES);
}

TEST(Mixer, TheToneGlidesInWithoutAClickAndStopsWhenSilenced) {
    Mixer m;
    m.toneHz = 55.0f;
    m.toneLevel = 0.06f;
    std::vector<int16_t> out(2 * 4800);
    MixerRender(m, out.data(), 4800);
    EXPECT_LT(std::abs(out[0]), 30) << "starts from silence";
    int loudest = 0;
    for (int16_t s : out) loudest = std::max(loudest, std::abs(static_cast<int>(s)));
    EXPECT_GT(loudest, 1000);
    // 0.06 of 32767 is about 1966, so the two bounds leave room on both sides.
    EXPECT_LT(loudest, 2400) << "quiet: about 6 % of full scale";
    m.toneLevel = 0.0f;
    // Each call overwrites the buffer, so the check below sees only the last tenth of a second.
    for (int i = 0; i < 5; i++) MixerRender(m, out.data(), 4800); // half a second to fade out
    for (int16_t s : out) EXPECT_EQ(s, 0);
}

TEST(SoundService, StopAllSilencesTheToneAtOnce) {
    UseHeadlessBackend({});
    SetTone(55.0f, 0.06f);
    ASSERT_EQ(HeadlessToneVolume(), 0.06f);
    StopAllSounds();
    EXPECT_EQ(HeadlessToneVolume(), 0.0f);
    ShutdownPlatform();
}
