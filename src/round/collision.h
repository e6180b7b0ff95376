// Collision probes, death and points.
#pragma once

void CollisionPass();
void ProbeCollision(int slot);
void KillCurve(int slot);
