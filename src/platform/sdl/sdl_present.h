// How the SDL backend gets finished frames onto the window: chosen once when
// the screen opens, by what the machine offers.
//
// - Texture: a GPU renderer with vsync; the back buffer is uploaded straight
//   into one streaming texture, and the display's refresh paces the loop.
// - Surface: the window's own framebuffer (XShm on X11), where only the rows
//   the drawing code wrote are copied, and the game paces itself. Chosen
//   where the only OpenGL is a software rasteriser (its threads would cost
//   more than the game) or there is none.
//
// SCHLINGORA_PRESENT=texture or =surface forces either path.
#pragma once

#include <SDL.h>

enum class PresentPath { Texture, Surface };

// Sets up presenting the width x height back buffer on the window. False
// (and SDL's error reported) when neither path works.
bool OpenPresenter(SDL_Window* window, int width, int height);
void ClosePresenter();
PresentPath CurrentPresentPath();
// The window was resized, exposed or restored: the next frame is placed and
// shown whole.
void PresenterWindowChanged();
// Uploads the back buffer and shows it at the next refresh; the one pacer of
// the main loop.
void PresentFrame();
