// The phases of a round and the order of a running frame.
#pragma once

#include <cstdint>

constexpr int32_t PRESTART_MS = 2000;
constexpr int32_t RESUME_MS = 2000;
constexpr int32_t ROUND_OVER_MS = 500;
// Candidates per slot before PlaceCurves settles for the best one seen.
constexpr int32_t PLACEMENT_TRIES = 2000;

// One pass of the match screen.
void MatchStep();
void PlaceCurves();
