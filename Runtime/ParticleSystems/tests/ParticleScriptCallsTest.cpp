// The two internal calls on real wrappers, resolved through the registered table and through the
// scripting API's slots: a wrapper without a live system raises the null-reference exception
// before any wait; Play and Simulate wait for the frame's jobs first, Play on an inactive game
// object then does nothing; a destroyed listed system leaves the list.
#include "Runtime/ParticleSystems/tests/ParticleSystemTestSupport.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingManagerHooks.h"
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ParticleSystems/ParticleSystemBindings.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/tests/InternalCallTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using ScriptPlayCall = void(ScriptingObjectPtr);
using ScriptSimulateCall = void(ScriptingObjectPtr, float, bool);

// A Transform's class ID gets nullptr from this lookup, as does every ID but the two named here.
// SetUp installs SuperClassIDOf beside it as the parent lookup, and the tests still expect a
// Transform to get a wrapper.
ScriptingClassPtr ParticleScriptClassForClassID(int classID)
{
    if (classID == ParticleSystem::kClassID)
        return Managed::ClassOf<OrvexEngine::ParticleSystem>();
    return classID == Component::kClassID ? Managed::ClassOf<OrvexEngine::Component>() : nullptr;
}

// Walks the linked list of slots and compares the whole text, so the parameter list counts: a name
// without its "()" does not find the slot that has it. Returns nullptr when no slot matches.
InternalCallSlotBase* ParticleSlotNamed(const char* text)
{
    for (InternalCallSlotBase* slot = InternalCallSlotBase::First(); slot != nullptr; slot = slot->Next())
        if (std::strcmp(slot->GetText(), text) == 0)
            return slot;
    return nullptr;
}
} // namespace

class ParticleScriptCallsTest : public ParticleTest::ParticleWorld
{
protected:
    // The calls are registered before they are resolved, because ResolveInternalCall looks them up
    // by name. The class hooks are also in place before any test asks for a wrapper.
    void SetUp() override
    {
        ParticleWorld::SetUp();
        RegisterScriptApiClasses();
        RegisterParticleSystemInternalCalls();
        ScriptingManagerHooks hooks{};
        hooks.classForClassID = &ParticleScriptClassForClassID;
        hooks.parentClassID = &SuperClassIDOf;
        SetScriptingManagerHooks(&hooks);
        m_Play = ResolveInternalCall<ScriptPlayCall>("OrvexEngine.ParticleSystem::Internal_Play");
        m_Simulate = ResolveInternalCall<ScriptSimulateCall>("OrvexEngine.ParticleSystem::Internal_Simulate");
    }
    void TearDown() override
    {
        // The world goes down first and the hooks last, so they are still installed while the
        // world's objects are being torn down.
        ParticleWorld::TearDown();
        SetScriptingManagerHooks(nullptr);
    }

    static ScriptingObjectPtr Wrap(Object& object)
    {
        // EXPECT is used because ASSERT macros cannot stand in a function that returns a value. A
        // missing wrapper is recorded as a failure and the null is still returned to the test.
        ScriptingObjectPtr wrapper = ScriptingWrapperFor(&object);
        EXPECT_NE(wrapper, nullptr);
        return wrapper;
    }

    // A listed, playing system whose frame is begun and not finished (no workers: its job waits).
    ParticleSystem& BeginFrameWithAPlayingSystem()
    {
        ParticleSystem& busy = MakeSystem("Busy", 77);
        SetRate(busy, 10.0f);
        busy.Play();
        // The clock moves before Time is updated so that the begun frame has a time step; without
        // one the later checks that Busy's t grew could not hold.
        ParticleTest::WorldClockNow() += 0.05;
        m_Time->Update();
        // The frame is left open on purpose. The caller closes it, either with EndUpdateAll or
        // through a call that waits for the jobs.
        Registry().BeginUpdateAll();
        EXPECT_TRUE(Registry().IsUpdating());
        return busy;
    }

    ScriptPlayCall* m_Play = nullptr;
    ScriptSimulateCall* m_Simulate = nullptr;
};

TEST_F(ParticleScriptCallsTest, TheWrappersSlotsResolveToTheRegisteredCalls)
{
    // Slot texts carry the parameter types while the registered names do not. Both spellings have
    // to lead to the same function, which is compared by address below.
    InternalCallSlotBase* play = ParticleSlotNamed("OrvexEngine.ParticleSystem::Internal_Play()");
    InternalCallSlotBase* simulate =
        ParticleSlotNamed("OrvexEngine.ParticleSystem::Internal_Simulate(System.Single,System.Boolean)");
    ASSERT_NE(play, nullptr);
    ASSERT_NE(simulate, nullptr);
    EXPECT_EQ(play->GetFunction(), FindInternalCall("OrvexEngine.ParticleSystem::Internal_Play"));
    EXPECT_EQ(simulate->GetFunction(), FindInternalCall("OrvexEngine.ParticleSystem::Internal_Simulate"));
    EXPECT_EQ(m_Play, &ParticleSystemBindings::InternalPlay);
    EXPECT_EQ(m_Simulate, &ParticleSystemBindings::InternalSimulate);
}

