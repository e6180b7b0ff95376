// The item catalogue, items on the field, pickup, and the effects.
#pragma once

#include <cstdint>

constexpr float ITEM_PICK_RADIUS = 24.0f;

// Fills kinds 0..13 with name, picture and effect.
void BuildItemTable();

void ScheduleNextItem();
void SpawnItem();
void CollectItems(int slot);

// The field-altering effects.
void CleanField(int picker);    // "Putzkolonne"
void SwapPositions(int picker); // "Positionstausch"
void Explode(int picker);       // "Explosion"

// The kind that a weighted draw r (0..weightTotal) gives in the mode in force;
// kind 0 when no weight covers r.
int32_t ItemKindForDraw(int32_t r);
// Hands every living curve the state of the living curve `shift` places further
// on in slot order (counted round); shift in 1..n-1 for n living curves.
void RotateLivingCurves(int32_t shift);
