// The SDL2 backend, for the real game: a borderless full-screen window, the
// keyboard and mouse, the audio device and a wall clock.
#pragma once

// Resets the whole platform state and selects the SDL backend.
void UseSdlBackend();
