// Scene and geometry queries: one-sided triangle meshes with their face index, the filter asked
// for every child of a body, touch buffers handed over when full, starts inside solid shapes.
#include "Platform/PhysicsKit/tests/KitTestSupport.h"

#include "Platform/PhysicsKit/PxMesh.h"
#include "Platform/PhysicsKit/PxQuery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

namespace
{
// Fixture for the query tests. Each test builds its own KitTestContext, so the one thing left to
// clean up between tests is the static state of PxTestDevice.
class KitQueryTest : public ::testing::Test
{
protected:
    void TearDown() override { PxTestDevice::reset(); }
};

// Rejects the shapes in the set; everything else is a touch.
class KitQueryTestFilter : public PxQueryFilterCallback
{
public:
    // Notes the shape before deciding, so rejected shapes land in asked too. The list grows across
    // queries until a test clears it.
    PxQueryHitType::Enum preFilter(const PxFilterData&, const PxShape* shape, const PxRigidActor*, PxHitFlags&) override
    {
        asked.push_back(shape);
        // A rejected shape counts as neither touch nor block, so the ray goes on to whatever lies
        // behind it.
        return rejected.count(shape) != 0 ? PxQueryHitType::eNONE : hitType;
    }
    PxQueryHitType::Enum postFilter(const PxFilterData&, const PxQueryHit&) override { return hitType; }
    std::set<const PxShape*> rejected;
    std::vector<const PxShape*> asked;
    PxQueryHitType::Enum hitType = PxQueryHitType::eTOUCH;
};

// Takes touches through a buffer smaller than the number of hits, which forces the query to hand
// over in several batches.
class KitQueryTestCollector : public PxHitCallback<PxRaycastHit>
{
public:
    // Two slots, so a ray with three touches has to call processTouches more than once. The base
    // is built before buffer, so it gets just the address here.
    KitQueryTestCollector() : PxHitCallback<PxRaycastHit>(buffer, 2) {}
    // Keeps the shape pointers rather than the hits, because the buffer is filled again for the
    // next batch. Returning true lets the query continue; false would end it early.
    bool processTouches(const PxRaycastHit* hits, uint32_t count) override
    {
        batches.push_back(count);
        for (uint32_t i = 0; i < count; ++i)
            all.push_back(hits[i].shape);
        return true;
    }
    PxRaycastHit buffer[2];
    std::vector<uint32_t> batches;
    std::vector<const PxShape*> all;
};

// Used with a filter and with nullptr alike. Without a filter the tests below expect a blocking
// hit; with one, preFilter decides shape by shape.
const PxQueryFilterData kKitQueryEverything(PxFilterData(), PxQueryFlag::eSTATIC | PxQueryFlag::eDYNAMIC |
                                                                PxQueryFlag::ePREFILTER);
} // namespace

