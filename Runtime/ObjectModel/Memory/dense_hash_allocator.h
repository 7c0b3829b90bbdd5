#pragma once
// Adapts a memory label to sparsehash's tables, which still want the allocator typedefs the
// standard dropped. An exhausted heap ends the process: the tables cannot take null and the engine
// does not unwind (the memory manager has printed its report already).

#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <cstddef>
#include <cstdlib>
#include <new>
#include <utility>

template <typename T, MemLabelIdentifier Label, int Alignment = kDefaultMemoryAlignment>
class dense_hash_allocator
{
public:
    using value_type = T;
    using size_type = size_t;
    using difference_type = ptrdiff_t;
    using pointer = T*;
    using const_pointer = const T*;
    using reference = T&;
    using const_reference = const T&;
    template <typename U>
    struct rebind
    {
        using other = dense_hash_allocator<U, Label, Alignment>;
    };

    dense_hash_allocator() noexcept = default;
    template <typename U>
    dense_hash_allocator(const dense_hash_allocator<U, Label, Alignment>&) noexcept
    {
    }

    T* allocate(size_t count, const void* = nullptr)
    {
        void* p = count <= max_size() ? MallocWithLabel(count * sizeof(T), Alignment, Label, 0, __FILE__, __LINE__)
                                      : nullptr;
        if (!p)
            std::abort();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t) noexcept { FreeWithLabel(p, Label); }
    size_t max_size() const noexcept { return size_t(-1) / sizeof(T); }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <typename U>
    void destroy(U* p)
    {
        p->~U();
    }
    template <typename U>
    bool operator==(const dense_hash_allocator<U, Label, Alignment>&) const noexcept
    {
        return true;
    }
    template <typename U>
    bool operator!=(const dense_hash_allocator<U, Label, Alignment>&) const noexcept
    {
        return false;
    }
};
