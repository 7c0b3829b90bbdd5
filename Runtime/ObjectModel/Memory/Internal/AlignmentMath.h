#pragma once
// Power-of-two alignment arithmetic shared by the allocators.

#include <cstddef>
#include <cstdint>

constexpr bool IsPowerOfTwo(size_t value)
{
    return value != 0 && (value & (value - 1)) == 0;
}

// Rounds up or down to a power-of-two alignment.
constexpr uintptr_t AlignUp(uintptr_t value, size_t alignment)
{
    return (value + (alignment - 1)) & ~uintptr_t(alignment - 1);
}
constexpr uintptr_t AlignDown(uintptr_t value, size_t alignment)
{
    return value & ~uintptr_t(alignment - 1);
}
