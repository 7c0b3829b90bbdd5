// How the module comes and goes: the class lines it provides, the module start-up and shut-down,
// the world the class initialisation creates, the scene-unload re-creation of an empty world, and
// a full start-up list leaving the hooks without a module (they then do nothing).
#include "Runtime/Physics2DGlue/tests/Physics2DTestSupport.h"

#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/GlobalCallbacks.h"
#include "Runtime/ObjectModel/ModuleCallbackTable.h"
#include "Runtime/Physics2DGlue/PhysicsMaterial2D.h"
#include "Runtime/PlayerAndLoading/PlayerLoopHooks.h"

#include <box2d/box2d.h>

#include <vector>

namespace
{
class Physics2DLifecycleTest : public Physics2DFixture
{
};

void FillerCallback() {}
} // namespace

TEST_F(Physics2DLifecycleTest, TheModuleListsItsClassesInOrderAndProvidesTheBuiltOnes)
{
    std::vector<int> ids;
    for (int i = 0; i < kEngineClassLineCount; ++i)
        if (GetEngineClassLines()[i].list == EngineClassList::kPhysics2D)
            ids.push_back(GetEngineClassLines()[i].classID);
    const std::vector<int> expected = {19, 50, 62, 53, 58, 60, 61, 68, 230, 229, 231,
                                       232, 233, 234, 235, 246, 247, 248, 249, 250, 251, 252};
    EXPECT_EQ(ids, expected);
    EXPECT_FALSE(IsPlaceholderClass(Physics2DSettings::kClassID));
    EXPECT_FALSE(IsPlaceholderClass(Rigidbody2D::kClassID));
    EXPECT_FALSE(IsPlaceholderClass(PhysicsMaterial2D::kClassID));
    // The colliders, joints, constant force and effectors are provided here too.
    for (int id : {53, 58, 60, 61, 68, 229, 230, 231, 232, 233, 234, 235, 246, 247, 248, 249, 250, 251, 252})
        EXPECT_FALSE(IsPlaceholderClass(id)) << id;
    EXPECT_NE(dynamic_cast<Physics2DSettings*>(m_Settings), nullptr);
}

TEST_F(Physics2DLifecycleTest, ClassInitialisationCreatesTheWorldAndLoadingAppliesTheSettings)
{
    Physics2DSettings::CleanupClass();
    EXPECT_EQ(GetWorld(), nullptr);
    EXPECT_EQ(GetPhysics2DManager(), nullptr);
    Physics2DSettings::InitializeClass();
    ASSERT_NE(GetWorld(), nullptr);
    ASSERT_NE(GetGroundBody(), nullptr);
    EXPECT_EQ(GetGroundBody()->GetType(), b2_staticBody);
    EXPECT_EQ(GetWorld()->GetGravity(), b2Vec2(0.0f, -9.81f));
    EXPECT_EQ(GetPhysics2DManager(), GetPhysics2DModule());
    EXPECT_EQ(PlayerLoopHooks.Physics2DFixedStep, &Physics2DFixedStepHook);
    EXPECT_EQ(PlayerLoopHooks.Physics2DFixedStepsEnd, &Physics2DFrameHook);
    EXPECT_TRUE(GlobalCallbacks::Get().didUnloadScene.IsRegistered(&RecreateWorldIfEmpty));
    m_Settings->SetGravity(Vector2f(1.0f, 2.0f));
    m_Settings->AfterLoad(0);
    EXPECT_EQ(GetWorld()->GetGravity(), b2Vec2(1.0f, 2.0f));

    // Shut-down: the world first, then the manager.
    Physics2DSettings::CleanupClass();
    EXPECT_EQ(GetWorld(), nullptr);
    EXPECT_FALSE(GlobalCallbacks::Get().didUnloadScene.IsRegistered(&RecreateWorldIfEmpty));
    EXPECT_NE(GetPhysics2DModule(), nullptr);
    DestroyPhysics2DModule();
    EXPECT_EQ(GetPhysics2DModule(), nullptr);
    // The fixture's tear-down runs on a stopped module.
}

