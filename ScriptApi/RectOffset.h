#pragma once
// OrvexEngine.RectOffset: four int sides (left, right, top, bottom) kept in a native record that the
// object makes at construction (m_Ptr; the script serializer fills it). The record lives in the
// collected heap and goes with the object. The sides are read and written through the
// immediate-mode GUI's natives. Equality is identity.

#include "Platform/ManagedRuntime/ManagedObject.h"

#include <cstdint>

namespace OrvexEngine
{
struct RectOffset : Managed::ObjectHeader
{
    void* m_Ptr; // the native record; an IntPtr to scripts

    RectOffset();
    RectOffset(const RectOffset&) = delete;
    RectOffset& operator=(const RectOffset&) = delete;

    // A new offset with all four sides 0.
    static RectOffset* New();

    int32_t get_left();
    void set_left(int32_t value);
    int32_t get_right();
    void set_right(int32_t value);
    int32_t get_top();
    void set_top(int32_t value);
    int32_t get_bottom();
    void set_bottom(int32_t value);
    // left + right, and top + bottom.
    int32_t get_horizontal();
    int32_t get_vertical();

    static void RegisterManagedClass();
};
} // namespace OrvexEngine
