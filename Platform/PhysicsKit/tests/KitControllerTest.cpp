// The kit's character controller: the collide-and-slide move over Bullet's sweeps lands on the
// ground, climbs steps up to its step offset and is stopped by higher ones, reports each touched
// shape once, and leaves what the filters reject alone.

#include "Platform/PhysicsKit/PxController.h"
#include "Platform/PhysicsKit/tests/KitTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Keeps the reports in call order and does not drop repeats, so a test can count how often a shape
// was reported.
class KitControllerHits : public PxUserControllerHitReport
{
public:
    void onShapeHit(const PxControllerShapeHit& hit) override { shapes.push_back(hit.shape); }
    void onControllerHit(const PxControllersHit& hit) override { controllers.push_back(hit.other); }
    void onObstacleHit(const PxControllerObstacleHit&) override {}
    std::vector<PxShape*> shapes;
    std::vector<PxController*> controllers;
};

// Answering false for a pair makes the moving controller ignore the other one.
class KitControllerRefuseAll : public PxControllerFilterCallback
{
public:
    bool filter(const PxController&, const PxController&) override { return false; }
};

class KitControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scene = kit.CreateScene();
        manager = PxCreateControllerManager(*scene);
        // Centre -0.5 and half height 0.5 put the top of the ground at y = 0, the level the
        // heights in the tests are measured from.
        ground = kit.AddStaticBox(*scene, PxVec3(0, -0.5f, 0), PxVec3(10, 0.5f, 10));
    }
    void TearDown() override
    {
        // The manager was created on the scene, so it is released before it.
        manager->release();
        scene->release();
    }

    // A capsule 2 high (radius 0.3) standing on the ground at x.
    PxController* MakeController(float x, float stepOffset = 0.3f)
    {
        PxCapsuleControllerDesc desc;
        // The centre is 1.0 above the capsule's bottom: half of 1.4, plus the radius 0.3. Adding
        // the contact offset and a gap of 0.01 gives y = 1.09, so the capsule starts just clear of
        // the ground.
        desc.position = PxExtendedVec3(x, 1.0f + 0.08f + 0.01f, 0.0);
        desc.radius = 0.3f;
        desc.height = 1.4f;
        desc.contactOffset = 0.08f;
        desc.stepOffset = stepOffset;
        // The limit is given as the cosine of the slope angle, here 45 degrees.
        desc.slopeLimit = 0.70710678f;
        desc.material = kit.material;
        // All controllers of a test report into the same hits object. It is a fixture member, so
        // it is still alive when TearDown releases the manager.
        desc.reportCallback = &hits;
        return manager->createController(desc);
    }

    KitTestContext kit;
    PxScene* scene = nullptr;
    PxControllerManager* manager = nullptr;
    PxRigidStatic* ground = nullptr;
    KitControllerHits hits;
    PxControllerFilters filters;
};

TEST_F(KitControllerTest, DescriptionsOutsideTheRulesAreRefused)
{
    PxCapsuleControllerDesc desc;
    desc.radius = 0.3f;
    desc.height = 1.4f;
    desc.material = kit.material;
    EXPECT_TRUE(desc.isValid());
    desc.stepOffset = 2.1f; // above height + 2 radius
    EXPECT_FALSE(desc.isValid());
    EXPECT_EQ(manager->createController(desc), nullptr);
    // Back within the rules, so that the contact offset is the one thing wrong in the next check.
    desc.stepOffset = 0.3f;
    desc.contactOffset = 0.0f;
    EXPECT_FALSE(desc.isValid());
}

TEST_F(KitControllerTest, FallsOntoTheGroundAndSaysSo)
{
    PxController* controller = MakeController(0.0f);
    ASSERT_NE(controller, nullptr);
    controller->setPosition(PxExtendedVec3(0.0, 3.0, 0.0));
    PxControllerCollisionFlags flags = 0;
    // The centre has to drop from 3.0 to about 1.08, roughly ten moves of 0.2. The limit of 60
    // ends the loop if the ground is never met.
    for (int i = 0; i < 60 && !(flags & PxControllerCollisionFlag::eCOLLISION_DOWN); ++i)
        flags = controller->move(PxVec3(0, -0.2f, 0), 0.0f, 0.02f, filters);
    EXPECT_TRUE(flags & PxControllerCollisionFlag::eCOLLISION_DOWN);
    // The capsule's bottom rests about the contact offset above the ground.
    EXPECT_NEAR(controller->getPosition().y - 1.0, 0.08, 0.01);
    // Must stop the test when empty, since front() on an empty vector is undefined.
    ASSERT_FALSE(hits.shapes.empty());
    EXPECT_EQ(hits.shapes.front()->getActor(), ground);
}

