/*
 * Checks a hash cache that stores a collision plane and two integers for each pair of grid cell
 * and direction class. Keys are first compared with ones rebuilt here from known cell numbers,
 * which pins down the rounding and the class choice by themselves. The later tests insert and look
 * up through the cache: replacement, the one key that stands for an empty bucket, and growth. Two
 * queries share an entry when their positions fall in the same cell and their directions in the
 * same class.
 */
#include "Runtime/PlatformServices/ParticleCollisionCache.h"

#include "Runtime/ObjectModel/Memory/tests/MainThreadAllocatorsEnvironment.h"
#include "Runtime/PlatformServices/MurmurHash.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
struct Plane
{
    float x, y, z, d;
};

// Builds the expected key from cell numbers already worked out by hand, so a rounding error in
// ComputeKey cannot hide. The class is xored into the hash of the three coordinates, so the six
// classes of a cell give six different keys.
uint64_t CellKey(int32_t x, int32_t y, int32_t z, int directionClass)
{
    const int32_t cell[3] = {x, y, z};
    return MurmurHash64(cell, sizeof(cell), ParticleCollisionCache::kSeedLow,
                        ParticleCollisionCache::kSeedHigh) ^
           uint64_t(directionClass);
}

const Vector3f kDown(0, -1, 0);
} // namespace

TEST(ParticleCollisionCacheTest, KeyOfAKnownCell)
{
    // With cell size 0.5 a cell is 0.5 wide and 2 high: x is 1 / 0.5 = 2, y is 2 / 2 = 1 and z is
    // 3 / 0.5 = 6. Straight down is class 3.
    EXPECT_EQ(ParticleCollisionCache::ComputeKey(Vector3f(1, 2, 3), kDown, 0.5f), 0xF08EFB9069AE69CEull);
    EXPECT_EQ(CellKey(2, 1, 6, 3), 0xF08EFB9069AE69CEull);
    EXPECT_EQ(CellKey(2147483647, 2147483647, 2147483647, 0), ParticleCollisionCache::kEmptyKey);
}

TEST(ParticleCollisionCacheTest, QuantisationTable)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        Vector3f position;
        float cellSize;
        int32_t x, y, z;
    };
    // Cells are 2 high at cell size 0.5, so y = 1.9 is in cell 0, 2.0 in cell 1 and -0.1 in cell
    // -1. The last row is the largest float below 2^31, which must convert exactly and not
    // saturate.
    const Case cases[] = {
        {{1, 2, 3}, 0.5f, 2, 1, 6},
        {{-0.25f, 0, 0}, 0.5f, -1, 0, 0}, // floors, not truncation
        {{0, 1.9f, 0}, 0.5f, 0, 0, 0},    // a cell is 4 x the cell size high
        {{0, 2.0f, 0}, 0.5f, 0, 1, 0},
        {{0, -0.1f, 0}, 0.5f, 0, -1, 0},
        {{0.6f, 0, 0}, 0.5f, 1, 0, 0},
        {{1e30f, 0, 0}, 1.0f, 2147483647, 0, 0}, // saturates
        {{-1e30f, 0, 0}, 1.0f, int32_t(-2147483647 - 1), 0, 0},
        {{inf, -inf, 0}, 1.0f, 2147483647, int32_t(-2147483647 - 1), 0},
        {{nan, 0, 5}, 1.0f, 0, 0, 5}, // NaN gives 0
        {{0, 0, 2147483520.0f}, 1.0f, 0, 0, 2147483520},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParticleCollisionCache::ComputeKey(c.position, Vector3f(1, 0, 0), c.cellSize),
                  CellKey(c.x, c.y, c.z, 0))
            << c.position.x << " " << c.position.y << " " << c.position.z;
}

TEST(ParticleCollisionCacheTest, DirectionClassTable)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        Vector3f direction;
        int directionClass;
    };
    // The axis of largest magnitude gives 0, 2 or 4, plus 1 unless that component is positive, so
    // (0, -1, 1) is 3. Ties go to x, then y. A zero vector lands on x and is not positive, giving
    // 1; all NaN falls through to z and gives 5.
    const Case cases[] = {
        {{1, 0, 0}, 0},  {{-1, 0, 0}, 1},          {{0, 1, 0}, 2},    {{0, -1, 0}, 3},
        {{0, 0, 1}, 4},  {{0, 0, -1}, 5},          {{0, 0, 0}, 1},    {{1, 1, 0}, 0},
        {{1, 0, 1}, 0},  {{0, 1, 1}, 2},           {{1, 0.5f, 0}, 0}, {{2, -1.9f, 0.1f}, 0},
        {{0, -1, 1}, 3}, {{0.1f, 0.2f, -0.3f}, 5}, {{nan, 1, 0}, 2},  {{nan, nan, nan}, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParticleCollisionCache::DirectionClass(c.direction), c.directionClass)
            << c.direction.x << " " << c.direction.y << " " << c.direction.z;
}

TEST(ParticleCollisionCacheTest, FreshCacheFindsNothingAndLeavesOutputs)
{
    ParticleCollisionCache cache;
    EXPECT_EQ(cache.GetBucketCount(), 32u);
    Plane plane = {7, 7, 7, 7};
    int32_t first = 11, second = 12;
    EXPECT_FALSE(cache.Lookup(Vector3f(1, 2, 3), kDown, &plane, &first, &second, 0.5f));
    EXPECT_EQ(plane.x, 7);
    EXPECT_EQ(plane.d, 7);
    EXPECT_EQ(first, 11);
    EXPECT_EQ(second, 12);
}

