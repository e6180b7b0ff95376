// Slots addressed by handles that carry a generation, so a released handle
// stays dead even after its slot has been reused.
#pragma once

#include <cstdint>
#include <vector>

// A handle holds index + 1 in its low 16 bits and 15 bits of the slot's generation above them. Get
// and Remove accept it only while the slot is live and both generations agree.
template <typename T>
struct HandleRegistry {
    struct Slot {
        T value{};
        uint16_t generation = 0;
        bool live = false;
    };
    std::vector<Slot> slots;
    std::vector<int> freeSlots;
    int liveCount = 0;

    // The highest index, 65534, still fits the low 16 bits as index + 1.
    static constexpr int MAX_SLOTS = 0xFFFF;

    // 0 when the registry is full.
    int32_t Add(T&& value) {
        int index;
        if (!freeSlots.empty()) {
            index = freeSlots.back();
            freeSlots.pop_back();
        } else {
            if (static_cast<int>(slots.size()) >= MAX_SLOTS) return 0;
            index = static_cast<int>(slots.size());
            slots.emplace_back();
        }
        Slot& slot = slots[index];
        slot.value = static_cast<T&&>(value);
        slot.live = true;
        liveCount++;
        // Slot 2 at generation 1 gives 0x10003. The mask keeps the sign bit clear and index + 1 is
        // at least 1, so a handle is always positive.
        return (static_cast<int32_t>(slot.generation & 0x7FFF) << 16) | (index + 1);
    }

    // The pointer lasts only until an Add grows the vector, which moves the slots.
    T* Get(int32_t handle) {
        if (handle <= 0) return nullptr;
        int index = (handle & 0xFFFF) - 1;
        if (index < 0 || index >= static_cast<int>(slots.size())) return nullptr;
        Slot& slot = slots[index];
        if (!slot.live || (slot.generation & 0x7FFF) != (handle >> 16)) return nullptr;
        return &slot.value;
    }

    bool Remove(int32_t handle) {
        // Rejecting dead handles here keeps a second Remove from putting the same index on the
        // free list twice.
        if (Get(handle) == nullptr) return false;
        int index = (handle & 0xFFFF) - 1;
        Slot& slot = slots[index];
        slot.value = T{};
        slot.live = false;
        slot.generation++;
        freeSlots.push_back(index);
        liveCount--;
        return true;
    }

    void Clear() {
        // Generations survive so that handles from before stay dead.
        freeSlots.clear();
        // Going downwards leaves index 0 at the back of the free list, so later Adds fill the
        // slots from the front again.
        for (int i = static_cast<int>(slots.size()) - 1; i >= 0; i--) {
            Slot& slot = slots[i];
            if (slot.live) {
                slot.value = T{};
                slot.live = false;
                slot.generation++;
            }
            freeSlots.push_back(i);
        }
        liveCount = 0;
    }
};
