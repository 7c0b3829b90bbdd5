#include "Runtime/PlatformServices/WeldVertices.h"

#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/Internal/VertexWelder.h"

#include <cassert>
#include <cstring>

namespace
{
uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Bit 31 of the sum is cleared, so a sign bit alone (0.0 against -0.0) never changes the bucket.
uint32_t PositionHash(const Vector3f& v)
{
    uint32_t h = FloatBits(v.x) + 11u * FloatBits(v.y) - 17u * FloatBits(v.z);
    h &= 0x7fffffffu;
    return h ^ (h >> 12) ^ (h >> 22);
}

size_t BucketCountFor(size_t n)
{
    size_t h = 1;
    while (h < n)
        h <<= 1;
    return h;
}

void FillIdentity(dynamic_array<uint16_t>& remap, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        remap[i] = uint16_t(i);
}
} // namespace

bool WeldVerticesWith(dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices,
                      dynamic_array<uint16_t>& remap, WeldTableAllocate allocate, WeldTableFree release)
{
    const size_t n = vertices.size();
    // Indices and remap entries are 16 bits; meshes stay below that many vertices.
    assert(n <= 65536);
    const size_t buckets = BucketCountFor(n);
    if (!remap.resize_uninitialized(n))
        return false;

    int32_t* table = static_cast<int32_t*>(allocate((buckets + n) * sizeof(int32_t)));
    if (table == nullptr)
    {
        // The allocator has reported; weld nothing and leave the caller a valid remap.
        FillIdentity(remap, n);
        return false;
    }
    int32_t* heads = table;
    int32_t* next = table + buckets;
    for (size_t b = 0; b < buckets; ++b)
        heads[b] = -1;

    const size_t mask = buckets - 1;
    size_t kept = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const Vector3f v = vertices[i];
        const size_t bucket = PositionHash(v) & mask;
        int32_t k = heads[bucket];
        for (; k != -1; k = next[k])
        {
            const Vector3f& w = vertices[size_t(k)];
            // Float comparisons: -0.0 equals 0.0, NaN equals nothing.
            if (w.x == v.x && w.y == v.y && w.z == v.z)
                break;
        }
        if (k != -1)
        {
            remap[i] = uint16_t(k);
            continue;
        }
        remap[i] = uint16_t(kept);
        vertices[kept] = v;
        next[kept] = heads[bucket];
        heads[bucket] = int32_t(kept);
        ++kept;
    }
    release(table);

    if (kept == n)
        return false;
    vertices.resize_uninitialized(kept);
    for (uint16_t& index : indices)
    {
        assert(index < n);
        index = remap[index];
    }
    return true;
}

bool WeldVertices(dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices, dynamic_array<uint16_t>& remap)
{
    return WeldVerticesWith(vertices, indices, remap, GlobalOperatorNewArray, GlobalOperatorDeleteArray);
}
