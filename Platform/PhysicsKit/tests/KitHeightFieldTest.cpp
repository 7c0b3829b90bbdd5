// Height fields: the description's checks, sample (0, 0) at the shape's origin, rays and bodies
// meeting the surface, and the field's lifetime under its shapes.
#include "Platform/PhysicsKit/tests/KitTestSupport.h"

#include "Platform/PhysicsKit/PxHeightField.h"
#include "Platform/PhysicsKit/PxQuery.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// The tests build fields from packed 32-bit samples, wrap them in a geometry that scales rows,
// heights and columns, and probe them with rays, bounds and a falling box. The usual path is
// KitTestHeights for the samples, KitTestFieldDesc for the description, then KitTestFieldGeometry
// around the created field. Expected values come from plain arithmetic on the samples, except in
// the last test: there BulletFieldRay rebuilds the field as a Bullet shape, and its answer is the
// reference for both the geometry ray and the scene ray.
const PxHitFlags kKitAllHitFlags = PxHitFlag::ePOSITION | PxHitFlag::eNORMAL | PxHitFlag::eDISTANCE;

// rows x columns samples, all 0 but one raised sample; every sample has the tessellation flag.
std::vector<uint32_t> KitTestHeights(uint32_t rows, uint32_t columns, uint32_t raisedRow, uint32_t raisedColumn, int16_t raised)
{
    std::vector<uint32_t> samples(size_t(rows) * columns, 1u << 23);
    // The height sits in the low 16 bits, under the flag at bit 23. The cast to uint16_t stops a
    // negative height from spreading its sign over the upper bits: -20 becomes 0xFFEC.
    samples[size_t(raisedRow) * columns + raisedColumn] |= uint16_t(raised);
    return samples;
}

PxHeightFieldDesc KitTestFieldDesc(uint32_t rows, uint32_t columns, const std::vector<uint32_t>& samples)
{
    PxHeightFieldDesc desc;
    desc.nbRows = rows;
    desc.nbColumns = columns;
    // This is only a pointer into the caller's vector, which must still be alive when the field is
    // created.
    desc.samples = samples.data();
    desc.thickness = -1.0f;
    desc.convexEdgeThreshold = 4.0f;
    return desc;
}

PxHeightFieldGeometry KitTestFieldGeometry(PxHeightField& field, float height, float rowScale, float columnScale)
{
    PxHeightFieldGeometry geometry;
    geometry.heightField = &field;
    // A sample of 32766 ends up at the given height, so with a height of 6 a sample of 16383
    // stands at 3.
    geometry.heightScale = height / 32766.0f;
    geometry.rowScale = rowScale;
    geometry.columnScale = columnScale;
    return geometry;
}
} // namespace

TEST(KitHeightFieldTest, RefusesDescriptionsItCannotHold)
{
    KitTestContext kit;
    const std::vector<uint32_t> samples(16, 0);
    struct Case
    {
        uint32_t rows, columns;
        int32_t format;
        uint32_t stride;
        bool withSamples;
    };
    // Each row spoils one thing in a plain 4 x 4 field: a single row, a single column, another
    // format, a stride below the 4 bytes of a sample, and missing samples.
    const Case cases[] = {{1, 4, 1, 4, true}, {4, 1, 1, 4, true}, {4, 4, 2, 4, true}, {4, 4, 1, 2, true}, {4, 4, 1, 4, false}};
    for (const Case& c : cases)
    {
        PxHeightFieldDesc desc = KitTestFieldDesc(c.rows, c.columns, samples);
        desc.format = c.format;
        desc.samplesStride = c.stride;
        if (!c.withSamples)
            desc.samples = nullptr;
        kit.errors.entries.clear();
        EXPECT_EQ(kit.physics->createHeightField(desc), nullptr) << c.rows << "x" << c.columns;
        ASSERT_EQ(kit.errors.entries.size(), 1u);
        EXPECT_EQ(kit.errors.entries[0].code, PxErrorCode::eINVALID_PARAMETER);
    }
}

