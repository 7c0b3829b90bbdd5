// The Animator component and its manager: list membership, rebinding retries, modification
// messages, culling by renderers, the frame-pass decision and the stored form.

#include "Runtime/AnimatorStateMachines/tests/AnimatorTestSupport.h"
#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/PlayerAndLoading/PlayerLoopHooks.h"
#include "Runtime/PlayerAndLoading/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadTransfer.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using AnimatorTest::AnimatorWorld;

namespace
{
// Pairs a stored update mode with the list it should lead to: fixed true for the fixed-step list,
// false for the frame list.
struct ListCase
{
    int32_t updateMode;
    bool fixed;
};

TEST(AnimatorLists, UpdateModesChooseTheList)
{
    // Of these four values only 1 leads to the fixed-step list; 0, 2 and 7 all end in the frame
    // list.
    const ListCase cases[] = {{0, false}, {2, false}, {7, false}, {1, true}};
    for (const ListCase& c : cases)
    {
        // A new world per case removes the last case's animator, so the sizes below count one
        // animator.
        AnimatorWorld world;
        Animator& animator = world.MakeAnimator(c.updateMode);
        const auto& frame = AnimatorWorld::Manager().GetUpdateList();
        const auto& fixed = AnimatorWorld::Manager().GetFixedUpdateList();
        // An index of -1 means the animator is not in that list, so exactly one of the two indices
        // may differ from -1.
        EXPECT_EQ(animator.GetUpdateListIndex() != -1, !c.fixed) << c.updateMode;
        EXPECT_EQ(animator.GetFixedUpdateListIndex() != -1, c.fixed) << c.updateMode;
        EXPECT_EQ(frame.size(), c.fixed ? 0u : 1u);
        EXPECT_EQ(fixed.size(), c.fixed ? 1u : 0u);
    }
    // The manager outlives the worlds, so this shows that destroying an animator also takes it off
    // the list.
    EXPECT_TRUE(AnimatorWorld::Manager().GetUpdateList().empty());
}

TEST(AnimatorLists, RemovingTheFirstOfThreeMovesTheThird)
{
    AnimatorWorld world;
    Animator& first = world.MakeAnimator();
    Animator& second = world.MakeAnimator();
    Animator& third = world.MakeAnimator();
    ASSERT_EQ(AnimatorWorld::Manager().GetUpdateList().size(), 3u);
    // The last entry fills the gap: [first, second, third] becomes [third, second]. The order of
    // the list is therefore not kept across a removal.
    first.SetEnabled(false);
    const auto& list = AnimatorWorld::Manager().GetUpdateList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], &third);
    // The moved animator's own index has to follow, from 2 to 0, or its later removal would hit
    // the wrong entry.
    EXPECT_EQ(third.GetUpdateListIndex(), 0);
    EXPECT_EQ(list[1], &second);
    EXPECT_EQ(second.GetUpdateListIndex(), 1);
    EXPECT_EQ(first.GetUpdateListIndex(), -1);
}

TEST(AnimatorLists, NoControllerReferenceIsNeverListed)
{
    AnimatorWorld world;
    // The last argument leaves the controller reference empty; the animator is otherwise active
    // and enabled.
    Animator& animator = world.MakeAnimator(0, 0, false);
    EXPECT_EQ(animator.GetUpdateListIndex(), -1);
    // Setting the reference is enough to be listed at once, with no new enable or activation.
    animator.SetController(PPtr<RuntimeAnimatorController>(world.m_Controller->GetInstanceID()));
    EXPECT_EQ(animator.GetUpdateListIndex(), 0);
}

