#include "sound/sounds.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "data/game_state.h"
#include "data/sound_ids.h"
#include "platform/platform.h"

namespace {

constexpr float RATE = 48000.0f;
constexpr float PI = 3.14159265f;
constexpr int32_t HALF_SECOND_MS = 500;
constexpr int COUNT_IN_TICKS = 4;
constexpr float WALL_TONE_VOLUME = 0.06f;
constexpr Colour MARK_GREY = 0x00A0A0A0;
// The mark's box: the bottom-right corner is empty on every screen.
constexpr int MARK_X = 990;
constexpr int MARK_Y = 738;

using Clip = std::vector<float>;

// Its own noise source: the game's random numbers must not move.
struct Noise {
    uint32_t state = 0x2545F491u;
    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state) / 2147483648.0f - 1.0f;
    }
};

void Grow(Clip& clip, float endSeconds) {
    const size_t n = static_cast<size_t>(endSeconds * RATE) + 1;
    if (clip.size() < n) clip.resize(n, 0.0f);
}

// A soft-edged note gliding from hz to endHz: 3 ms attack, exponential decay
// with time constant `decay`, a 5 ms fade at the end so nothing clicks.
// `bright` adds odd partials for an edgier voice.
void AddNote(Clip& clip, float start, float seconds, float hz, float endHz, float peak, float decay,
             float bright = 0.0f) {
    Grow(clip, start + seconds);
    const int first = static_cast<int>(start * RATE);
    const int count = static_cast<int>(seconds * RATE);
    const float fall = std::exp(-1.0f / (decay * RATE));
    const float scale = peak / (1.0f + bright * 0.5f);
    float env = 1.0f;
    float phase = 0.0f;
    for (int i = 0; i < count; i++) {
        const float t = static_cast<float>(i) / RATE;
        phase += (hz + (endHz - hz) * t / seconds) / RATE;
        if (phase >= 1.0f) phase -= 1.0f;
        const float edges = std::min(1.0f, t / 0.003f) * std::min(1.0f, (seconds - t) / 0.005f);
        const float a = 2.0f * PI * phase;
        float wave = std::sin(a);
        if (bright > 0.0f) wave += bright * (std::sin(3.0f * a) / 3.0f + std::sin(5.0f * a) / 5.0f);
        clip[static_cast<size_t>(first + i)] += scale * env * edges * wave;
        env *= fall;
    }
}

// Noise through two low-pass stages (a gentle hiss, not a harsh one) whose
// cutoff glides from `fromHz` to `toHz`.
void AddNoise(Clip& clip, float start, float seconds, float peak, float decay, float fromHz, float toHz) {
    Grow(clip, start + seconds);
    Noise noise;
    const int first = static_cast<int>(start * RATE);
    const int count = static_cast<int>(seconds * RATE);
    const float fall = std::exp(-1.0f / (decay * RATE));
    float env = 2.0f * peak;
    float low = 0.0f;
    float lower = 0.0f;
    float k = 0.0f;
    for (int i = 0; i < count; i++) {
        const float t = static_cast<float>(i) / RATE;
        // The cutoff moves slowly: a fresh coefficient every 32 samples is plenty.
        if (i % 32 == 0) k = 1.0f - std::exp(-2.0f * PI * (fromHz + (toHz - fromHz) * t / seconds) / RATE);
        low += k * (noise.Next() - low);
        lower += k * (low - lower);
        const float edges = std::min(1.0f, t / 0.002f) * std::min(1.0f, (seconds - t) / 0.005f);
        clip[static_cast<size_t>(first + i)] += env * edges * lower;
        env *= fall;
    }
}

// Scales the clip so its peak is exactly `peak`.
void Normalise(Clip& clip, float peak) {
    float most = 0.0f;
    for (float s : clip) most = std::max(most, std::fabs(s));
    if (most > 0.0f) {
        for (float& s : clip) s *= peak / most;
    }
}

