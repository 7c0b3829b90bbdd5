/*
 * Sends container storage requests to the memory manager under a label fixed at compile time; with
 * no state held, a block from one instance can be freed through another of the same label and
 * alignment.
 */
#pragma once
// Adapts a memory label to the standard containers.

#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <cstddef>
#include <new>

template <typename T, MemLabelIdentifier Label = kMemSTL, int Alignment = kDefaultMemoryAlignment>
class stl_allocator
{
public:
    using value_type = T;
    using size_type = size_t;
    using difference_type = ptrdiff_t;
    using propagate_on_container_move_assignment = std::true_type;
    using is_always_equal = std::true_type;

    // Needed because the default rebind of std::allocator_traits handles only type parameters, not
    // the label and alignment values.
    template <typename U>
    struct rebind
    {
        using other = stl_allocator<U, Label, Alignment>;
    };

    stl_allocator() noexcept = default;
    template <typename U>
    stl_allocator(const stl_allocator<U, Label, Alignment>&) noexcept
    {
    }

    // With an 8-byte T and 64-bit size_t, a count above 2^61 - 1 throws before the byte product
    // can wrap.
    T* allocate(size_t count)
    {
        // Containers cannot take null; a failure here has already been reported by the manager.
        if (count > static_cast<size_t>(-1) / sizeof(T))
            throw std::bad_array_new_length();
        void* p = MallocWithLabel(count * sizeof(T), Alignment, Label, 0, __FILE__, __LINE__);
        if (!p)
            throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t) noexcept { FreeWithLabel(p, Label); }

    template <typename U>
    bool operator==(const stl_allocator<U, Label, Alignment>&) const noexcept
    {
        return true;
    }
};
