// Key codes outside the player controls.
#pragma once

constexpr int KEY_ESCAPE = 1;
constexpr int KEY_P = 25;
constexpr int KEY_M = 50; // sound off and on, on every screen
constexpr int KEY_SPACE = 57;
constexpr int KEY_F1 = 59;
constexpr int KEY_F2 = 60;
