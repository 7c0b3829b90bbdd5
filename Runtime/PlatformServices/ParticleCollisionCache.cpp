#include "Runtime/PlatformServices/ParticleCollisionCache.h"

#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Memory/dense_hash_allocator.h"
#include "Runtime/PlatformServices/MurmurHash.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <sparsehash/dense_hash_map>
#include <utility>

static_assert(kMemSTL == 57, "the bucket array lives under the STL label");

namespace
{
// The six direction classes of one cell differ only in the low word: hashing the high word gives
// them one home bucket and the probe tells them apart.
struct HighWordHash
{
    size_t operator()(uint64_t key) const { return size_t(key >> 32); }
};

using Bucket = std::pair<const uint64_t, CollisionCacheEntry>;
static_assert(sizeof(Bucket) == 32, "buckets are fixed 32-byte records");
} // namespace

struct ParticleCollisionCache::Map : google::dense_hash_map<uint64_t, CollisionCacheEntry, HighWordHash,
                                                            std::equal_to<uint64_t>, dense_hash_allocator<Bucket, kMemSTL, 16>>
{
};

ParticleCollisionCache::ParticleCollisionCache()
{
    m_Map = ORVEX_NEW(Map, kMemSTL);
    // 32 buckets by default; doubles whenever an insert would make it more than half full.
    m_Map->set_empty_key(kEmptyKey);
}

ParticleCollisionCache::~ParticleCollisionCache()
{
    ORVEX_DELETE(m_Map, kMemSTL);
}

int32_t ParticleCollisionCache::FloorToInt32Saturated(float value)
{
    const float floored = std::floor(value);
    if (std::isnan(floored))
        return 0;
    if (floored >= 2147483648.0f)
        return 2147483647;
    if (floored < -2147483648.0f)
        return int32_t(-2147483647 - 1);
    return int32_t(floored);
}

int ParticleCollisionCache::DirectionClass(const Vector3f& d)
{
    const float ax = std::fabs(d.x);
    const float ay = std::fabs(d.y);
    const float az = std::fabs(d.z);
    // Ties go to x before y and y before z; comparisons with NaN are false.
    if (ax >= ay && ax >= az)
        return d.x > 0.0f ? 0 : 1;
    if (ay >= az)
        return d.y > 0.0f ? 2 : 3;
    return d.z > 0.0f ? 4 : 5;
}

uint64_t ParticleCollisionCache::ComputeKey(const Vector3f& p, const Vector3f& direction, float cellSize)
{
    const float cellHeight = 4.0f * cellSize;
    const int32_t cell[3] = {FloorToInt32Saturated(p.x / cellSize), FloorToInt32Saturated(p.y / cellHeight),
                             FloorToInt32Saturated(p.z / cellSize)};
    const uint64_t h = MurmurHash64(cell, sizeof(cell), kSeedLow, kSeedHigh);
    return h ^ uint64_t(uint32_t(DirectionClass(direction)));
}

bool ParticleCollisionCache::Insert(const Vector3f& position, const Vector3f& direction, const void* payload,
                                    int32_t firstValue, int32_t secondValue, float cellSize)
{
    const uint64_t key = ComputeKey(position, direction, cellSize);
    if (key == kEmptyKey)
        return false;

    CollisionCacheEntry entry;
    std::memcpy(entry.payload, payload, sizeof(entry.payload));
    entry.firstValue = firstValue;
    entry.secondValue = secondValue;

    // insert() makes room first, so the table may double even when the key is present.
    std::pair<Map::iterator, bool> result = m_Map->insert(Bucket(key, entry));
    if (!result.second)
        result.first->second = entry;
    return true;
}

bool ParticleCollisionCache::Lookup(const Vector3f& position, const Vector3f& direction, void* payload,
                                    int32_t* firstValue, int32_t* secondValue, float cellSize) const
{
    const uint64_t key = ComputeKey(position, direction, cellSize);
    if (key == kEmptyKey)
        return false;
    Map::const_iterator it = m_Map->find(key);
    if (it == m_Map->end())
        return false;
    std::memcpy(payload, it->second.payload, sizeof(it->second.payload));
    *firstValue = it->second.firstValue;
    *secondValue = it->second.secondValue;
    return true;
}

size_t ParticleCollisionCache::GetEntryCount() const
{
    return m_Map->size();
}

size_t ParticleCollisionCache::GetBucketCount() const
{
    return m_Map->bucket_count();
}
