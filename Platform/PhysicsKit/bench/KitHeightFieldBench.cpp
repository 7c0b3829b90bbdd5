// A kit height-field raycast (PxGeometryQuery::raycast on a 129 x 129 field) against Bullet's ray
// test on the same btHeightfieldTerrainShape, same rays; one program, so the ratio comes from one run.

#include "Platform/PhysicsKit/PxHeightField.h"
#include "Platform/PhysicsKit/PxQuery.h"
#include "Platform/PhysicsKit/tests/KitTestSupport.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <vector>

namespace
{
// 129 samples a side make 128 cells, so the field spans 0 to 128 in x and z at scale 1.
constexpr uint32_t kSide = 129;
constexpr int kRays = 256;
constexpr float kScale = 1.0f;
constexpr float kHeight = 20.0f;

// Stored heights stay between 1000 and 31000, so they fit int16_t and are never negative. Row 0
// gives sin 0 = 0 and so 16000.
int16_t BenchSample(uint32_t row, uint32_t column)
{
    return int16_t(16000.0f + 15000.0f * std::sin(float(row) * 0.11f) * std::cos(float(column) * 0.07f));
}

// The fixed seed gives both benchmarks the same rays. Each starts at y = 40, above the highest
// possible surface point of about 18.9 (31000 x 20 / 32766).
std::vector<PxVec3> BenchRayStarts()
{
    std::vector<PxVec3> starts;
    uint32_t state = 12345;
    for (int i = 0; i < kRays; ++i)
    {
        // Unsigned arithmetic wraps at 32 bits. Dropping the low 8 bits leaves 24, which a float
        // holds exactly, so the quotient is in [0, 1) and x stays below 128.
        state = state * 1664525u + 1013904223u;
        const float x = float(state >> 8) / float(1 << 24) * float(kSide - 1) * kScale;
        state = state * 1664525u + 1013904223u;
        const float z = float(state >> 8) / float(1 << 24) * float(kSide - 1) * kScale;
        starts.emplace_back(x, 2.0f * kHeight, z);
    }
    return starts;
}

void BM_KitHeightFieldRaycast(benchmark::State& state)
{
    KitTestContext kit;
    std::vector<uint32_t> samples(size_t(kSide) * kSide);
    // The height fills the low 16 bits of a sample; the uint16_t cast keeps sign extension out of
    // the upper bits.
    for (uint32_t r = 0; r < kSide; ++r)
        for (uint32_t c = 0; c < kSide; ++c)
            samples[size_t(r) * kSide + c] = uint16_t(BenchSample(r, c)) | (1u << 23);
    PxHeightFieldDesc desc;
    desc.nbRows = desc.nbColumns = kSide;
    desc.samples = samples.data();
    PxHeightField* field = kit.physics->createHeightField(desc);
    PxHeightFieldGeometry geometry;
    geometry.heightField = field;
    geometry.heightScale = kHeight / 32766.0f;
    geometry.rowScale = geometry.columnScale = kScale;
    const PxGeometryHolder holder = PxGeometryHolder::HeightField(geometry);
    const std::vector<PxVec3> starts = BenchRayStarts();
    int hits = 0;
    // One iteration casts all 256 rays; building the field stays outside the timing.
    for (auto _ : state)
        for (const PxVec3& start : starts)
        {
            PxRaycastHit hit;
            hits += int(PxGeometryQuery::raycast(start, PxVec3(0, -1, 0), holder, PxTransform(), 100.0f,
                                                 PxHitFlag::ePOSITION | PxHitFlag::eNORMAL | PxHitFlag::eDISTANCE, 1, &hit));
        }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(int64_t(state.iterations()) * kRays);
    // Released by hand while kit, which owns the physics object used to create it, is still in
    // scope.
    field->release();
}
BENCHMARK(BM_KitHeightFieldRaycast);

void BM_BulletHeightFieldRayTest(benchmark::State& state)
{
    KitTestContext kit; // Bullet's allocations go through the kit's hooks, as in the kit's run
    std::vector<int16_t> heights(size_t(kSide) * kSide);
    // Starting at the opposite extremes lets the first sample replace both.
    int16_t low = 32767, high = -32768;
    for (uint32_t r = 0; r < kSide; ++r)
        for (uint32_t c = 0; c < kSide; ++c)
        {
            const int16_t h = BenchSample(r, c);
            // Bullet's width index runs fastest and lies along x, so the row is the inner index
            // here, the transpose of the kit's layout.
            heights[size_t(c) * kSide + r] = h;
            low = std::min(low, h);
            high = std::max(high, h);
        }
    // The shape keeps a pointer to heights without copying, so the vector must outlive it.
    btHeightfieldTerrainShape shape{int(kSide), int(kSide), heights.data(), 1.0f, float(low), float(high), 1, true};
    shape.setLocalScaling(btVector3(kScale, kHeight / 32766.0f, kScale));
    // Bullet centres the terrain on the middle of its height range; this offset puts the corner
    // back at the origin. A stored 16000 then lies at y = 9.77, as in the kit's field.
    const btVector3 offset(0.5f * float(kSide - 1) * kScale, 0.5f * float(low + high) * kHeight / 32766.0f,
                           0.5f * float(kSide - 1) * kScale);
    btCollisionObject object;
    object.setCollisionShape(&shape);
    const btTransform pose(btQuaternion::getIdentity(), offset);
    object.setWorldTransform(pose);
    const std::vector<PxVec3> starts = BenchRayStarts();
    int hits = 0;
    for (auto _ : state)
        for (const PxVec3& start : starts)
        {
            const btVector3 from(start.x, start.y, start.z);
            const btVector3 to = from + btVector3(0, -100.0f, 0);
            // Built anew for each ray, because the callback keeps its closest hit fraction and
            // would otherwise cut later rays short.
            btCollisionWorld::ClosestRayResultCallback result(from, to);
            btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from), btTransform(btQuaternion::getIdentity(), to),
                                            &object, &shape, pose, result);
            hits += int(result.hasHit());
        }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(int64_t(state.iterations()) * kRays);
}
BENCHMARK(BM_BulletHeightFieldRayTest);
} // namespace
