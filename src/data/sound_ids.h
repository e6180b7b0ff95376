// The game's sounds by name, and how often one may start.
#pragma once

enum GameSound : int {
    SOUND_CRASH,       // a curve dies
    SOUND_PICK_SELF,   // green badge: good for the picker
    SOUND_PICK_OTHERS, // red badge: against the others
    SOUND_PICK_FIELD,  // blue badge: the field
    SOUND_PICK_CHANCE, // purple badge: "Zufall"
    SOUND_CLEAN_FIELD, // "Putzkolonne" at work
    SOUND_SWAP,        // "Positionstausch" at work
    SOUND_EXPLOSION,   // "Explosion" at work
    SOUND_COUNT_IN,    // each half second before the round runs
    SOUND_ROUND_START, // the round begins running
    SOUND_PAUSE_CLICK, // pause and resume
    SOUND_ROUND_WON,   // the round is over
    SOUND_MATCH_WON,   // the results screen
    SOUND_LOBBY_BLIP,  // a slot joins, changes colour or leaves
    SOUND_MODE_CLICK,  // the mode carousel turns
    GAME_SOUND_COUNT
};

// How often one sound may start: at most this many times a second.
constexpr int SOUND_STARTS_PER_SECOND = 4;
