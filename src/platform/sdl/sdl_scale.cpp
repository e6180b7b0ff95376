/*
 * Clears the output, then copies the frame texture into its box along one of three routes. An
 * exact whole multiple takes one nearest copy; a factor of 1, or no usable render target, takes
 * one linear copy; the rest go through a cached magnified target. The caller keeps that target
 * between frames and must release it before destroying the renderer, which destroys its textures
 * too.
 */
#include "platform/sdl/sdl_scale.h"

namespace {

// Reuse goes by the factor alone, so a new frame size or renderer needs a release first.
bool EnsureMagnified(SDL_Renderer* renderer, int width, int height, int factor, MagnifiedFrame& magnified) {
    if (magnified.texture != nullptr && magnified.factor == factor) return true;
    ReleaseMagnifiedFrame(magnified);
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || (info.flags & SDL_RENDERER_TARGETTEXTURE) == 0) return false;
    magnified.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width * factor,
                                          height * factor);
    if (magnified.texture == nullptr) return false;
    SDL_SetTextureBlendMode(magnified.texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(magnified.texture, SDL_ScaleModeLinear);
    magnified.factor = factor;
    return true;
}

} // namespace

void DrawLetterboxedFrame(SDL_Renderer* renderer, SDL_Texture* frame, int frameWidth, int frameHeight,
                          const Letterbox& box, MagnifiedFrame& magnified) {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    if (box.width <= 0 || box.height <= 0) return;
    const SDL_Rect target{box.x, box.y, box.width, box.height};
    const int factor = box.wholeFactor < 1 ? 1 : box.wholeFactor;
    // A box of exactly a whole factor needs no smooth pass.
    if (box.width == frameWidth * factor && box.height == frameHeight * factor) {
        SDL_SetTextureScaleMode(frame, SDL_ScaleModeNearest);
        SDL_RenderCopy(renderer, frame, nullptr, &target);
        return;
    }
    // The scale mode belongs to the texture read: a 640 x 480 frame at factor 2 fills a 1280 x 960
    // target by nearest, then a 1500 x 1125 box stretches that linearly.
    SDL_SetTextureScaleMode(frame, factor == 1 ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    if (factor == 1 || !EnsureMagnified(renderer, frameWidth, frameHeight, factor, magnified) ||
        SDL_SetRenderTarget(renderer, magnified.texture) != 0) {
        // Without render targets: linear all the way, still even.
        SDL_SetTextureScaleMode(frame, SDL_ScaleModeLinear);
        SDL_RenderCopy(renderer, frame, nullptr, &target);
        return;
    }
    SDL_RenderCopy(renderer, frame, nullptr, nullptr);
    // The target must be unbound before it can be read as a source.
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_RenderCopy(renderer, magnified.texture, nullptr, &target);
}

void ReleaseMagnifiedFrame(MagnifiedFrame& magnified) {
    if (magnified.texture != nullptr) SDL_DestroyTexture(magnified.texture);
    magnified = MagnifiedFrame{};
}