TEST(ParticleCollisionCacheTest, SecondInsertReplacesAndClassesShareOrSplit)
{
    ParticleCollisionCache cache;
    const Plane a = {0, 1, 0, -2};
    const Plane b = {1, 0, 0, 3};
    // Both positions lie in cell (0, 0, 0), and x is the largest component of both directions and
    // positive, so the second insert replaces the first.
    EXPECT_TRUE(cache.Insert(Vector3f(0, 0, 0), Vector3f(1, 0.5f, 0), &a, 1, 2, 0.5f));
    EXPECT_TRUE(cache.Insert(Vector3f(0.1f, 1.9f, 0.2f), Vector3f(2, -1.9f, 0.1f), &b, 3, 4, 0.5f));
    EXPECT_EQ(cache.GetEntryCount(), 1u);

    Plane out;
    int32_t first = 0, second = 0;
    ASSERT_TRUE(cache.Lookup(Vector3f(0, 0, 0), Vector3f(1, 0, 0), &out, &first, &second, 0.5f));
    EXPECT_EQ(std::memcmp(&out, &b, sizeof(out)), 0);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(second, 4);

    // The opposite heading along the axis is another entry; so is the next cell.
    EXPECT_FALSE(cache.Lookup(Vector3f(0, 0, 0), Vector3f(-1, 0, 0), &out, &first, &second, 0.5f));
    EXPECT_FALSE(cache.Lookup(Vector3f(0.6f, 0, 0), Vector3f(1, 0, 0), &out, &first, &second, 0.5f));
    // The cell size is not recorded: other sizes that give the same cell find the entry.
    EXPECT_TRUE(cache.Lookup(Vector3f(0, 0, 0), Vector3f(1, 0, 0), &out, &first, &second, 4.0f));
}

TEST(ParticleCollisionCacheTest, TheEmptyMarkerCellIsNeverStored)
{
    ParticleCollisionCache cache;
    const Plane a = {1, 2, 3, 4};
    // All three coordinates saturate, and in class 0 that cell's key equals kEmptyKey. Storing it
    // would make a used bucket look empty, so Insert has to refuse it.
    const Vector3f far(1e30f, 1e30f, 1e30f);
    EXPECT_FALSE(cache.Insert(far, Vector3f(1, 0, 0), &a, 1, 2, 1.0f));
    Plane out;
    int32_t first = 0, second = 0;
    EXPECT_FALSE(cache.Lookup(far, Vector3f(1, 0, 0), &out, &first, &second, 1.0f));
    // The same cell in another class is an ordinary key.
    EXPECT_TRUE(cache.Insert(far, Vector3f(-1, 0, 0), &a, 1, 2, 1.0f));
    EXPECT_TRUE(cache.Lookup(far, Vector3f(-1, 0, 0), &out, &first, &second, 1.0f));
    EXPECT_EQ(cache.GetEntryCount(), 1u);
}

TEST(ParticleCollisionCacheTest, GrowsKeepingEveryLatestPayload)
{
    ParticleCollisionCache cache;
    // The cells form a 60 by 50 grid; odd i heads along +z and even i along -z. The second pass
    // overwrites each entry with pass = 1, so a payload lost or left stale by a growth step shows
    // up below.
    const int kCells = 3000;
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < kCells; ++i)
        {
            const Plane plane = {float(i), float(pass), 0, 0};
            ASSERT_TRUE(cache.Insert(Vector3f(float(i % 60), 0, float(i / 60)),
                                     Vector3f(0, 0, (i & 1) ? 1.f : -1.f), &plane, i, pass, 1.0f));
        }
    EXPECT_EQ(cache.GetEntryCount(), size_t(kCells));
    const size_t buckets = cache.GetBucketCount();
    EXPECT_EQ(buckets & (buckets - 1), 0u);
    // At most half the buckets are in use, so 3000 entries need at least 6000 buckets, which as a
    // power of two means 8192.
    EXPECT_LE(cache.GetEntryCount() * 2, buckets);
    for (int i = 0; i < kCells; ++i)
    {
        Plane out;
        int32_t first = -1, second = -1;
        // Half a cell further on and with another direction of the same class, the lookup must
        // still find the entry.
        ASSERT_TRUE(cache.Lookup(Vector3f(float(i % 60) + 0.5f, 0, float(i / 60) + 0.5f),
                                 Vector3f(0, 0.1f, (i & 1) ? 2.f : -2.f), &out, &first, &second, 1.0f));
        EXPECT_EQ(out.x, float(i));
        EXPECT_EQ(out.y, 1.0f);
        EXPECT_EQ(first, i);
        EXPECT_EQ(second, 1);
    }
}

TEST(ParticleCollisionCacheTest, DoublesWhenMoreThanHalfFull)
{
    ParticleCollisionCache cache;
    const Plane plane = {};
    for (int i = 0; i < 16; ++i)
        cache.Insert(Vector3f(float(i), 0, 0), Vector3f(1, 0, 0), &plane, 0, 0, 1.0f);
    EXPECT_EQ(cache.GetBucketCount(), 32u);
    // Sixteen entries in 32 buckets are exactly half and still fit; the seventeenth doubles the
    // table.
    cache.Insert(Vector3f(16, 0, 0), Vector3f(1, 0, 0), &plane, 0, 0, 1.0f);
    EXPECT_EQ(cache.GetBucketCount(), 64u);
}
