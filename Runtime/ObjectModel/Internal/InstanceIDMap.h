#pragma once
// The instance-ID map's type: an open-addressing table (triangular probing) keyed by Jenkins'
// 32-bit integer hash, its buckets allocated with label 42 (BaseObject).

#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <sparsehash/dense_hash_map>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>

class Object;

struct InstanceIDHash
{
    size_t operator()(int32_t key) const
    {
        uint32_t a = uint32_t(key);
        a = (a + 0x7ED55D16u) + (a << 12);
        a = (a ^ 0xC761C23Cu) ^ (a >> 19);
        a = (a + 0x165667B1u) + (a << 5);
        a = (a + 0xD3A2646Cu) ^ (a << 9);
        a = (a + 0xFD7046C5u) + (a << 3);
        a = (a ^ 0xB55A4F09u) ^ (a >> 16);
        return size_t(a);
    }
};

// The table's allocator; the engine runs without exceptions, so an exhausted heap ends the process
// (the memory manager has already printed its report).
template <typename T> class InstanceIDMapAllocator
{
public:
    using value_type = T;
    using size_type = size_t;
    using difference_type = ptrdiff_t;
    using pointer = T*;
    using const_pointer = const T*;
    using reference = T&;
    using const_reference = const T&;
    template <typename U> struct rebind
    {
        using other = InstanceIDMapAllocator<U>;
    };

    InstanceIDMapAllocator() noexcept = default;
    template <typename U> InstanceIDMapAllocator(const InstanceIDMapAllocator<U>&) noexcept {}

    T* allocate(size_t count, const void* = nullptr)
    {
        void* p = MallocWithLabel(count * sizeof(T), kDefaultMemoryAlignment, kMemBaseObject, 0, __FILE__, __LINE__);
        if (p == nullptr)
            std::abort();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t) noexcept { FreeWithLabel(p, kMemBaseObject); }
    size_t max_size() const noexcept { return size_t(-1) / sizeof(T); }
    template <typename U, typename... Args> void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <typename U> void destroy(U* p) { p->~U(); }
    bool operator==(const InstanceIDMapAllocator&) const noexcept { return true; }
    bool operator!=(const InstanceIDMapAllocator&) const noexcept { return false; }
};

using InstanceIDMap = google::dense_hash_map<int32_t, Object*, InstanceIDHash, std::equal_to<int32_t>,
                                             InstanceIDMapAllocator<std::pair<const int32_t, Object*>>>;

// A new map as the registry makes it: keys -1/-2 reserved, occupancy 0.2..0.5, 131072 buckets.
// Freed with ORVEX_DELETE(map, kMemBaseObject).
InstanceIDMap* CreateInstanceIDMap();
// The process-wide map, or null before the registry's static initialiser ran.
InstanceIDMap* GetInstanceIDMap();