Clip Make(int sound) {
    Clip c;
    switch (sound) {
    case SOUND_CRASH: // a dull thud with a short burst of grit
        AddNoise(c, 0.0f, 0.22f, 1.0f, 0.05f, 2500.0f, 300.0f);
        AddNote(c, 0.0f, 0.18f, 110.0f, 55.0f, 0.8f, 0.06f);
        Normalise(c, 0.7f);
        break;
    case SOUND_PICK_SELF: // up a fifth: good news
        AddNote(c, 0.0f, 0.09f, 659.3f, 659.3f, 0.5f, 0.08f);
        AddNote(c, 0.07f, 0.16f, 987.8f, 987.8f, 0.5f, 0.08f);
        Normalise(c, 0.42f);
        break;
    case SOUND_PICK_OTHERS: // down, reedy: bad news for someone else
        AddNote(c, 0.0f, 0.09f, 392.0f, 392.0f, 0.5f, 0.08f, 0.8f);
        AddNote(c, 0.07f, 0.16f, 293.7f, 293.7f, 0.5f, 0.08f, 0.8f);
        Normalise(c, 0.42f);
        break;
    case SOUND_PICK_FIELD: // an open bell
        AddNote(c, 0.0f, 0.25f, 784.0f, 784.0f, 0.5f, 0.1f);
        AddNote(c, 0.0f, 0.25f, 1174.7f, 1174.7f, 0.3f, 0.07f);
        Normalise(c, 0.4f);
        break;
    case SOUND_PICK_CHANCE: // a quick wobble of four notes
        AddNote(c, 0.0f, 0.05f, 523.3f, 523.3f, 0.5f, 0.1f);
        AddNote(c, 0.04f, 0.05f, 784.0f, 784.0f, 0.5f, 0.1f);
        AddNote(c, 0.08f, 0.05f, 659.3f, 659.3f, 0.5f, 0.1f);
        AddNote(c, 0.12f, 0.12f, 987.8f, 987.8f, 0.5f, 0.06f);
        Normalise(c, 0.4f);
        break;
    case SOUND_CLEAN_FIELD: // a rising sweep
        AddNoise(c, 0.0f, 0.35f, 0.6f, 0.3f, 400.0f, 6000.0f);
        AddNote(c, 0.0f, 0.35f, 300.0f, 1200.0f, 0.4f, 0.3f);
        Normalise(c, 0.55f);
        break;
    case SOUND_SWAP: // two voices crossing
        AddNote(c, 0.0f, 0.28f, 400.0f, 800.0f, 0.5f, 0.3f);
        AddNote(c, 0.0f, 0.28f, 800.0f, 400.0f, 0.5f, 0.3f);
        Normalise(c, 0.55f);
        break;
    case SOUND_EXPLOSION: // a deep boom
        AddNoise(c, 0.0f, 0.5f, 1.0f, 0.15f, 1200.0f, 150.0f);
        AddNote(c, 0.0f, 0.45f, 70.0f, 40.0f, 0.9f, 0.15f);
        Normalise(c, 0.8f);
        break;
    case SOUND_COUNT_IN:
        AddNote(c, 0.0f, 0.05f, 880.0f, 880.0f, 0.5f, 0.02f);
        Normalise(c, 0.3f);
        break;
    case SOUND_ROUND_START: // the count-in's octave, held
        AddNote(c, 0.0f, 0.25f, 1760.0f, 1760.0f, 0.5f, 0.12f);
        Normalise(c, 0.35f);
        break;
    case SOUND_PAUSE_CLICK:
        AddNoise(c, 0.0f, 0.012f, 1.0f, 0.004f, 3000.0f, 3000.0f);
        Normalise(c, 0.25f);
        break;
    case SOUND_ROUND_WON: // three notes up
        AddNote(c, 0.0f, 0.1f, 523.3f, 523.3f, 0.5f, 0.1f);
        AddNote(c, 0.09f, 0.1f, 659.3f, 659.3f, 0.5f, 0.1f);
        AddNote(c, 0.18f, 0.25f, 784.0f, 784.0f, 0.5f, 0.12f);
        Normalise(c, 0.4f);
        break;
    case SOUND_MATCH_WON: // up to the octave, the last note held over its fifth
        AddNote(c, 0.0f, 0.11f, 523.3f, 523.3f, 0.5f, 0.12f);
        AddNote(c, 0.1f, 0.11f, 659.3f, 659.3f, 0.5f, 0.12f);
        AddNote(c, 0.2f, 0.11f, 784.0f, 784.0f, 0.5f, 0.12f);
        AddNote(c, 0.3f, 0.35f, 1046.5f, 1046.5f, 0.5f, 0.2f);
        AddNote(c, 0.3f, 0.35f, 784.0f, 784.0f, 0.3f, 0.2f);
        Normalise(c, 0.45f);
        break;
    case SOUND_LOBBY_BLIP:
        AddNote(c, 0.0f, 0.045f, 1318.5f, 1318.5f, 0.5f, 0.02f);
        Normalise(c, 0.25f);
        break;
    case SOUND_MODE_CLICK:
        AddNoise(c, 0.0f, 0.01f, 1.0f, 0.003f, 6000.0f, 6000.0f);
        AddNote(c, 0.0f, 0.02f, 2637.0f, 2637.0f, 0.3f, 0.006f);
        Normalise(c, 0.25f);
        break;
    default: break;
    }
    return c;
}

