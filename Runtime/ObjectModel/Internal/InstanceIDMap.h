#pragma once
// The instance-ID map's type: an open-addressing table (triangular probing) keyed by Jenkins'
// 32-bit integer hash, its buckets allocated with label 42 (BaseObject).

#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Memory/dense_hash_allocator.h"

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

using InstanceIDMap = google::dense_hash_map<int32_t, Object*, InstanceIDHash, std::equal_to<int32_t>,
                                             dense_hash_allocator<std::pair<const int32_t, Object*>, kMemBaseObject>>;

// A new map as the registry makes it: keys -1/-2 reserved, occupancy 0.2..0.5, 131072 buckets.
// Freed with ORVEX_DELETE(map, kMemBaseObject).
InstanceIDMap* CreateInstanceIDMap();
// The process-wide map, or null before the registry's static initialiser ran.
InstanceIDMap* GetInstanceIDMap();
