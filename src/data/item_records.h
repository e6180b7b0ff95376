// The item kinds and the items lying on the field.
#pragma once

#include <cstdint>

#include "platform/platform.h"

constexpr int ITEM_KIND_COUNT = 14;
constexpr int ITEM_TABLE_SIZE = 21;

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
