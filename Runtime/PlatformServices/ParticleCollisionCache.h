#pragma once
// A cache of particle collision results keyed by a quantised world cell and the dominant axis of
// the direction of travel, so a collision step ray-casts only part of its particles and answers the
// rest from earlier hits in the same cell heading the same way. It stores a 16-byte payload and two
// 32-bit values per key and never interprets them. It never shrinks or evicts; one owner, one
// thread, no locking.

#include "Runtime/PlatformServices/Math/Vector3.h"

#include <cstddef>
#include <cstdint>

// The mapped half of one 32-byte bucket (the 64-bit key comes first).
struct CollisionCacheEntry
{
    unsigned char payload[16] = {};
    int32_t firstValue = 0;
    int32_t secondValue = 0;
};

class ParticleCollisionCache
{
public:
    // MurmurHash64 seed of the cell hash.
    static constexpr uint32_t kSeedLow = 0x186726FEu;
    static constexpr uint32_t kSeedHigh = 0xDEADBEEFu;
    // The key of cell (INT_MAX, INT_MAX, INT_MAX) in direction class 0 marks empty buckets.
    static constexpr uint64_t kEmptyKey = 0x3555CD51212C1F9Cull;

    ParticleCollisionCache();
    ~ParticleCollisionCache();
    ParticleCollisionCache(const ParticleCollisionCache&) = delete;
    ParticleCollisionCache& operator=(const ParticleCollisionCache&) = delete;

    // Stores the payload and values under the cell key, replacing what the key held. False only for
    // the one key that marks empty buckets, which cannot be stored.
    bool Insert(const Vector3f& position, const Vector3f& direction, const void* payload, int32_t firstValue,
                int32_t secondValue, float cellSize);
    // Copies out what the cell key holds; false, outputs untouched, when it holds nothing.
    bool Lookup(const Vector3f& position, const Vector3f& direction, void* payload, int32_t* firstValue,
                int32_t* secondValue, float cellSize) const;

    size_t GetEntryCount() const;
    size_t GetBucketCount() const;

    // The key: MurmurHash64 of the floored cell (y cells are 4 x the cell size high) with the
    // direction class (0..5: +x, -x, +y, -y, +z, -z by the largest component) XORed into the low word.
    static uint64_t ComputeKey(const Vector3f& position, const Vector3f& direction, float cellSize);
    static int DirectionClass(const Vector3f& direction);
    // floor(value) as int32, saturating; NaN gives 0.
    static int32_t FloorToInt32Saturated(float value);

private:
    struct Map;
    Map* m_Map;
};