TEST(KitHeightFieldTest, KeepsSamplesRowsAlongXAndTheFirstTessellationFlag)
{
    KitTestContext kit;
    std::vector<uint32_t> samples = KitTestHeights(5, 9, 3, 7, 1234);
    // Columns run fastest, so index 1 is row 0, column 1, and the raised sample is at 3 * 9 + 7 =
    // 34. With 5 rows and 9 columns, a mix-up of the two would show.
    samples[1] |= uint16_t(-20);
    PxHeightField* field = kit.physics->createHeightField(KitTestFieldDesc(5, 9, samples));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getNbRows(), 5u);
    EXPECT_EQ(field->getNbColumns(), 9u);
    EXPECT_EQ(field->getHeight(3, 7), 1234);
    EXPECT_EQ(field->getHeight(0, 1), -20);
    EXPECT_EQ(field->getHeight(2, 2), 0);
    EXPECT_EQ(field->getMinHeight(), -20);
    EXPECT_EQ(field->getMaxHeight(), 1234);
    EXPECT_TRUE(field->getTessFlag());
    field->release();
}

TEST(KitHeightFieldTest, RayFromAboveMeetsTheRaisedSampleAndTheFlatFieldElsewhere)
{
    KitTestContext kit;
    const std::vector<uint32_t> samples = KitTestHeights(33, 33, 3, 7, 32766);
    PxHeightField* field = kit.physics->createHeightField(KitTestFieldDesc(33, 33, samples));
    ASSERT_NE(field, nullptr);
    const float height = 6.0f, rowScale = 2.0f, columnScale = 0.5f;
    const PxGeometryHolder geometry = PxGeometryHolder::HeightField(KitTestFieldGeometry(*field, height, rowScale, columnScale));
    const PxVec3 origin(10.0f, 3.0f, -4.0f);
    struct Case
    {
        float row, column, expectedHeight;
    };
    // Row 3.5 lies halfway between the raised sample and the 0 at row 4, hence half the height.
    // The last case lies in the far corner cell, as 33 samples span 32 cells.
    const Case cases[] = {{3, 7, height}, {3.5f, 7, 0.5f * height}, {10, 20, 0.0f}, {0.25f, 0.25f, 0.0f}, {31.5f, 31.5f, 0.0f}};
    for (const Case& c : cases)
    {
        // Rows go along x and columns along z: sample (3, 7) is at x = 10 + 3 * 2 = 16 and z = -4
        // + 7 * 0.5 = -0.5.
        const PxVec3 above(origin.x + c.row * rowScale, 50.0f, origin.z + c.column * columnScale);
        PxRaycastHit hit;
        ASSERT_EQ(PxGeometryQuery::raycast(above, PxVec3(0, -1, 0), geometry, PxTransform(origin), 100.0f, kKitAllHitFlags, 1, &hit),
                  1u)
            << c.row << ", " << c.column;
        EXPECT_NEAR(hit.position.y, origin.y + c.expectedHeight, 1e-3f) << c.row << ", " << c.column;
    }
    // Outside the field's extent nothing is hit.
    PxRaycastHit hit;
    EXPECT_EQ(PxGeometryQuery::raycast(PxVec3(origin.x - 1.0f, 50, origin.z), PxVec3(0, -1, 0), geometry, PxTransform(origin), 100.0f,
                                       kKitAllHitFlags, 1, &hit),
              0u);
    const PxBounds3 bounds = PxGeometryQuery::getWorldBounds(geometry, PxTransform(origin), 1.0f);
    EXPECT_NEAR(bounds.minimum.x, origin.x, 1e-4f);
    EXPECT_NEAR(bounds.maximum.x, origin.x + 32 * rowScale, 1e-4f);
    EXPECT_NEAR(bounds.maximum.y, origin.y + height, 1e-4f);
    EXPECT_NEAR(bounds.maximum.z, origin.z + 32 * columnScale, 1e-4f);
    field->release();
}