struct StepRow
{
    const char* name;
    float stepHeight;
    bool climbs;
};

class KitControllerStepTest : public KitControllerTest, public ::testing::WithParamInterface<StepRow>
{
};

TEST_P(KitControllerStepTest, ClimbsStepsUpToItsOffset)
{
    const StepRow& row = GetParam();
    // The step's face at x = 1.
    kit.AddStaticBox(*scene, PxVec3(2.0f, row.stepHeight * 0.5f, 0),
                     PxVec3(1.0f, row.stepHeight * 0.5f, 2.0f));
    PxController* controller = MakeController(0.0f);
    PxControllerCollisionFlags flags = 0;
    // Unobstructed, 40 moves of 0.05 would reach x = 2, well past the step's face. The downward
    // part keeps the capsule on the ground. Flags are gathered over all moves, because the side
    // contact need not show in the last one.
    for (int i = 0; i < 40; ++i)
        flags |= controller->move(PxVec3(0.05f, -0.05f, 0), 0.0f, 0.02f, filters);
    const PxExtendedVec3 p = controller->getPosition();
    if (row.climbs)
    {
        EXPECT_GT(p.x, 1.5);
        // On the 0.25 step the bottom rests 0.08 above its top, so y is about 1.33.
        EXPECT_NEAR(p.y - 1.0 - row.stepHeight, 0.08, 0.02);
    }
    else
    {
        // A blocked capsule keeps its centre at least a radius away from the face, so x stays
        // below 0.7 plus 0.01 of slack.
        EXPECT_LT(p.x, 1.0 - 0.3 + 0.01);
        EXPECT_TRUE(flags & PxControllerCollisionFlag::eCOLLISION_SIDES);
    }
}

// One height on either side of the step offset of 0.3 that MakeController uses by default.
const StepRow kStepRows[] = {
    {"QuarterClimbed", 0.25f, true},
    {"HalfStops", 0.5f, false},
};
INSTANTIATE_TEST_SUITE_P(Heights, KitControllerStepTest, ::testing::ValuesIn(kStepRows),
                         [](const auto& info) { return std::string(info.param.name); });

// A wall is reported once however many sweeps meet it; a refused controller pair passes through.
TEST_F(KitControllerTest, ReportsEachShapeOnceAndHonoursTheControllerFilter)
{
    // The wall spans x from 1 to 2 and stands on the ground, 2 high.
    PxRigidStatic* wall = kit.AddStaticBox(*scene, PxVec3(1.5f, 1.0f, 0), PxVec3(0.5f, 1.0f, 2.0f));
    PxController* controller = MakeController(0.0f);
    hits.shapes.clear();
    // The sideways part in z leaves something to slide along the wall after the first contact, so
    // the wall can be met by more than one sweep in a single move.
    controller->move(PxVec3(1.0f, -0.01f, 0.3f), 0.0f, 0.02f, filters);
    int wallHits = 0;
    for (PxShape* shape : hits.shapes)
        wallHits += shape->getActor() == wall ? 1 : 0;
    EXPECT_EQ(wallHits, 1);
    EXPECT_LT(controller->getPosition().x, 1.0 - 0.3);

    PxController* first = MakeController(-5.0f);
    PxController* second = MakeController(-4.0f);
    // A free move would end at x = -3, beyond the second controller at -4. Two radii of 0.3 hold
    // the centres at least 0.6 apart, so the first one stops before -4.6.
    first->move(PxVec3(2.0f, 0, 0), 0.0f, 0.02f, filters);
    EXPECT_LT(first->getPosition().x, -4.0 - 0.5);
    EXPECT_EQ(hits.controllers.size(), 1u);
    KitControllerRefuseAll refuse;
    PxControllerFilters passThrough;
    passThrough.mCCTFilterCallback = &refuse;
    // The same push from where the first one was stopped. With the pair refused, it passes the
    // second controller's place at -4.
    first->move(PxVec3(2.0f, 0, 0), 0.0f, 0.02f, passThrough);
    EXPECT_GT(first->getPosition().x, -4.0);
    EXPECT_NE(second, nullptr);
}
} // namespace
