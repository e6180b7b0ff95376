// Present-time scaling through an SDL renderer: the uploaded frame texture
// into its letterbox, black around it, scaled as scale.h describes (nearest
// by the whole factor into a render target, then linear for the rest).
#pragma once

#include <SDL.h>

#include "platform/letterbox.h"

// The render target of the whole-factor magnification, kept from frame to
// frame while the factor stays.
struct MagnifiedFrame {
    SDL_Texture* texture = nullptr;
    int factor = 0;
};

// Clears the output to black and draws the frame (frameWidth x frameHeight)
// into the box. Does not present.
void DrawLetterboxedFrame(SDL_Renderer* renderer, SDL_Texture* frame, int frameWidth, int frameHeight,
                          const Letterbox& box, MagnifiedFrame& magnified);
void ReleaseMagnifiedFrame(MagnifiedFrame& magnified);
