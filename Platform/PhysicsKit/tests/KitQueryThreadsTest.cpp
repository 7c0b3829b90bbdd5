// Queries from several threads at once, with the scene's bounds stale when they start (a body was
// moved): one thread refreshes them, every thread sees the same hits as a lone query.
#include "Platform/PhysicsKit/PxQuery.h"
#include "Platform/PhysicsKit/tests/KitTestSupport.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
// What one caller saw at one x, reduced to plain values so that whole lists can be compared.
struct QueryAnswer
{
    bool rayHit = false;
    float rayDistance = 0.0f;
    uint32_t overlapTouches = 0;
    // Compares the float without tolerance: concurrent queries have to give the same distance as
    // the lone one, not a close one.
    bool operator==(const QueryAnswer&) const = default;
};

// Every shape a touch, so the overlap lists them all.
class TouchEverything : public PxQueryFilterCallback
{
public:
    PxQueryHitType::Enum preFilter(const PxFilterData&, const PxShape*, const PxRigidActor*, PxHitFlags&) override
    {
        return PxQueryHitType::eTOUCH;
    }
    PxQueryHitType::Enum postFilter(const PxFilterData&, const PxQueryHit&) override { return PxQueryHitType::eTOUCH; }
};

// Casts a ray down at x, then overlaps a thin column there. Filter, buffers and answer are locals,
// so concurrent callers share nothing but the scene.
QueryAnswer Ask(PxScene& scene, float x)
{
    QueryAnswer answer;
    PxRaycastBuffer hit;
    const PxQueryFilterData everything(PxFilterData(), PxQueryFlag::eSTATIC | PxQueryFlag::eDYNAMIC);
    answer.rayHit = PxSceneQuery::raycast(scene, PxVec3(x, 10, 0), PxVec3(0, -1, 0), 100.0f, hit, PxHitFlag::ePOSITION,
                                          everything, nullptr);
    // A miss gets a fixed 0, so hit.block is read only after a hit and two misses compare equal.
    answer.rayDistance = answer.rayHit ? hit.block.distance : 0.0f;
    PxOverlapHit touches[16];
    PxOverlapBuffer overlap(touches, 16);
    PxBoxGeometry box;
    // The column reaches 0.2 to each side. The neighbouring body's face is 1.5 away, so just the
    // floor and the body at x are met, well within the 16 slots.
    box.halfExtents = PxVec3(0.2f, 20, 0.2f);
    TouchEverything touch;
    const PxQueryFilterData filtered(PxFilterData(), PxQueryFlag::eSTATIC | PxQueryFlag::eDYNAMIC | PxQueryFlag::ePREFILTER);
    PxSceneQuery::overlap(scene, box, PxTransform(PxVec3(x, 0, 0)), overlap, filtered, &touch);
    answer.overlapTouches = overlap.nbTouches;
    return answer;
}
} // namespace

TEST(KitQueryThreadsTest, ConcurrentQueriesAfterAMoveAgreeWithALoneQuery)
{
    KitTestContext kit;
    PxScene* scene = kit.CreateScene();
    kit.AddStaticBox(*scene, PxVec3(0, 0, 0), PxVec3(20, 0.5f, 20));
    std::vector<PxRigidDynamic*> bodies;
    for (int i = 0; i < 8; ++i)
        bodies.push_back(kit.AddDynamicBox(*scene, PxVec3(float(i) * 2.0f, 3, 0), PxVec3(0.5f, 0.5f, 0.5f)));
    // The only step. After it the bodies move through setGlobalPose alone, so nothing else changes
    // between the queries of a round.
    kit.Step(*scene);

    // Three rounds lift the bodies from about 3 to about 6; their tops, near 6.5, stay below the
    // ray's start at 10.
    for (int round = 0; round < 3; ++round)
    {
        // Every body one unit up: the bounds the queries walk are stale now.
        for (PxRigidDynamic* body : bodies)
        {
            PxTransform pose = body->getGlobalPose();
            pose.p.y += 1.0f;
            body->setGlobalPose(pose);
        }
        constexpr int kThreads = 4;
        // Sized before the threads start, and each thread appends to its own inner vector, so no
        // lock is needed.
        std::vector<std::vector<QueryAnswer>> answers(kThreads);
        std::vector<std::thread> threads;
        // t is copied because the loop changes it while threads run; the rest is captured by
        // reference and outlives the join.
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                for (int i = 0; i < 8; ++i)
                    answers[size_t(t)].push_back(Ask(*scene, float(i) * 2.0f));
            });
        for (std::thread& thread : threads)
            thread.join();
        // Asked after the threads: a lone query first would refresh the bounds and leave them
        // nothing stale to meet.
        std::vector<QueryAnswer> alone;
        for (int i = 0; i < 8; ++i)
            alone.push_back(Ask(*scene, float(i) * 2.0f));
        for (int t = 0; t < kThreads; ++t)
            EXPECT_EQ(answers[size_t(t)], alone) << "thread " << t << ", round " << round;
        // Equal answers could also be equally empty, so one is checked for content: floor and body
        // make two touches.
        EXPECT_TRUE(alone[0].rayHit);
        EXPECT_EQ(alone[0].overlapTouches, 2u);
    }
}