TEST(AnimatorLists, EnableDisableDeactivateAndClearingTheControllerKeepAtMostOneEntry)
{
    enum Step
    {
        kDisable,
        kEnable,
        kDeactivate,
        kActivate,
        kClearController,
        kSetController,
    };
    // The orders mix steps that change nothing, such as enabling twice or activating an active
    // object, with steps taken while another condition is still missing. These are the cases where
    // an animator could be added twice or too early.
    const std::vector<std::vector<Step>> orders = {
        {kDisable, kEnable, kEnable, kDeactivate, kActivate, kClearController, kSetController},
        {kClearController, kDisable, kSetController, kEnable, kDeactivate, kEnable, kActivate},
        {kDeactivate, kClearController, kActivate, kSetController, kDisable, kActivate, kEnable},
        {kSetController, kSetController, kActivate, kDisable, kDisable, kEnable, kClearController}};
    for (const std::vector<Step>& order : orders)
    {
        AnimatorWorld world;
        Animator& animator = world.MakeAnimator();
        GameObject& gameObject = *animator.GetGameObjectPtr();
        // A small model of the three conditions, all true for an animator from MakeAnimator; each
        // step changes the real object and its flag together.
        bool enabled = true, active = true, controller = true;
        for (Step step : order)
        {
            switch (step)
            {
            case kDisable: animator.SetEnabled(false); enabled = false; break;
            case kEnable: animator.SetEnabled(true); enabled = true; break;
            case kDeactivate: gameObject.Deactivate(); active = false; break;
            case kActivate: gameObject.Activate(); active = true; break;
            case kClearController: animator.SetController(PPtr<RuntimeAnimatorController>()); controller = false; break;
            case kSetController:
                animator.SetController(PPtr<RuntimeAnimatorController>(world.m_Controller->GetInstanceID()));
                controller = true;
                break;
            }
            const size_t entries = AnimatorWorld::Manager().GetUpdateList().size();
            EXPECT_LE(entries, 1u);
            // Listed exactly when all three hold. In the second order, setting the controller
            // while disabled gives 0 entries, enabling gives 1, deactivating 0, enabling again
            // still 0, and activating 1.
            EXPECT_EQ(entries == 1, enabled && active && controller) << int(step);
        }
    }
    EXPECT_TRUE(AnimatorWorld::Manager().GetUpdateList().empty());
}

TEST(AnimatorLists, AfterLoadMovesAnAnimatorWhoseModeChanged)
{
    AnimatorWorld world;
    Animator& animator = world.MakeAnimator(0);
    ASSERT_EQ(animator.GetUpdateListIndex(), 0);
    // Written straight to the field, so the animator is still in the frame list until AfterLoad
    // looks at the mode again.
    animator.m_UpdateMode = Animator::kUpdateAnimatePhysics;
    animator.AfterLoad(0);
    // Leaving the old list matters as much as joining the new one: an animator in both would be
    // updated by both sets of passes.
    EXPECT_EQ(animator.GetUpdateListIndex(), -1);
    EXPECT_EQ(animator.GetFixedUpdateListIndex(), 0);
    EXPECT_TRUE(AnimatorWorld::Manager().GetUpdateList().empty());
    EXPECT_EQ(AnimatorWorld::Manager().GetFixedUpdateList().size(), 1u);
}

TEST(AnimatorLists, DestroyingLeavesTheList)
{
    AnimatorWorld world;
    Animator& animator = world.MakeAnimator();
    Animator& other = world.MakeAnimator();
    DestroyObjectChecked(animator.GetGameObjectPtr(), false);
    // The world's destructor destroys what its list holds, so the object destroyed here has to
    // come off it. It is the first entry because its animator was made first.
    world.m_GameObjects.erase(world.m_GameObjects.begin());
    ASSERT_EQ(AnimatorWorld::Manager().GetUpdateList().size(), 1u);
    // It was at index 1 and moved into the freed place.
    EXPECT_EQ(other.GetUpdateListIndex(), 0);
}

TEST(AnimatorBinding, EachPassRetriesUntilBoundAndAnInactiveObjectIsNotAsked)
{
    AnimatorWorld world;
    Animator& animator = world.MakeAnimator();
    // The one request so far came from adding the component in MakeAnimator. The probe gave no
    // binding set, so the animator is still unbound.
    const int afterLoad = world.m_Controller->m_BindingSetRequests;
    EXPECT_EQ(afterLoad, 1);
    // The link to the controller's user list exists even though binding failed.
    EXPECT_EQ(animator.GetControllerUserNode().GetTarget(), &world.m_Controller->GetUserList());
    Animator* one[] = {&animator};
    // One call with the first flag set and one with the second make two passes, and each asks
    // once: 1 + 2 = 3 requests in all.
    AnimatorManager::UpdateAnimators(one, 1, 0.016f, true, false, 0.016f);
    AnimatorManager::UpdateAnimators(one, 1, 0.016f, false, true, 0.016f);
    EXPECT_EQ(world.m_Controller->m_BindingSetRequests, afterLoad + 2);
    EXPECT_FALSE(animator.IsInitialized());

    world.m_Controller->m_AnswersBindingSet = true;
    AnimatorManager::UpdateAnimators(one, 1, 0.016f, true, true, 0.016f);
    // Both flags in one call still make two passes, so the count goes up by two more. The animator
    // is asked about again in each, even though the probe now answers.
    EXPECT_EQ(world.m_Controller->m_BindingSetRequests, afterLoad + 4);

    animator.GetGameObjectPtr()->Deactivate();
    // Taken after the deactivation, so the comparison covers just the Rebind and the two passes
    // that follow.
    const int inactive = world.m_Controller->m_BindingSetRequests;
    animator.Rebind();
    AnimatorManager::UpdateAnimators(one, 1, 0.016f, true, true, 0.016f);
    EXPECT_EQ(world.m_Controller->m_BindingSetRequests, inactive);
    // An inactive animator holds no link to the controller either, so the controller's user list
    // no longer names it.
    EXPECT_EQ(animator.GetControllerUserNode().GetTarget(), nullptr);
}