// True when the sound has started fewer than SOUND_STARTS_PER_SECOND times
// in the last second; then counts this start.
bool MayStart(int sound) {
    int32_t* starts = game.soundStarts[sound];
    const uint32_t now = static_cast<uint32_t>(TickCount());
    // The oldest of the remembered starts decides; differences wrap safely.
    int oldest = 0;
    for (int i = 1; i < SOUND_STARTS_PER_SECOND; i++) {
        if (static_cast<int32_t>(static_cast<uint32_t>(starts[i]) - static_cast<uint32_t>(starts[oldest])) < 0)
            oldest = i;
    }
    const bool used = game.soundStartCount[sound] >= SOUND_STARTS_PER_SECOND;
    if (used && now - static_cast<uint32_t>(starts[oldest]) < 1000u) return false;
    starts[used ? oldest : game.soundStartCount[sound]] = static_cast<int32_t>(now);
    if (!used) game.soundStartCount[sound]++;
    return true;
}

void DrawSpeaker() {
    // Body and cone of a small speaker, then a cross over where its sound would be.
    DrawBox(MARK_X, MARK_Y + 6, 5, 8, MARK_GREY);
    for (int i = 0; i < 6; i++) DrawBox(MARK_X + 5 + i, MARK_Y + 6 - i, 1, 8 + 2 * i, MARK_GREY);
    for (int x = MARK_X + 14; x <= MARK_X + 15; x++) {
        DrawLineRel(x, MARK_Y + 5, 8, 10, MARK_GREY);
        DrawLineRel(x, MARK_Y + 15, 8, -10, MARK_GREY);
    }
}

} // namespace

void CreateGameSounds() {
    for (int s = 0; s < GAME_SOUND_COUNT; s++) {
        const Clip clip = Make(s);
        game.sounds[s] = CreateSound(clip.data(), static_cast<int>(clip.size()));
    }
}

void PlayGameSound(int sound, float pan) {
    if (sound < 0 || sound >= GAME_SOUND_COUNT || game.soundOff != 0) return;
    if (!MayStart(sound)) return;
    PlaySound(game.sounds[sound], pan, 1.0f);
}

float FieldPan(float x) { return std::clamp(x / 350.0f - 1.0f, -1.0f, 1.0f); }

void PlayPickupSound(int kind) {
    switch (kind) {
    case 0:
    case 3:
    case 5:
    case 11: PlayGameSound(SOUND_PICK_OTHERS); break;
    case 8: PlayGameSound(SOUND_PICK_CHANCE); break;
    case 9:
        PlayGameSound(SOUND_PICK_FIELD);
        PlayGameSound(SOUND_CLEAN_FIELD);
        break;
    case 10:
        PlayGameSound(SOUND_PICK_FIELD);
        PlayGameSound(SOUND_SWAP);
        break;
    case 12:
        PlayGameSound(SOUND_PICK_FIELD);
        PlayGameSound(SOUND_EXPLOSION);
        break;
    default: PlayGameSound(SOUND_PICK_SELF); break;
    }
}

void PlayCountIn(int32_t sincePhaseStart) {
    const int32_t due = sincePhaseStart / HALF_SECOND_MS;
    if (due < game.countInNext || game.countInNext >= COUNT_IN_TICKS) return;
    PlayGameSound(SOUND_COUNT_IN);
    game.countInNext = std::min(due, COUNT_IN_TICKS - 1) + 1;
}

void UpdateWallTone(bool wallsClosing, int32_t wallWidth) {
    if (!wallsClosing || game.soundOff != 0) {
        SetTone(0.0f, 0.0f);
        return;
    }
    // From 55 Hz at the edges up an octave as the walls meet in the middle.
    const float closed = std::clamp(static_cast<float>(wallWidth) / 350.0f, 0.0f, 1.0f);
    SetTone(55.0f * (1.0f + closed), WALL_TONE_VOLUME);
}

void ToggleSound() {
    game.soundOff = game.soundOff != 0 ? 0 : 1;
    if (game.soundOff != 0) StopAllSounds();
    game.soundNoticeTick = TickCount();
    game.soundNoticeShown = 1;
}

void DrawSoundMark() {
    const bool notice =
        game.soundNoticeShown != 0 && static_cast<uint32_t>(TickCount()) - static_cast<uint32_t>(game.soundNoticeTick) <
                                          static_cast<uint32_t>(SOUND_NOTICE_MS);
    if (!notice) game.soundNoticeShown = 0;
    if (game.soundOff != 0) DrawSpeaker();
    if (notice) {
        const char* text = game.soundOff != 0 ? "Ton aus" : "Ton an";
        SetDrawFont(FontHandleOf(game.NoticeFont));
        DrawString(MARK_X - 6 - TextPixelWidth(text), MARK_Y + 2, text, MARK_GREY);
    }
}