TEST_F(ParticleScriptCallsTest, AWrapperWithoutALiveSystemRaisesBeforeAnyWait)
{
    // The wrappers are taken while the object still lives, and the destruction comes before the
    // frame is begun, so the IsUpdating checks in the loop concern only the two script calls.
    ParticleSystem& doomed = MakeSystem("Doomed", 5);
    ScriptingObjectPtr doomedWrapper = Wrap(doomed);
    ScriptingObjectPtr otherClass = Wrap(doomed.GetTransform());
    DestroyObjectChecked(&doomed.GetGameObject(), false);
    ParticleSystem& busy = BeginFrameWithAPlayingSystem();

    struct Case
    {
        const char* what;
        ScriptingObjectPtr wrapper;
    };
    const Case cases[] = {{"unbound", nullptr}, {"destroyed", doomedWrapper}, {"other class", otherClass}};
    for (const Case& c : cases)
    {
        const Raised play = CatchRaise([&] { m_Play(c.wrapper); });
        EXPECT_EQ(play.className, "NullReferenceException") << c.what;
        const Raised simulate = CatchRaise([&] { m_Simulate(c.wrapper, 1.0f, true); });
        EXPECT_EQ(simulate.className, "NullReferenceException") << c.what;
        EXPECT_TRUE(Registry().IsUpdating()) << c.what << ": nothing waited for the jobs";
    }
    // Exactly zero, since Busy's job has not run through any of the six raising calls; only the
    // EndUpdateAll below moves its time.
    EXPECT_EQ(busy.GetRuntime().t, 0.0f);
    Registry().EndUpdateAll();
    EXPECT_GT(busy.GetRuntime().t, 0.0f);
}

TEST_F(ParticleScriptCallsTest, PlayOnAnInactiveGameObjectDoesNothingButWaits)
{
    ParticleSystem& idle = MakeSystem("Idle", 9, false);
    ScriptingObjectPtr wrapper = Wrap(idle);
    ParticleSystem& busy = BeginFrameWithAPlayingSystem();
    // The frame is closed by this call alone, so IsUpdating turning false shows that the wait
    // comes before the test for an inactive game object. Index -1 means that Idle was not listed.
    m_Play(wrapper);
    EXPECT_FALSE(Registry().IsUpdating());
    EXPECT_GT(busy.GetRuntime().t, 0.0f) << "the frame's job ran first";
    EXPECT_FALSE(idle.IsPlaying());
    EXPECT_EQ(idle.GetRegistryIndex(), -1);
}

TEST_F(ParticleScriptCallsTest, PlayAndSimulateRunAfterTheJobs)
{
    ParticleSystem& system = MakeSystem("Scripted", 11);
    SetRate(system, 10.0f);
    ScriptingObjectPtr wrapper = Wrap(system);
    ParticleSystem& busy = BeginFrameWithAPlayingSystem();
    m_Play(wrapper);
    EXPECT_FALSE(Registry().IsUpdating());
    EXPECT_GT(busy.GetRuntime().t, 0.0f);
    EXPECT_TRUE(system.IsPlaying());
    EXPECT_GE(system.GetRegistryIndex(), 0);

    // Play already closed the first frame, so a second one is opened to show that Simulate waits
    // as well.
    BeginFrameWithAPlayingSystem();
    m_Simulate(wrapper, 0.5f, true);
    EXPECT_FALSE(Registry().IsUpdating());
    // Half a second at 10 particles a second gives about 5; asking for at least 4 leaves room for
    // one at the edge of the interval. Simulate also ends the playing state and takes the system
    // off the list.
    EXPECT_GE(system.GetParticleCount(), 4u);
    EXPECT_FALSE(system.IsPlaying());
    EXPECT_EQ(system.GetRegistryIndex(), -1);
}

TEST_F(ParticleScriptCallsTest, ADestroyedListedSystemIsGoneFromTheList)
{
    ParticleSystem& system = MakeSystem("Listed", 13);
    ScriptingObjectPtr wrapper = Wrap(system);
    m_Play(wrapper);
    ASSERT_EQ(Registry().Count(), 1u);
    BeginFrameWithAPlayingSystem();
    ASSERT_EQ(Registry().Count(), 2u);
    // Destroyed while the frame is still open: the count goes from 2 to 1 at once, and entry 0
    // must be a real system and not a hole left behind by the removed one.
    DestroyObjectChecked(&system.GetGameObject(), false);
    EXPECT_EQ(Registry().Count(), 1u);
    EXPECT_NE(Registry().At(0), nullptr);
    const Raised raised = CatchRaise([&] { m_Play(wrapper); });
    EXPECT_EQ(raised.className, "NullReferenceException");
    // Closing the frame and running a whole further one shows that the update still works after
    // the removal and that the destroyed system does not come back.
    Registry().EndUpdateAll();
    Frame(0.05);
    EXPECT_EQ(Registry().Count(), 1u);
}
