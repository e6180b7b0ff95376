// Which vector instructions the renderer may use. SSE2 paths are taken only
// where the compiler targets SSE2 (every x86-64) and the build has not turned
// them off (SCHLINGORA_SIMD=OFF, which tests the plain paths on x86); every
// such path has a plain fallback giving the same pixels.
#pragma once

#if defined(__SSE2__) && !defined(SCHLINGORA_NO_SIMD)
#define SCHLINGORA_SSE2 1
#include <emmintrin.h>
#endif