TEST_F(Physics2DLifecycleTest, AModuleCreatedAfterTheClassStartJoinsTheWorld)
{
    // The engine's start runs the class initialisation before the module start-up list.
    DestroyPhysics2DModule();
    Physics2DSettings::CleanupClass();
    Physics2DSettings::InitializeClass();
    EXPECT_EQ(GetPhysics2DManager(), nullptr);
    CreatePhysics2DModule();
    ASSERT_NE(GetPhysics2DManager(), nullptr);
    EXPECT_EQ(GetPhysics2DManager(), GetPhysics2DModule());
    Rigidbody2D& body = MakeBody("Body", Vector3f(0.0f, 3.0f, 0.0f));
    SettleClock();
    RunFrame(double(m_Time->GetFixedDeltaTime()));
    EXPECT_LT(body.GetTransform().GetPosition().y, 3.0f);
    // Destroying the module leaves the world without one.
    DestroyPhysics2DModule();
    EXPECT_EQ(GetPhysics2DManager(), nullptr);
    EXPECT_FALSE(body.GetDepthNode().IsLinked());
}

TEST_F(Physics2DLifecycleTest, ALevelLoadRecreatesOnlyAnEmptyWorld)
{
    m_Settings->SetGravity(Vector2f(0.0f, -3.0f));
    GetWorld()->SetGravity(b2Vec2(0.0f, 5.0f));
    Rigidbody2D& survivor = MakeBody("Persistent", Vector3f(0.0f, 0.0f, 0.0f));
    GlobalCallbacks::Get().didUnloadScene.Invoke();
    // One body beside the ground: the world and its gravity stay.
    EXPECT_EQ(GetWorld()->GetGravity(), b2Vec2(0.0f, 5.0f));
    EXPECT_EQ(GetWorld()->GetBodyCount(), 2);
    EXPECT_EQ(survivor.GetBody()->GetWorld(), GetWorld());

    survivor.GetGameObject().Deactivate(0);
    GlobalCallbacks::Get().didUnloadScene.Invoke();
    EXPECT_EQ(GetWorld()->GetGravity(), b2Vec2(0.0f, -3.0f));
    EXPECT_EQ(GetWorld()->GetBodyCount(), 1);
}

TEST_F(Physics2DLifecycleTest, AFullStartUpListLogsAndLeavesTheHooksDoingNothing)
{
    ModuleCallbackTable& table = GetGlobalCallbackTable();
    const CallbackArray<> savedInitialize = table.initialize;
    const CallbackArray<> savedPerModule = table.perModule;
    const CallbackArray<> savedCleanup = table.cleanup;
    while (table.initialize.Register(&FillerCallback))
    {
    }
    RegisterPhysics2DModule();
    EXPECT_EQ(CountLogged("Physics2D: the module start-up list is full; the 2D physics module is not created"), 1);
    EXPECT_FALSE(table.initialize.IsRegistered(&CreatePhysics2DModule));
    table.initialize = savedInitialize;
    table.perModule = savedPerModule;
    table.cleanup = savedCleanup;

    // What engine start then does: no module was created when the class initialises.
    DestroyPhysics2DModule();
    Physics2DSettings::CleanupClass();
    Physics2DSettings::InitializeClass();
    ASSERT_NE(GetWorld(), nullptr);
    EXPECT_EQ(GetPhysics2DManager(), nullptr);
    Rigidbody2D& body = MakeBody("Body", Vector3f(0.0f, 3.0f, 0.0f));
    int steps = 0;
    for (int frame = 0; frame < 4; ++frame)
    {
        ClockNow() += 0.05;
        m_Time->Update();
        while (m_Time->StepFixedTime())
        {
            Physics2DFixedStepHook();
            ++steps;
        }
        Physics2DFrameHook();
    }
    ASSERT_GT(steps, 0);
    EXPECT_FLOAT_EQ(body.GetBody()->GetPosition().y, 3.0f);
    // Bodies made without a manager are in no list; the tear-down must not reach a manager.
    EXPECT_FALSE(body.GetDepthNode().IsLinked());
}