TEST_F(KitQueryTest, TriangleMeshIsHitFromItsFrontWithFaceAndBarycentrics)
{
    KitTestContext kit;
    PxCooking* cooking = PxCreateCooking(PX_PHYSICS_VERSION, *kit.foundation, PxCookingParams(PxTolerancesScale()));
    const PxVec3 points[] = {{-10, 0, -10}, {10, 0, -10}, {-10, 0, 10}, {10, 0, 10}};
    // The winding sets the front: for 0, 2, 1 the edges are (0,0,20) and (20,0,0), whose cross
    // product is (0,400,0), so +y. Swapping two indices would turn the triangle over and the rays
    // from above would miss it.
    const uint32_t triangles[] = {0, 2, 1, 1, 2, 3}; // both face +y
    PxTriangleMeshDesc desc;
    desc.points = points;
    desc.pointCount = 4;
    desc.triangles = triangles;
    desc.triangleCount = 2;
    PxTriangleMesh* mesh = cooking->createTriangleMesh(desc);
    ASSERT_NE(mesh, nullptr);
    PxScene* scene = kit.CreateScene();
    PxRigidStatic* floor = kit.physics->createRigidStatic(PxTransform(PxVec3(0, 1, 0)));
    PxShape* shape = floor->createShape(PxGeometryHolder::TriangleMesh(*mesh), *kit.material);
    scene->addActor(*floor);
    // The shape keeps its own reference, so the mesh stays alive for the raycasts below.
    mesh->release();

    const PxHitFlags flags = PxHitFlag::ePOSITION | PxHitFlag::eNORMAL | PxHitFlag::eUV;
    PxRaycastBuffer hit;
    ASSERT_TRUE(PxSceneQuery::raycast(*scene, PxVec3(5, 3, 5), PxVec3(0, -1, 0), 10.0f, hit, flags,
                                      kKitQueryEverything, nullptr));
    ASSERT_TRUE(hit.hasBlock);
    EXPECT_EQ(hit.block.shape, shape);
    // The shared edge runs along x + z = 0. The point (5,5) lies on the positive side, in triangle
    // 1; the later ray at (-5,-5) lands in triangle 0.
    EXPECT_EQ(hit.block.faceIndex, 1u);
    // The actor lifts the mesh to y = 1 and the ray starts at y = 3, hence 2.
    EXPECT_NEAR(hit.block.distance, 2.0f, 1e-3f);
    EXPECT_NEAR(hit.block.normal.y, 1.0f, 1e-3f);
    // u weighs the second corner and v the third. Triangle 1 has (10,-10), (-10,10), (10,10) in x
    // and z: x = 10 - 20u = 5 gives u = 0.25, and z = -10 + 20(u + v) = 5 gives v = 0.5.
    EXPECT_NEAR(hit.block.u, 0.25f, 1e-3f);
    EXPECT_NEAR(hit.block.v, 0.5f, 1e-3f);
    ASSERT_TRUE(PxSceneQuery::raycast(*scene, PxVec3(-5, 3, -5), PxVec3(0, -1, 0), 10.0f, hit, flags,
                                      kKitQueryEverything, nullptr));
    EXPECT_EQ(hit.block.faceIndex, 0u);
    // From behind the winding: nothing.
    EXPECT_FALSE(PxSceneQuery::raycast(*scene, PxVec3(5, -3, 5), PxVec3(0, 1, 0), 10.0f, hit, flags,
                                       kKitQueryEverything, nullptr));

    PxRaycastHit single;
    // The same ray without a scene: the pose is passed by hand and has to repeat the actor's, and
    // the answer is a hit count instead of a bool.
    EXPECT_EQ(PxGeometryQuery::raycast(PxVec3(5, 3, 5), PxVec3(0, -1, 0), shape->getGeometry(),
                                       PxTransform(PxVec3(0, 1, 0)), 10.0f, flags, 1, &single),
              1u);
    EXPECT_EQ(single.faceIndex, 1u);
    EXPECT_EQ(PxGeometryQuery::raycast(PxVec3(5, -3, 5), PxVec3(0, 1, 0), shape->getGeometry(),
                                       PxTransform(PxVec3(0, 1, 0)), 10.0f, flags, 1, &single),
              0u);
    // Cooking was created on the kit's foundation, so it is released before the kit's destructor
    // releases that.
    cooking->release();
}

TEST_F(KitQueryTest, EveryChildOfABodyMeetsTheFilterAndFullBuffersAreHandedOver)
{
    KitTestContext kit;
    PxScene* scene = kit.CreateScene();
    PxRigidDynamic* body = kit.physics->createRigidDynamic(PxTransform());
    // Along the ray the front faces lie at z = 4.5 (near), 7.5 (far) and 10.5 (the static box).
    PxShape* near = body->createShape(PxGeometryHolder::Box(PxVec3(0.5f, 0.5f, 0.5f)), *kit.material,
                                      PxTransform(PxVec3(0, 0, 5)));
    PxShape* far = body->createShape(PxGeometryHolder::Box(PxVec3(0.5f, 0.5f, 0.5f)), *kit.material,
                                     PxTransform(PxVec3(0, 0, 8)));
    body->setRigidBodyFlag(PxRigidBodyFlag::eKINEMATIC, true);
    scene->addActor(*body);
    kit.AddStaticBox(*scene, PxVec3(0, 0, 11), PxVec3(0.5f, 0.5f, 0.5f));

    KitQueryTestFilter filter;
    filter.hitType = PxQueryHitType::eBLOCK;
    // Rejecting one child must not drop the whole body. If the filter were asked once per body,
    // the ray would pass far as well and stop at 10.5.
    filter.rejected.insert(near);
    PxRaycastBuffer block;
    ASSERT_TRUE(PxSceneQuery::raycast(*scene, PxVec3(0, 0, 0), PxVec3(0, 0, 1), 100.0f, block, PxHitFlag::ePOSITION,
                                      kKitQueryEverything, &filter));
    EXPECT_EQ(block.block.shape, far);
    EXPECT_NEAR(block.block.distance, 7.5f, 1e-3f);

    filter.rejected.clear();
    // Touches don't end the ray, so all three boxes are now reported.
    filter.hitType = PxQueryHitType::eTOUCH;
    KitQueryTestCollector touches;
    ASSERT_TRUE(PxSceneQuery::raycast(*scene, PxVec3(0, 0, 0), PxVec3(0, 0, 1), 100.0f, touches, PxHitFlag::ePOSITION,
                                      kKitQueryEverything, &filter));
    // Two touches fill the buffer and are handed over; the third comes in a last batch of one.
    EXPECT_EQ(touches.batches, (std::vector<uint32_t>{2, 1}));
    EXPECT_EQ(touches.all.size(), 3u);

    // Static only: the body's children are not even offered to the filter.
    filter.asked.clear();
    // The hit itself isn't checked here, just which shapes reached the filter.
    PxRaycastBuffer staticHit;
    PxSceneQuery::raycast(*scene, PxVec3(0, 0, 0), PxVec3(0, 0, 1), 100.0f, staticHit, PxHitFlag::ePOSITION,
                          PxQueryFilterData(PxFilterData(), PxQueryFlag::eSTATIC | PxQueryFlag::ePREFILTER), &filter);
    EXPECT_EQ(filter.asked.size(), 1u);
}

