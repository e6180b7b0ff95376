// The item catalogue, items on the field, pickup, and the effects.
#pragma once

#include <cstdint>

#include "platform/platform.h"

constexpr int ITEM_KIND_COUNT = 14;
constexpr int ITEM_TABLE_SIZE = 21;
constexpr float ITEM_PICK_RADIUS = 24.0f;

struct ItemKind {
    void (*effect)(int picker);
    const char* name;
    const char* imageFile;
    SpriteHandle sprite;
    QuadHandle quad;
};

struct FieldItem {
    int32_t x;
    int32_t y;
    int32_t kind;
};

// Fills kinds 0..13 with name, picture and effect.
void BuildItemTable();

void ScheduleNextItem();
void SpawnItem();
void CollectItems(int slot);

// The field-altering effects.
void CleanField(int picker);     // "Putzkolonne"
void SwapPositions(int picker);  // "Positionstausch"
void Explode(int picker);        // "Explosion"

// The kind that a weighted draw r (0..weightTotal) gives in the mode in force;
// kind 0 when no weight covers r.
int32_t ItemKindForDraw(int32_t r);
// Hands every living curve the state of the living curve `shift` places further
// on in slot order (counted round); shift in 1..n-1 for n living curves.
void RotateLivingCurves(int32_t shift);