TEST(KitHeightFieldTest, SceneRaysSeeTheShapeAndABoxDroppedOnItRestsOnTheSurface)
{
    KitTestContext kit;
    PxScene* scene = kit.CreateScene();
    const std::vector<uint32_t> samples = KitTestHeights(17, 17, 0, 0, 0);
    PxHeightField* field = kit.physics->createHeightField(KitTestFieldDesc(17, 17, samples));
    ASSERT_NE(field, nullptr);
    // 17 samples at a spacing of 1 cover 16 units, so from -8 the field reaches 8 on both axes,
    // with its surface at y = 1.
    PxRigidStatic* ground = kit.physics->createRigidStatic(PxTransform(PxVec3(-8, 1, -8)));
    PxShape* shape = ground->createShape(PxGeometryHolder::HeightField(KitTestFieldGeometry(*field, 10, 1, 1)), *kit.material);
    ASSERT_NE(shape, nullptr);
    // The shape holds the field: the caller's release leaves it alive.
    EXPECT_EQ(field->getReferenceCount(), 2u);
    field->release();
    PxHeightFieldGeometry back;
    ASSERT_TRUE(shape->getHeightFieldGeometry(back));
    EXPECT_EQ(back.heightField, field);
    scene->addActor(*ground);

    PxRaycastBuffer hits;
    // x = 0.3, z = 0.6 falls inside a triangle whichever way the cell is split, on neither an edge
    // nor a diagonal.
    ASSERT_TRUE(PxSceneQuery::raycast(*scene, PxVec3(0.3f, 20, 0.6f), PxVec3(0, -1, 0), 100.0f, hits, kKitAllHitFlags,
                                      PxQueryFilterData(PxFilterData(), PxQueryFlag::eSTATIC), nullptr));
    ASSERT_TRUE(hits.hasBlock);
    EXPECT_EQ(hits.block.shape, shape);
    EXPECT_NEAR(hits.block.position.y, 1.0f, 1e-3f);

    PxRigidDynamic* box = kit.AddDynamicBox(*scene, PxVec3(0.5f, 3.0f, 0.5f), PxVec3(0.5f, 0.5f, 0.5f));
    for (int i = 0; i < 150; ++i)
        kit.Step(*scene);
    // The height is the surface at 1 plus the box's half height of 0.5. x must stay put as well,
    // since a flat field gives no sideways push.
    EXPECT_NEAR(box->getGlobalPose().p.y, 1.5f, 0.05f);
    EXPECT_NEAR(box->getGlobalPose().p.x, 0.5f, 0.05f);
    scene->release();
}

TEST(KitHeightFieldTest, MovingBodiesCannotCarryAField)
{
    KitTestContext kit;
    const std::vector<uint32_t> samples(16, 0);
    PxHeightField* field = kit.physics->createHeightField(KitTestFieldDesc(4, 4, samples));
    PxRigidDynamic* body = kit.physics->createRigidDynamic(PxTransform());
    // createShape takes a height field on a static actor, as in the test above, and returns null
    // on a dynamic one.
    EXPECT_EQ(body->createShape(PxGeometryHolder::HeightField(KitTestFieldGeometry(*field, 1, 1, 1)), *kit.material), nullptr);
    body->release();
    field->release();
}

