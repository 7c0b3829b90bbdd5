// Runs repeat themselves bit for bit: whatever thread steps the scene, and whatever scenes came
// before (other serials, other addresses).
#include "Platform/PhysicsKit/PxJoint.h"
#include "Platform/PhysicsKit/tests/KitTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// RunBin drops ten two-box bodies into a walled bin, with two joints and a sweeping trigger, steps
// the scene 150 times and returns the final poses and the event reports. ExpectSame compares two
// such results, poses by their bytes and reports field by field. The test takes a run with 0
// workers as its reference and holds against it runs with 3 workers, with an earlier scene, and
// with both. A run creates its objects in one fixed order, which the comparison relies on.
struct RunResult
{
    std::vector<float> poses;
    std::vector<KitTestEvents::Report> reports;
    uint64_t firstSerial = 0;
};

RunResult RunBin(int workers, bool sceneBefore)
{
    KitTestContext kit(workers);
    if (sceneBefore)
    {
        // kit.events gathers reports for the whole run, so this scene should add none: its box
        // starts with a gap of 1 above the slab (1.5 against 0.5) and gets a single step.
        PxScene* other = kit.CreateScene();
        kit.AddStaticBox(*other, PxVec3(0, 0, 0), PxVec3(3, 0.5f, 3));
        kit.AddDynamicBox(*other, PxVec3(0, 2, 0), PxVec3(0.5f, 0.5f, 0.5f));
        kit.Step(*other);
        other->release();
    }
    PxScene* scene = kit.CreateScene();
    RunResult result;
    // A bin: floor and four walls.
    PxRigidStatic* bin = kit.physics->createRigidStatic(PxTransform());
    PxShape* floor = bin->createShape(PxGeometryHolder::Box(PxVec3(3, 0.25f, 3)), *kit.material);
    bin->createShape(PxGeometryHolder::Box(PxVec3(0.25f, 2, 3)), *kit.material, PxTransform(PxVec3(-3, 2, 0)));
    bin->createShape(PxGeometryHolder::Box(PxVec3(0.25f, 2, 3)), *kit.material, PxTransform(PxVec3(3, 2, 0)));
    bin->createShape(PxGeometryHolder::Box(PxVec3(3, 2, 0.25f)), *kit.material, PxTransform(PxVec3(0, 2, -3)));
    bin->createShape(PxGeometryHolder::Box(PxVec3(3, 2, 0.25f)), *kit.material, PxTransform(PxVec3(0, 2, 3)));
    scene->addActor(*bin);
    result.firstSerial = floor->getSerial();
    std::vector<PxRigidDynamic*> bodies;
    for (int i = 0; i < 10; ++i)
    {
        // The quaternion is a turn of 0.2 radians about y. The last body starts at x = 1.65, y =
        // 11.4, so the bodies land one after another.
        PxRigidDynamic* body = kit.physics->createRigidDynamic(
            PxTransform(PxVec3(-1.5f + 0.35f * float(i), 1.5f + 1.1f * float(i), 0.2f * float(i % 3)),
                        PxQuat(0.0f, 0.0998334f, 0.0f, 0.995004f)));
        body->createShape(PxGeometryHolder::Box(PxVec3(0.3f, 0.3f, 0.3f)), *kit.material, PxTransform(PxVec3(-0.35f, 0, 0)));
        body->createShape(PxGeometryHolder::Box(PxVec3(0.3f, 0.2f, 0.3f)), *kit.material, PxTransform(PxVec3(0.35f, 0, 0)));
        // This follows the shapes because the inertia is worked out from them.
        PxRigidBodyExt::setMassAndUpdateInertia(*body, 2.0f);
        scene->addActor(*body);
        bodies.push_back(body);
    }
    // Joints ride along: their rebuild, feedback and break test run on the stepping thread.
    const PxVec3 hinge = bodies[0]->getGlobalPose().p + PxVec3(0, 0.5f, 0);
    PxRevoluteJointCreate(*kit.physics, bodies[0], PxTransform(PxVec3(0, 0.5f, 0)), nullptr, PxTransform(hinge));
    // The anchors agree in height (0.55 + 0.55 is the 1.1 spacing) but start 0.35 apart in x and
    // 0.2 in z, so the weld is loaded from the first step.
    PxFixedJoint* weld = PxFixedJointCreate(*kit.physics, bodies[1], PxTransform(PxVec3(0, 0.55f, 0)), bodies[2],
                                            PxTransform(PxVec3(0, -0.55f, 0)));
    weld->setBreakForce(60.0f, 60.0f);
    PxRigidDynamic* sweeper = kit.physics->createRigidDynamic(PxTransform(PxVec3(-4, 0.8f, 0)));
    sweeper->setRigidBodyFlag(PxRigidBodyFlag::eKINEMATIC, true);
    sweeper->createShape(PxGeometryHolder::Box(PxVec3(0.4f, 0.4f, 2.5f)), *kit.material)->setFlags(PxShapeFlag::eTRIGGER_SHAPE);
    scene->addActor(*sweeper);

    for (int step = 0; step < 150; ++step)
    {
        // Over 150 steps the target goes from x = -3.945 to 4.25, through both side walls and
        // across the whole bin.
        sweeper->setKinematicTarget(PxTransform(PxVec3(-4.0f + 0.055f * float(step + 1), 0.8f, 0)));
        kit.Step(*scene);
    }
    for (PxRigidDynamic* body : bodies)
    {
        const PxTransform pose = body->getGlobalPose();
        const float values[] = {pose.p.x, pose.p.y, pose.p.z, pose.q.x, pose.q.y, pose.q.z, pose.q.w};
        result.poses.insert(result.poses.end(), std::begin(values), std::end(values));
    }
    // Serials relative to the run's first shape, so that runs after another scene compare.
    for (KitTestEvents::Report report : kit.events.reports)
    {
        // With a first serial of 41, serial 44 becomes 3. A serial of 0 is kept as it is, so it
        // reads the same whatever the first serial was.
        report.serial0 -= report.serial0 != 0 ? result.firstSerial : 0;
        report.serial1 -= report.serial1 != 0 ? result.firstSerial : 0;
        result.reports.push_back(report);
    }
    return result;
}

