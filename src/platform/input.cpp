// Keyboard and mouse queries over the state the last poll read. Key codes are
// PC set-1 scan codes (0x80 added for extended keys): positions on the keyboard.
#include "platform/platform_internal.h"

namespace {

struct InputState {
    bool held[KEY_CODE_COUNT] = {}; // as the game sees them
    // Per key: an earlier KeyReleased call saw it held.
    bool seenHeld[KEY_CODE_COUNT] = {};
    // Down across a focus change: reads as up, and its release is not
    // reported, until a poll finds it up. The Alt of Alt+Tab, or a turn key
    // held while the window went away, must not act on its own afterwards.
    bool ignored[KEY_CODE_COUNT] = {};
    bool mouse[4] = {}; // index 1 left, 2 right, 3 middle
    bool mouseIgnored[4] = {};
    // The focus came back: what is down at the next poll was pressed elsewhere.
    bool ignoreKeysDown = false;
    bool ignoreButtonsDown = false;
    bool focusLostSincePoll = false;
    bool focusLostAtPoll = false;
};
InputState input;

} // namespace

void SetPolledKeys(const bool held[KEY_CODE_COUNT]) {
    input.focusLostAtPoll = input.focusLostSincePoll;
    input.focusLostSincePoll = false;
    for (int code = 0; code < KEY_CODE_COUNT; code++) {
        if (held[code] && input.ignoreKeysDown) input.ignored[code] = true;
        if (!held[code]) input.ignored[code] = false;
        input.held[code] = held[code] && !input.ignored[code];
    }
    input.ignoreKeysDown = false;
}

void SetPolledMouse(bool left, bool right, bool middle) {
    const bool down[4] = {false, left, right, middle};
    for (int button = 1; button <= 3; button++) {
        if (down[button] && input.ignoreButtonsDown) input.mouseIgnored[button] = true;
        if (!down[button]) input.mouseIgnored[button] = false;
        input.mouse[button] = down[button] && !input.mouseIgnored[button];
    }
    input.ignoreButtonsDown = false;
}

void NoteFocusLost() {
    for (int code = 0; code < KEY_CODE_COUNT; code++) {
        if (input.held[code]) input.ignored[code] = true;
        input.seenHeld[code] = false; // nothing held before counts as released after
    }
    for (int button = 1; button <= 3; button++) {
        if (input.mouse[button]) input.mouseIgnored[button] = true;
    }
    input.focusLostSincePoll = true;
}

void NoteFocusGained() {
    input.ignoreKeysDown = true;
    input.ignoreButtonsDown = true;
}

bool WindowFocusLost() { return input.focusLostAtPoll; }

void ResetInput() { input = InputState{}; }

bool KeyHeld(int code) { return code >= 0 && code < KEY_CODE_COUNT && input.held[code]; }

bool KeyReleased(int code) {
    if (code < 0 || code >= KEY_CODE_COUNT) return false;
    if (input.held[code]) {
        input.seenHeld[code] = true;
        return false;
    }
    const bool released = input.seenHeld[code];
    input.seenHeld[code] = false;
    return released;
}

bool MouseButtonHeld(int button) { return button >= 1 && button <= 3 && input.mouse[button]; }

void PollKeyboard() { ActiveBackend().pollKeyboard(); }

void PollMouse() { ActiveBackend().pollMouse(); }