namespace
{
// Bullet's own ray test on the field scaled by the geometry and centred as Bullet centres it:
// the reference the kit's rays are held to. The distance along the ray, or -1 on a miss.
float BulletFieldRay(const PxHeightField& field, const PxHeightFieldGeometry& geometry, const PxTransform& pose,
                     const PxVec3& origin, const PxVec3& dir, float distance, btVector3& normal)
{
    const float low = float(field.getMinHeight());
    // The range is kept at least one raw unit high even for a flat field: samples that are all 0
    // give 0 to 1.
    const float high = std::max(float(field.getMaxHeight()), low + 1.0f);
    // Heights stay in raw sample units here, as do low and high, and the 1 after them makes y the
    // up axis. World size comes from setLocalScaling alone.
    btHeightfieldTerrainShape shape(int(field.getNbRows()), int(field.getNbColumns()), field.heights(), 1.0f, low, high, 1,
                                    field.getTessFlag());
    shape.setLocalScaling(btVector3(geometry.rowScale, geometry.heightScale, geometry.columnScale));
    // Bullet puts a height field's origin at the middle of its box, the kit at sample (0, 0). The
    // shift by half the extent makes up for that: 21 rows at 1.5 give 15, and 13 columns at 0.75
    // give 4.5. It stands to the right of the pose, so it is turned along with the field.
    const btTransform placed =
        btTransform(btQuaternion(pose.q.x, pose.q.y, pose.q.z, pose.q.w), btVector3(pose.p.x, pose.p.y, pose.p.z)) *
        btTransform(btQuaternion::getIdentity(),
                    btVector3(0.5f * float(field.getNbRows() - 1) * geometry.rowScale, 0.5f * (low + high) * geometry.heightScale,
                              0.5f * float(field.getNbColumns() - 1) * geometry.columnScale));
    btCollisionObject object;
    object.setCollisionShape(&shape);
    object.setWorldTransform(placed);
    const btVector3 from(origin.x, origin.y, origin.z);
    const btVector3 to = from + btVector3(dir.x, dir.y, dir.z) * distance;
    btCollisionWorld::ClosestRayResultCallback result(from, to);
    btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from), btTransform(btQuaternion::getIdentity(), to),
                                    &object, &shape, placed, result);
    if (!result.hasHit())
        return -1.0f;
    // The normal is written on a hit only, so after a result of -1 the caller must not read it.
    normal = result.m_hitNormalWorld.normalized();
    // The hit fraction runs from 0 to 1 over the segment, which is distance long only if dir has
    // unit length.
    return result.m_closestHitFraction * distance;
}
} // namespace