TEST_F(KitQueryTest, StartInsideIsDistanceZeroAndOverlapStopsWhenTheBufferIsFull)
{
    KitTestContext kit;
    PxScene* scene = kit.CreateScene();
    // Centres at x = 0, 3, 6, 9 and 12, so the first box surrounds the ray's start at (0, 0.2, 0).
    for (int i = 0; i < 5; ++i)
        kit.AddStaticBox(*scene, PxVec3(float(i) * 3.0f, 0, 0), PxVec3(0.5f, 0.5f, 0.5f));
    PxRaycastBuffer hit;
    ASSERT_TRUE(PxSceneQuery::raycast(*scene, PxVec3(0, 0.2f, 0), PxVec3(1, 0, 0), 100.0f, hit, PxHitFlag::ePOSITION,
                                      kKitQueryEverything, nullptr));
    // Compared exactly: a start inside a solid gives 0, not a small computed distance.
    EXPECT_EQ(hit.block.distance, 0.0f);

    PxOverlapHit touches[3];
    PxOverlapBuffer overlap(touches, 3);
    KitQueryTestFilter filter;
    PxBoxGeometry box;
    // Centred at x = 6 the box spans -14 to 26 and meets all five boxes, two more than the buffer
    // holds.
    box.halfExtents = PxVec3(20, 1, 1);
    PxSceneQuery::overlap(*scene, box, PxTransform(PxVec3(6, 0, 0)), overlap, kKitQueryEverything, &filter);
    EXPECT_EQ(overlap.nbTouches, 3u);
    EXPECT_FALSE(overlap.hasBlock);

    // The capsule lies along x: half height 1 plus radius 0.5 gives 1.5, while y has the radius
    // alone. An inflation of 1 leaves the bounds unenlarged.
    const PxBounds3 bounds = PxGeometryQuery::getWorldBounds(PxGeometryHolder::Capsule(0.5f, 1.0f), PxTransform(), 1.0f);
    EXPECT_NEAR(bounds.maximum.x, 1.5f, 1e-5f);
    EXPECT_NEAR(bounds.maximum.y, 0.5f, 1e-5f);
}

TEST_F(KitQueryTest, ConvexHullSeenFromInsideIsNotAHitFurtherOn)
{
    KitTestContext kit;
    PxCooking* cooking = PxCreateCooking(PX_PHYSICS_VERSION, *kit.foundation, PxCookingParams(PxTolerancesScale()));
    const PxVec3 corners[] = {{-1, -1, -1}, {1, -1, -1}, {-1, 1, -1}, {1, 1, -1},
                              {-1, -1, 1},  {1, -1, 1},  {-1, 1, 1},  {1, 1, 1}};
    PxConvexMeshDesc desc;
    desc.points = corners;
    desc.pointCount = 8;
    // Cooked, so that the hull knows its faces.
    KitTestByteStream stream;
    ASSERT_TRUE(cooking->cookConvexMesh(desc, stream));
    PxConvexMesh* hull = kit.physics->createConvexMesh(stream);
    ASSERT_NE(hull, nullptr);
    // Without face triangles the rays below would not be testing the hull's faces, so the test
    // stops here.
    ASSERT_GT(hull->getNbFaceTriangles(), 0u);
    PxScene* scene = kit.CreateScene();
    PxRigidStatic* actor = kit.physics->createRigidStatic(PxTransform(PxVec3(0, 0, 5)));
    actor->createShape(PxGeometryHolder::Convex(*hull), *kit.material);
    scene->addActor(*actor);
    hull->release();

    PxRaycastBuffer hit;
    ASSERT_TRUE(PxSceneQuery::raycast(*scene, PxVec3(0, 0, 0), PxVec3(0, 0, 1), 100.0f, hit, PxHitFlag::ePOSITION,
                                      kKitQueryEverything, nullptr));
    // The hull spans z = 4 to 6, so its front face is 4 from the origin.
    EXPECT_NEAR(hit.block.distance, 4.0f, 0.02f);
    // From the centre: at most a hit at distance 0, never the far face.
    const bool inside = PxSceneQuery::raycast(*scene, PxVec3(0, 0, 5), PxVec3(0, 0, 1), 100.0f, hit,
                                              PxHitFlag::ePOSITION, kKitQueryEverything, nullptr);
    // hit was already filled by the first ray, so the distance means something for this ray only
    // if it reported a hit. The far face would have given 1.
    ASSERT_TRUE(inside);
    EXPECT_EQ(hit.block.distance, 0.0f);
    cooking->release();
}
