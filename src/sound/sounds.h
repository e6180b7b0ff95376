// The game's sounds: synthesised once at start-up, played on the game's
// events, switched off and on with M.
#pragma once

#include <cstdint>

enum GameSound : int {
    SOUND_CRASH,        // a curve dies
    SOUND_PICK_SELF,    // green badge: good for the picker
    SOUND_PICK_OTHERS,  // red badge: against the others
    SOUND_PICK_FIELD,   // blue badge: the field
    SOUND_PICK_CHANCE,  // purple badge: "Zufall"
    SOUND_CLEAN_FIELD,  // "Putzkolonne" at work
    SOUND_SWAP,         // "Positionstausch" at work
    SOUND_EXPLOSION,    // "Explosion" at work
    SOUND_COUNT_IN,     // each half second before the round runs
    SOUND_ROUND_START,  // the round begins running
    SOUND_PAUSE_CLICK,  // pause and resume
    SOUND_ROUND_WON,    // the round is over
    SOUND_MATCH_WON,    // the results screen
    SOUND_LOBBY_BLIP,   // a slot joins, changes colour or leaves
    SOUND_MODE_CLICK,   // the mode carousel turns
    GAME_SOUND_COUNT
};

// How often one sound may start: at most this many times a second.
constexpr int SOUND_STARTS_PER_SECOND = 4;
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