TEST(AnimatorBinding, EachModificationMessageUnlinksBothUserNodes)
{
    for (MessageIdentifier* message : {&kDidModifyAnimatorController, &kDidModifyMotion, &kDidModifyAvatar})
    {
        AnimatorWorld world;
        // A real avatar is needed here, because the user node links to a list inside it.
        auto* avatar = static_cast<Avatar*>(Object::Produce(Avatar::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        avatar->Reset();
        Animator& animator = world.MakeAnimator();
        animator.SetAvatar(PPtr<Avatar>(avatar->GetInstanceID()));
        // SetAvatar changed the reference; this call makes sure both user nodes are linked before
        // the message is sent.
        animator.Rebind();
        // Asserted first, since finding null afterwards proves nothing if the nodes were never
        // linked.
        ASSERT_EQ(animator.GetAvatarUserNode().GetTarget(), &avatar->GetUserList());
        ASSERT_EQ(animator.GetControllerUserNode().GetTarget(), &world.m_Controller->GetUserList());
        MessageData data;
        animator.SendMessage(*message, data);
        EXPECT_EQ(animator.GetAvatarUserNode().GetTarget(), nullptr) << message->messageName;
        EXPECT_EQ(animator.GetControllerUserNode().GetTarget(), nullptr) << message->messageName;
        // Checked from the controller's side as well: a leftover entry there would still point at
        // the animator.
        EXPECT_EQ(world.m_Controller->GetUserList().GetEntryCount(), 0u);
        // The animator goes before the avatar it refers to. The world's list is then cleared so
        // that its destructor does not destroy the same object again.
        DestroyObjectChecked(animator.GetGameObjectPtr(), false);
        world.m_GameObjects.clear();
        DestroySingleObject(avatar);
    }
}

struct FrameCase
{
    float deltaTime, timeScale;
    double unscaled;
    bool runs;
};

TEST(AnimatorManagerPasses, ShouldUpdateFrame)
{
    // Row by row: a normal frame runs; a scale of 0 runs while real time passes, and 1e-6 is
    // treated the same way; with no real time nothing runs; and a zero delta at scale 1 does not
    // run although real time passed.
    const FrameCase cases[] = {{0.016f, 1.0f, 0.016, true},
                               {0.0f, 0.0f, 0.016, true},
                               {0.0f, 1e-6f, 0.016, true},
                               {0.0f, 0.0f, 0.0, false},
                               {0.0f, 1.0f, 0.016, false}};
    for (const FrameCase& c : cases)
        EXPECT_EQ(AnimatorManager::ShouldUpdateFrame(c.deltaTime, c.timeScale, c.unscaled), c.runs)
            << c.deltaTime << " " << c.timeScale << " " << c.unscaled;
}

TEST(AnimatorManagerPasses, ManyAnimatorsAreEachAskedOncePerPass)
{
    AnimatorWorld world;
    std::vector<Animator*> animators;
    // Two more than kMaxStackJobRecords, so the batch does not fit in that many records.
    for (size_t i = 0; i < AnimatorManager::kMaxStackJobRecords + 2; ++i)
        animators.push_back(&world.MakeAnimator());
    AnimatorManager::UpdateAnimators(animators.data(), animators.size(), 0.016f, true, true, 0.016f);
    // Three requests for each animator: one when MakeAnimator added it, then one in each of the
    // two passes. They share one controller, so its counter holds the sum.
    EXPECT_EQ(world.m_Controller->m_BindingSetRequests, int(animators.size()) * 3);
}

// The real clock the passes' time manager samples.
double& PassClockNow()
{
    // The time manager takes a plain function, which cannot capture a fixture member, so the time
    // is kept in a static that the fixture moves.
    static double now = 0.0;
    return now;
}
double PassClock()
{
    return PassClockNow();
}

// The four passes called through the player loop's hooks, timed by a time manager on a clock
// the test moves; the controller's binding-set requests (one per retried Rebind) count them.
class AnimatorTimedPasses : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PassClockNow() = 1000.0;
        // Installed before the time manager is made, so it takes no sample from the machine's
        // clock.
        TimeManager::SetRealTimeFunction(&PassClock);
        m_World = std::make_unique<AnimatorWorld>();
        m_Time = static_cast<TimeManager*>(Object::Produce(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Time->Reset();
        // The hooks take no arguments, so the time manager has to be reachable through its manager
        // slot.
        SetManagerPtrByIndex(kManagerIndexTimeManager, m_Time);
        // The first update samples the clock, the second takes a nominal frame.
        m_Time->Update();
        Frame(0.02);
    }
    void TearDown() override
    {
        // The slot is emptied before the object is destroyed, so it never holds a dangling
        // pointer. The clock function is taken out last, when nothing in the fixture reads it any
        // more.
        SetManagerPtrByIndex(kManagerIndexTimeManager, nullptr);
        DestroySingleObject(m_Time);
        m_World.reset();
        TimeManager::SetRealTimeFunction(nullptr);
    }

    // Moves the clock first and then updates, so the time manager sees exactly this many seconds
    // since its last sample. Passing 0 gives a frame in which no real time went by.
    void Frame(double seconds)
    {
        PassClockNow() += seconds;
        m_Time->Update();
    }

    // A stored fixed step read without the consistency check, which would raise it to its minimum.
    void LoadFixedStep(float step)
    {
        // These three floats are all that the read consumes; the check on EndRead below expects
        // exactly their 12 bytes.
        const float stored[] = {step, 0.3333333f, 1.0f};
        // The spare byte keeps the end offset, 12, inside the single block of 13.
        std::vector<uint8_t> bytes(sizeof(stored) + 1);
        std::memcpy(bytes.data(), stored, sizeof(stored));
        uint8_t* block = bytes.data();
        MemoryCacherReadBlocks cacher(&block, sizeof(stored), bytes.size());
        StreamReadTransfer reader(0);
        reader.SetupRead(cacher, 0, sizeof(stored));
        m_Time->TransferStreamRead(reader);
        ASSERT_EQ(reader.EndRead(), sizeof(stored));
        m_Time->AfterLoad(0);
        // Confirms that a step of 0 survived loading. If it had been raised, the test would be
        // about some other step.
        ASSERT_EQ(m_Time->GetFixedDeltaTime(), step);
    }

    // The binding-set requests the two hooks of a phase make.
    int RunPhase(PlayerLoopHook pre, PlayerLoopHook post)
    {
        // A difference, so requests made earlier, by MakeAnimator or a previous phase, are left
        // out.
        const int before = m_World->m_Controller->m_BindingSetRequests;
        pre();
        post();
        return m_World->m_Controller->m_BindingSetRequests - before;
    }

    std::unique_ptr<AnimatorWorld> m_World;
    TimeManager* m_Time = nullptr;
};

TEST_F(AnimatorTimedPasses, AZeroFixedStepRunsNeitherFixedPass)
{
    m_World->MakeAnimator(Animator::kUpdateAnimatePhysics);
    ASSERT_EQ(AnimatorWorld::Manager().GetFixedUpdateList().size(), 1u);
    // The 0.02 round comes first and must give 2, which shows that the hooks reach this animator.
    // The 0 that follows is then the effect of the step, not of an animator that was never listed.
    for (float step : {0.02f, 0.0f})
    {
        LoadFixedStep(step);
        EXPECT_EQ(RunPhase(PlayerLoopHooks.AnimatorFixedStepPre, PlayerLoopHooks.AnimatorFixedStepPost),
                  step == 0.0f ? 0 : 2)
            << step;
    }
}

TEST_F(AnimatorTimedPasses, FramePassesRunWhileRealTimePassesAtTimeScaleZero)
{
    struct Case
    {
        float timeScale;
        double realSeconds;
        bool runs;
    };
    const Case cases[] = {{1.0f, 0.02, true}, {0.0f, 0.02, true}, {0.0f, 0.0, false}};
    m_World->MakeAnimator(Animator::kUpdateNormal);
    for (const Case& c : cases)
    {
        // The scale is set before the frame, because the update uses it to work out the delta
        // time.
        m_Time->SetTimeScale(c.timeScale);
        Frame(c.realSeconds);
        if (c.timeScale == 0.0f)
        {
            // Shows that the second case runs on real time alone, as its scaled delta is 0.
            ASSERT_EQ(m_Time->GetDeltaTime(), 0.0f);
        }
        // One animator asked once by each hook gives 2, and skipped passes give 0.
        EXPECT_EQ(RunPhase(PlayerLoopHooks.AnimatorUpdatePre, PlayerLoopHooks.AnimatorUpdatePost), c.runs ? 2 : 0)
            << c.timeScale << " " << c.realSeconds;
    }
}

struct CullingCase
{
    const char* name;
    int32_t mode;
    int renderers;
    bool visibleAfterSetUp;
};

TEST(AnimatorCulling, VisibilityFollowsTheRenderersBelow)
{
    // Mode 0 is visible with or without renderers. Modes 1 and 2 start invisible in both cases, so
    // having a renderer is not enough.
    const CullingCase cases[] = {{"never culls", 0, 0, true},
                                 {"writes without renderer", 1, 0, false},
                                 {"all without renderer", 2, 0, false},
                                 {"never culls with renderers", 0, 2, true},
                                 // Listed, but invisible until one of them is seen.
                                 {"writes with renderers", 1, 2, false},
                                 {"all with a renderer", 2, 1, false}};
    for (const CullingCase& c : cases)
    {
        AnimatorWorld world;
        Animator& animator = world.MakeAnimator(0, c.mode);
        // The children must exist before the call below, which walks the hierarchy to collect
        // their renderers.
        for (int i = 0; i < c.renderers; ++i)
            world.AddRendererChild(animator);
        animator.InitializeVisibilityCulling();
        EXPECT_EQ(animator.IsVisible(), c.visibleAfterSetUp) << c.name;
        // In mode 0 the list stays empty even with two renderers below, since visibility does not
        // depend on them.
        EXPECT_EQ(animator.GetRenderers().size(), c.mode == 0 ? 0u : size_t(c.renderers)) << c.name;
    }
}

TEST(AnimatorCulling, TwoRenderersOneTurningInvisible)
{
    AnimatorWorld world;
    Animator& animator = world.MakeAnimator(0, Animator::kCullWrites);
    MeshRenderer& a = world.AddRendererChild(animator, "A");
    MeshRenderer& b = world.AddRendererChild(animator, "B");
    animator.InitializeVisibilityCulling();
    ASSERT_EQ(animator.GetRenderers().size(), 2u);
    EXPECT_EQ(animator.GetRenderers()[0], &a); // depth first, children in order
    // Visible means that at least one renderer is. With both visible, losing one leaves the
    // animator visible, and losing the second clears it.
    a.RendererBecameVisible();
    b.RendererBecameVisible();
    EXPECT_TRUE(animator.IsVisible());
    a.RendererBecameInvisible();
    EXPECT_TRUE(animator.IsVisible());
    b.RendererBecameInvisible();
    EXPECT_FALSE(animator.IsVisible());
}

TEST(AnimatorCulling, DestroyingTheOnlyVisibleRendererClearsVisibility)
{
    AnimatorWorld world;
    Animator& animator = world.MakeAnimator(0, Animator::kCullAll);
    MeshRenderer& renderer = world.AddRendererChild(animator);
    animator.InitializeVisibilityCulling();
    renderer.RendererBecameVisible();
    ASSERT_TRUE(animator.IsVisible());
    // The animator has to drop the renderer and its share of the visibility together: a stale
    // entry would dangle, and a stale visible state could never be cleared by that renderer.
    DestroyObjectChecked(renderer.GetGameObjectPtr(), false);
    EXPECT_TRUE(animator.GetRenderers().empty());
    EXPECT_FALSE(animator.IsVisible());
}

TEST(AnimatorCulling, AddingARendererWalksAgainAndAnInactiveObjectDoesNot)
{
    AnimatorWorld world;
    Animator& animator = world.MakeAnimator(0, Animator::kCullWrites);
    GameObject& gameObject = *animator.GetGameObjectPtr();
    EXPECT_TRUE(animator.GetRenderers().empty());
    // Added to the animator's own game object, which shows that the walk starts there and not at
    // its children. No explicit set-up call is needed.
    AddComponentChecked(gameObject, MeshRenderer::kClassID, nullptr, nullptr, nullptr);
    EXPECT_EQ(animator.GetRenderers().size(), 1u);
    gameObject.Deactivate();
    // Deactivating empties the list, and the explicit call below does not fill it again while the
    // object is inactive.
    EXPECT_TRUE(animator.GetRenderers().empty());
    animator.InitializeVisibilityCulling();
    EXPECT_TRUE(animator.GetRenderers().empty());
}
} // namespace
