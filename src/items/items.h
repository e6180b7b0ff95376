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
