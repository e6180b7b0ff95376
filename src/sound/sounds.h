// The game's sounds: synthesised once at start-up, played on the game's
// events, switched off and on with M.
#pragma once

#include <cstdint>

constexpr int32_t SOUND_NOTICE_MS = 1500;

// Synthesises every sound (no file, no chance draw: the same samples every run).
void CreateGameSounds();
// Plays a sound unless sound is off or it has started too often this second.
void PlayGameSound(int sound, float pan = 0.0f);
// The pan of a point at field x: -1 at the left edge, 1 at the right.
float FieldPan(float x);
// The sound of the badge of an item kind, then the field items' own effect.
void PlayPickupSound(int kind);
// Count-in ticks for a phase that began at phaseStart and lasts 2000 ms.
void PlayCountIn(int32_t sincePhaseStart);
// The walls' tone follows their width while a walled round runs; silent otherwise.
void UpdateWallTone(bool wallsClosing, int32_t wallWidth);
// M: sound off or on, with a short notice.
void ToggleSound();
// The crossed-speaker mark while sound is off and the notice after M; drawn
// where no screen draws anything.
void DrawSoundMark();
