// The SDL backend's keyboard map.
#pragma once

#include <SDL.h>

// The SDL scancode at the position of a PC set-1 key code (0x80 added for
// extended keys), or 0 (SDL_SCANCODE_UNKNOWN) where there is no such key.
int SdlScancodeOfKeyCode(int code);
