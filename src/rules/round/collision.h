// Collision probes, death and points.
#pragma once

#include <cstdint>

void CollisionPass();
void ProbeCollision(int slot);
void KillCurve(int slot);
// The probe angle after `angle` (degrees off 90 to the left of the heading),
// always at least one degree further.
int32_t NextProbeAngle(int32_t angle, float thickness);
