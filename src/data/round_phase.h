// The phases of a round.
#pragma once

#include <cstdint>

enum RoundPhaseValue : uint8_t {
    Setup = 0,
    Prestart = 1,
    Running = 2,
    RoundOver = 3,
    Paused = 4,
    Resuming = 5,
};
