// The SDL backend's audio device (sdl_audio.cpp); the clips themselves stay
// the sound service's, allocated until the device has closed.
#pragma once

#include "platform/platform.h"

int SdlOpenAudio(); // 1 once the device plays
void SdlQueueClip(SoundHandle sound, const float* samples, int length, float pan, float volume);
void SdlSetTone(float hz, float volume);
void SdlStopAllClips();
void SdlCloseAudio();