// One-geometry and scene rays map the ray into the field's own unscaled shape. They must see the
// surface Bullet's ray test sees on the scaled field: a bumpy field, both diagonals, uneven
// scales and a turned pose, with rays straight down, slanted, from below, grazing and missing.
TEST(KitHeightFieldTest, GeometryAndSceneRaysMeetWhatBulletsRayTestMeets)
{
    KitTestContext kit;
    PxScene* scene = kit.CreateScene();
    const uint32_t rows = 21, columns = 13;
    for (const bool tessellated : {true, false})
    {
        // Heights lie between -9000 and 15000, inside the range of int16_t. The cast goes through
        // int16_t first because turning a negative float straight into an unsigned type is
        // undefined; the uint16_t cast then keeps the sign off the flag bit.
        std::vector<uint32_t> samples(size_t(rows) * columns);
        for (uint32_t r = 0; r < rows; ++r)
            for (uint32_t c = 0; c < columns; ++c)
                samples[size_t(r) * columns + c] =
                    uint16_t(int16_t(9000.0f * std::sin(0.7f * float(r)) * std::cos(0.9f * float(c)) + 3000.0f * float(r % 3))) |
                    (tessellated ? 1u << 23 : 0u);
        PxHeightField* field = kit.physics->createHeightField(KitTestFieldDesc(rows, columns, samples));
        ASSERT_NE(field, nullptr);
        const PxHeightFieldGeometry fieldGeometry = KitTestFieldGeometry(*field, 5.0f, 1.5f, 0.75f);
        const PxGeometryHolder geometry = PxGeometryHolder::HeightField(fieldGeometry);
        // turned 30 degrees about y and moved
        const PxTransform pose(PxVec3(-4.0f, 2.0f, 3.0f), PxQuat(0.0f, 0.2588190f, 0.0f, 0.9659258f));
        PxRigidStatic* ground = kit.physics->createRigidStatic(pose);
        ASSERT_NE(ground->createShape(geometry, *kit.material), nullptr);
        scene->addActor(*ground);

        struct Ray
        {
            PxVec3 origin, dir;
            float distance;
        };
        std::vector<Ray> rays;
        for (int i = 0; i < 40; ++i)
        {
            const float a = float(i) * 0.37f, b = float(i) * 0.61f;
            // a point over the field, off its cell edges and diagonals, turned with the pose
            // (cos 30 = 0.8660254, sin 30 = 0.5)
            const float lx = 0.93f + float(i % 19) * 1.41f, lz = 0.3f + std::fmod(b, 8.5f);
            // lx stays within 0.93 to 26.31 and lz within 0.3 to 8.8, inside the field's 30 by 9,
            // so the target is over the field for each i.
            const PxVec3 target(pose.p.x + 0.8660254f * lx + 0.5f * lz, 0.0f, pose.p.z - 0.5f * lx + 0.8660254f * lz);
            rays.push_back({PxVec3(target.x, 30.0f, target.z), PxVec3(0, -1, 0), 100.0f});
            PxVec3 slanted(std::sin(a), -1.0f, std::cos(a) * 0.5f);
            slanted = slanted * (1.0f / std::sqrt(slanted.x * slanted.x + slanted.y * slanted.y + slanted.z * slanted.z));
            // Started 20 units back along the slant, the ray reaches the target's x and z after 20
            // units.
            rays.push_back({PxVec3(target.x - 20.0f * slanted.x, 12.0f, target.z - 20.0f * slanted.z), slanted, 60.0f});
            rays.push_back({PxVec3(target.x, -20.0f, target.z), PxVec3(0, 1, 0), 100.0f});
            rays.push_back({PxVec3(target.x, 30.0f, target.z), PxVec3(0, -1, 0), 5.0f}); // stops short
        }
        rays.push_back({PxVec3(-40.0f, 2.5f, 0.0f), PxVec3(1, 0, 0), 200.0f}); // along the field, level
        rays.push_back({PxVec3(-60.0f, 30.0f, -60.0f), PxVec3(0, -1, 0), 100.0f}); // beside it
        int hitsSeen = 0;
        for (size_t i = 0; i < rays.size(); ++i)
        {
            const Ray& ray = rays[i];
            PxRaycastHit hit;
            const uint32_t count =
                PxGeometryQuery::raycast(ray.origin, ray.dir, geometry, pose, ray.distance, kKitAllHitFlags, 1, &hit);
            PxRaycastBuffer hits;
            PxSceneQuery::raycast(*scene, ray.origin, ray.dir, ray.distance, hits, kKitAllHitFlags,
                                  PxQueryFilterData(PxFilterData(), PxQueryFlag::eSTATIC), nullptr);
            btVector3 normal;
            const float expected = BulletFieldRay(*field, fieldGeometry, pose, ray.origin, ray.dir, ray.distance, normal);
            ASSERT_EQ(count == 1, expected >= 0.0f) << "ray " << i << (tessellated ? " tessellated" : "");
            ASSERT_EQ(hits.hasBlock, expected >= 0.0f) << "ray " << i << (tessellated ? " tessellated" : "");
            // On a miss neither the hits nor the normal hold anything to compare.
            if (count == 0)
                continue;
            ++hitsSeen;
            for (const PxRaycastHit& got : {hit, hits.block})
            {
                EXPECT_NEAR(got.distance, expected, 2e-3f) << "ray " << i;
                EXPECT_NEAR(got.position.y, ray.origin.y + ray.dir.y * expected, 2e-3f) << "ray " << i;
                EXPECT_NEAR(got.normal.x, normal.x(), 1e-3f) << "ray " << i;
                EXPECT_NEAR(got.normal.y, normal.y(), 1e-3f) << "ray " << i;
                EXPECT_NEAR(got.normal.z, normal.z(), 1e-3f) << "ray " << i;
            }
        }
        // This guards against a pass on misses alone. Of the 162 rays, the 40 that stop short at y
        // = 25 and the one beside the field can't hit, which leaves 121.
        EXPECT_GT(hitsSeen, 100);
        // The scene serves both passes, so a field left in it would stand in the same place as the
        // next one and answer its rays.
        scene->removeActor(*ground);
        ground->release();
        field->release();
    }
    scene->release();
}