void ExpectSame(const RunResult& a, const RunResult& b)
{
    ASSERT_EQ(a.poses.size(), b.poses.size());
    // Bytes are compared because == would take 0.0 and -0.0 as equal. The size check has to come
    // first, or memcmp could read past the shorter array.
    EXPECT_EQ(std::memcmp(a.poses.data(), b.poses.data(), a.poses.size() * sizeof(float)), 0);
    ASSERT_EQ(a.reports.size(), b.reports.size());
    for (size_t i = 0; i < a.reports.size(); ++i)
    {
        EXPECT_EQ(a.reports[i].trigger, b.reports[i].trigger) << i;
        EXPECT_EQ(a.reports[i].serial0, b.reports[i].serial0) << i;
        EXPECT_EQ(a.reports[i].serial1, b.reports[i].serial1) << i;
        EXPECT_EQ(a.reports[i].status, b.reports[i].status) << i;
    }
}

TEST(KitDeterminismThreadsTest, BinRunsAreBitIdenticalAcrossWorkersAndEarlierScenes)
{
    const RunResult inline0 = RunBin(0, false);
    // Two runs without reports would compare equal and prove nothing; the trigger check below is
    // there for the same reason.
    ASSERT_FALSE(inline0.reports.empty());
    bool sweptSomething = false;
    for (const KitTestEvents::Report& report : inline0.reports)
        sweptSomething = sweptSomething || report.trigger;
    EXPECT_TRUE(sweptSomething);
    ExpectSame(inline0, RunBin(3, false));
    ExpectSame(inline0, RunBin(0, true));
    ExpectSame(inline0, RunBin(3, true));
}
} // namespace
