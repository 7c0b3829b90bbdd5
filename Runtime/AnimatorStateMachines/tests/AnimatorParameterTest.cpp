// Parameters, state requests and state queries of a bound Animator, natively and through the
// internal calls on real wrappers; the state pass's frame bookkeeping and root motion.
#include "Runtime/AnimatorStateMachines/tests/BindingTestSupport.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Runtime/AnimatorStateMachines/AnimatorScriptCalls.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingManagerHooks.h"
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/tests/InternalCallTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using namespace BindingTest;

namespace
{
// As the start time of GotoState this stands for no time given: a request for the current state is
// then dropped, and another state starts at 0.
constexpr float kMinusInfinity = -std::numeric_limits<float>::infinity();

// Parameters: float "Speed", bool "Jump", trigger "Go", float "Driven" and bool "DrivenBool"
// (both animated by the clip). Layer 0 plays machine 0 (_idle, _run); layer 1 is synced to it;
// layer 2 has no state machine; layer 3 plays machine 1 (_wave).
class ParameterTest : public ::testing::Test
{
protected:
    // The log callback is in place before the player is built, so errors logged while binding are
    // recorded as well.
    void SetUp() override
    {
        Errors().clear();
        SetLogCallback(&RecordError, false);
        AnimationClip& clip = m_Clips.Make(ClipSpec{"Drive", {AnimatorFloat("Driven"), AnimatorFloat("DrivenBool")}, 2, {}, -1});
        ControllerMaker maker(*m_Controller);
        // Values are stored per type in the order declared here, and triggers share the bool
        // array. So "Speed" and "Driven" are floats 0 and 1, and "Jump", "Go" and "DrivenBool" are
        // bools 0, 1 and 2. The tests use these indices directly, so a parameter inserted in
        // between would shift them.
        maker.Parameters({{"Speed", kFloatType}, {"Jump", kBoolType}, {"Go", kTriggerType}, {"Driven", kFloatType},
                          {"DrivenBool", kBoolType}})
            .Machines({{{"_idle", {}}, {"_run", {}}}, {{"_wave", {}}}})
            .Layers({{0}, {0, 1}, {0xFFFFFFFFu}, {1}})
            .Finish({&clip});
        m_Player = std::make_unique<Player>(*m_Controller);
        ASSERT_TRUE((*m_Player)->IsInitialized());
    }
    void TearDown() override
    {
        // The player goes first, while the controller and clips it was built on still exist and
        // errors are still recorded.
        m_Player.reset();
        SetLogCallback(nullptr, false);
    }
    // The first dereference gives the Player, the second its Animator.
    Animator& A() { return **m_Player; }
    const ValueArray& Values() { return *m_Player->Memory()->m_Values; }
    // There is one request record per layer, so a newer request on a layer replaces the older one.
    const animation::GotoStateInfo& Request(int layer)
    {
        return A().GetBindings().m_AvatarInput->m_GotoStateInfo[layer];
    }

    ControllerTest::ControllerHolder m_Controller;
    Clips m_Clips;
    std::unique_ptr<Player> m_Player;
};

struct ResultCase
{
    const char* what;
    // When false, the bindings are cleared before the write.
    bool bound;
    const char* parameter;
    bool setFloat; // else SetBool(true)
    int32_t result;
};

class ParameterResultTest : public ParameterTest, public ::testing::WithParamInterface<ResultCase>
{
};
} // namespace

TEST_P(ParameterResultTest, ResultCodes)
{
    const ResultCase& c = GetParam();
    if (!c.bound)
        A().ClearBindings();
    const uint32_t id = CRCKey(c.parameter);
    EXPECT_EQ(c.setFloat ? A().SetFloat(id, 3.0f) : A().SetBool(id, true), c.result) << c.what;
}

// The cases also fix the order of the checks: bindings, then existence, then curve, then type.
// SetFloat on "DrivenBool" breaks two rules, being driven and a bool, and must report the curve. A
// trigger counts as a bool for SetBool, whereas a bool does not pass for a float, nor a float for
// a bool.
INSTANTIATE_TEST_SUITE_P(
    Parameters, ParameterResultTest,
    ::testing::Values(ResultCase{"unbound", false, "Speed", true, kParameterNotInitialized},
                      ResultCase{"unknown", true, "Nope", true, kParameterNotFound},
                      ResultCase{"curve-driven float", true, "Driven", true, kParameterDrivenByCurve},
                      ResultCase{"curve-driven bool, before the type", true, "DrivenBool", true, kParameterDrivenByCurve},
                      ResultCase{"float on a bool", true, "Jump", true, kParameterTypeMismatch},
                      ResultCase{"float", true, "Speed", true, kParameterDone},
                      ResultCase{"bool on a trigger", true, "Go", false, kParameterDone},
                      ResultCase{"bool on a float", true, "Speed", false, kParameterTypeMismatch},
                      ResultCase{"bool unbound", false, "Jump", false, kParameterNotInitialized}));

TEST_F(ParameterTest, WritesLandInTheParameterValuesAndReadsFollowTheType)
{
    EXPECT_EQ(A().SetFloat(CRCKey("Speed"), 2.5f), kParameterDone);
    EXPECT_EQ(Values().m_FloatValues[0], 2.5f);
    EXPECT_EQ(A().SetTrigger(CRCKey("Go")), kParameterDone);
    // "Go" is the second bool-like parameter, hence index 1.
    EXPECT_TRUE(Values().m_BoolValues[1]);
    EXPECT_EQ(A().ResetTrigger(CRCKey("Go")), kParameterDone);
    EXPECT_FALSE(Values().m_BoolValues[1]);

    // Starts as true so that the check after the failed read proves the read wrote false rather
    // than left the variable alone.
    bool value = true;
    EXPECT_EQ(A().GetBool(CRCKey("Speed"), value), kParameterTypeMismatch);
    EXPECT_FALSE(value);
    // A curve-driven bool can be read: its stored byte.
    m_Player->Memory()->m_Values->m_BoolValues[2] = true;
    EXPECT_EQ(A().GetBool(CRCKey("DrivenBool"), value), kParameterDone);
    EXPECT_TRUE(value);
    // The value is true from the read before, so this again shows that a failed read resets it.
    EXPECT_EQ(A().GetBool(CRCKey("Nope"), value), kParameterNotFound);
    EXPECT_FALSE(value);
    // The result code is covered by the table above. Here the slot must still hold 0.5 and not 9.
    A().SetFloat(CRCKey("Driven"), 9.0f);
    EXPECT_EQ(Values().m_FloatValues[1], 0.5f) << "a driven parameter keeps its value";
}

TEST_F(ParameterTest, GotoStateOnAnUnknownStateLogsBothErrors)
{
    // Layer -1 searches the layers for the state. When none has it there is no layer to go on
    // with, so the layer check reports as well and one call gives two messages in this order.
    A().GotoState(-1, CRCKey("Missing"), 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(Errors(), (std::vector<std::string>{"Animator.GotoState: State could not be found", "Invalid Layer Index"}));
    Errors().clear();
    // "_run" does exist in the machine that layer 1 shares, but a synced layer takes no requests
    // of its own.
    A().GotoState(1, CRCKey("_run"), 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(Errors(), (std::vector<std::string>{"Calling Animator.GotoState on Synchronize layer"}));
    Errors().clear();
    // The controller has four layers, so 9 is out of range and only the layer check reports.
    A().GotoState(9, CRCKey("_run"), 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(Errors(), (std::vector<std::string>{"Invalid Layer Index"}));
    Errors().clear();
    A().GotoState(2, CRCKey("_run"), 0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(Errors().empty()) << "a layer without state machine is refused silently";
    // None of the four refused calls may leave a request behind on the first machine.
    EXPECT_FALSE(m_Player->Machine(0).m_ActiveGotoState);
}

TEST_F(ParameterTest, PlayAtMinusInfinityKeepsTheCurrentStateAndTheLastRequestWins)
{
    // A state can be named by the hash of its full path or of its short name, and both must be
    // recognised as the current state.
    A().GotoState(-1, FullPath("_idle"), kMinusInfinity, 0.0f, 0.0f);
    EXPECT_FALSE(m_Player->Machine(0).m_ActiveGotoState);
    A().GotoState(-1, CRCKey("_idle"), kMinusInfinity, 0.0f, 0.0f);
    EXPECT_FALSE(m_Player->Machine(0).m_ActiveGotoState) << "by name too";

    // "_run" is not the current state, so the request stands and minus infinity becomes a start
    // time of 0. The fourth argument arrives as the transition duration.
    A().GotoState(-1, CRCKey("_run"), kMinusInfinity, 0.25f, 0.5f);
    EXPECT_TRUE(m_Player->Machine(0).m_ActiveGotoState);
    EXPECT_EQ(Request(0).m_StateID, CRCKey("_run"));
    EXPECT_EQ(Request(0).m_NormalizedTime, 0.0f);
    EXPECT_EQ(Request(0).m_TransitionDuration, 0.25f);

    // "_wave" exists only in machine 1, which layer 3 plays, so the search passes over the first
    // three layers.
    A().GotoState(-1, CRCKey("_wave"), 0.75f, 0.0f, 0.0f);
    EXPECT_EQ(Request(3).m_StateID, CRCKey("_wave")) << "found on the first layer that has it";
    // This replaces the "_run" request on layer 0. "_idle" is still the current state, but with a
    // real start time of 0.5 the request is kept, unlike the two at the top.
    A().GotoState(0, FullPath("_idle"), 0.5f, 0.0f, 0.0f);
    EXPECT_EQ(Request(0).m_StateID, FullPath("_idle"));
    EXPECT_EQ(Request(0).m_NormalizedTime, 0.5f);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ParameterTest, StateInfoOfTheCurrentNextAndExitStates)
{
    // The times are written straight into the machine's memory, which gives exact values to
    // compare without playing any frames.
    m_Player->Machine(0).m_CurrentStatePreviousTime = 2.5f;
    m_Player->Machine(0).m_CurrentStateDuration = 1.25f;
    AnimatorStateInfo info;
    // The second argument picks the state: 0 the current one, 1 the next one and 2 the exit state.
    ASSERT_TRUE(A().GetAnimatorStateInfo(0, 0, info));
    EXPECT_EQ(uint32_t(info.m_FullPath), FullPath("_idle"));
    EXPECT_EQ(uint32_t(info.m_Name), CRCKey("_idle"));
    EXPECT_EQ(info.m_NormalizedTime, 2.5f);
    EXPECT_EQ(info.m_Length, 1.25f);
    EXPECT_EQ(info.m_Tag, 7);
    EXPECT_EQ(info.m_Loop, 1);
    EXPECT_FALSE(A().GetAnimatorStateInfo(0, 1, info)) << "no transition";
    // Both fields together fake a running transition from "_idle" to state 1, "_run". The hash
    // lookup then finds the next state as well as the current one.
    m_Player->Machine(0).m_InTransition = true;
    m_Player->Machine(0).m_NextStateIndex = 1;
    ASSERT_TRUE(A().GetStateInfoForLayerAndHash(0, FullPath("_run"), info));
    EXPECT_EQ(uint32_t(info.m_FullPath), FullPath("_run"));
    ASSERT_TRUE(A().GetAnimatorStateInfo(0, 2, info));
    // The exit state reports a normalized time of 1, not the 2.5 set for the current state.
    EXPECT_EQ(info.m_NormalizedTime, 1.0f);
    // An index of -1 means there is no current state, and the query must fail rather than index
    // the state array with it.
    m_Player->Machine(0).m_CurrentStateIndex = -1;
    EXPECT_FALSE(A().GetAnimatorStateInfo(0, 0, info));
    EXPECT_FALSE(A().GetAnimatorStateInfo(0, 3, info));
}

// ---------------------------------------------------------------------------------------------
// Frame bookkeeping and root motion.

TEST_F(ParameterTest, FirstEvaluationGoesZeroOneTwoAndSpeedScalesTheInputDelta)
{
    const animation::ControllerMemory* memory = m_Player->Memory();
    m_Player->Frame(0.0f);
    EXPECT_EQ(memory->m_FirstEval, 0) << "no time passed";
    // PrepareFrame alone takes the counter from 0 to 1. The step to 2 needs the evaluation that a
    // whole Frame adds, which is why the two are called separately here.
    A().PrepareFrame(0.02f);
    EXPECT_EQ(memory->m_FirstEval, 1);
    EXPECT_FLOAT_EQ(A().GetBindings().m_AvatarInput->m_DeltaTime, 0.02f);
    m_Player->Frame(0.02f);
    EXPECT_EQ(memory->m_FirstEval, 2);
    // The input delta is the frame time multiplied by the speed: 0.02 * 0 gives 0, and 0.02 * -1
    // gives -0.02, so a negative speed plays backwards.
    A().SetSpeed(0.0f);
    m_Player->Frame(0.02f);
    EXPECT_EQ(A().GetBindings().m_AvatarInput->m_DeltaTime, 0.0f);
    A().SetSpeed(-1.0f);
    m_Player->Frame(0.02f);
    EXPECT_FLOAT_EQ(A().GetBindings().m_AvatarInput->m_DeltaTime, -0.02f);
}

TEST_F(ParameterTest, TheAvatarMemorysFirstEvaluationSurvivesAPausedWrite)
{
    const animation::AvatarMemory& memory = *A().GetBindings().m_AvatarMemory;
    ASSERT_TRUE(memory.m_FirstEval);
    // A frame without time must not use up the flag, or the first frame in which time passes would
    // no longer count as the first.
    m_Player->Frame(0.0f);
    EXPECT_TRUE(memory.m_FirstEval) << "time scale 0";
    m_Player->Frame(0.016f);
    EXPECT_FALSE(memory.m_FirstEval);
}

TEST_F(ParameterTest, WithoutScriptOrBodyTheTransformTakesTheAvatarFrame)
{
    A().m_ApplyRootMotion = true;
    animation::AvatarMemory& memory = *A().GetBindings().m_AvatarMemory;
    // The frame and the delta disagree on purpose. The transform must end at x 1, taken from the
    // frame; adding the delta as well would give 1.5.
    memory.m_AvatarX.t = {1.0f, 2.0f, 3.0f, 0.0f};
    A().m_DeltaPosition = Vector3f(0.5f, 0.0f, 0.0f);
    A().ApplyRootMotion();
    Transform& transform = *m_Player->GetGameObject().QueryTransform();
    EXPECT_EQ(transform.GetPosition(), Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(memory.m_AvatarX.t.x, 1.0f) << "the frame is read back from the transform";

    // With root motion off the direction is reversed: the transform stays where it is, and the
    // frame's 9 is overwritten with the transform's 1.
    A().m_ApplyRootMotion = false;
    memory.m_AvatarX.t = {9.0f, 9.0f, 9.0f, 0.0f};
    A().ApplyRootMotion();
    EXPECT_EQ(transform.GetPosition(), Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(memory.m_AvatarX.t.x, 1.0f);
}

// ---------------------------------------------------------------------------------------------
// The internal calls on real wrappers.

namespace
{
// Tells the scripting side which managed class wraps a native class. Transform is included because
// one test passes a transform's wrapper where an animator is expected; other class IDs get null.
ScriptingClassPtr AnimatorScriptClassForClassID(int classID)
{
    if (classID == Animator::kClassID)
        return Managed::ClassOf<OrvexEngine::Animator>();
    return classID == Transform::kClassID ? Managed::ClassOf<OrvexEngine::Transform>() : nullptr;
}

class AnimatorCallsTest : public ParameterTest
{
protected:
    // The order matters: the base set-up creates the animator, and the wrapper can only be made
    // once that exists and the hooks can name its managed class.
    void SetUp() override
    {
        RegisterScriptApiClasses();
        RegisterAnimatorInternalCalls();
        ScriptingManagerHooks hooks{};
        hooks.classForClassID = &AnimatorScriptClassForClassID;
        hooks.parentClassID = &SuperClassIDOf;
        SetScriptingManagerHooks(&hooks);
        ParameterTest::SetUp();
        m_Self = ScriptingWrapperFor(&A());
        ASSERT_NE(m_Self, nullptr);
    }
    void TearDown() override
    {
        // The animator is destroyed with the hooks still set. They are global, so they are cleared
        // afterwards to keep them out of later tests.
        ParameterTest::TearDown();
        SetScriptingManagerHooks(nullptr);
    }
    // The call is looked up by name only, so the compiler cannot check Signature against the
    // registered function. A wrong one would call through a mismatched pointer type.
    template <class Signature> Signature* Call(const char* method)
    {
        return ResolveInternalCall<Signature>((std::string("OrvexEngine.Animator::") + method).c_str());
    }
    ScriptingObjectPtr m_Self = nullptr;
};
} // namespace

TEST_F(AnimatorCallsTest, TheThirteenCallsReachTheAnimator)
{
    // Managed code has no unsigned hash here, so the CRC is passed as a signed int; the cast keeps
    // its bits.
    Call<void(ScriptingObjectPtr, int32_t, float)>("SetFloatID")(m_Self, int32_t(CRCKey("Speed")), 4.0f);
    EXPECT_EQ(Values().m_FloatValues[0], 4.0f);
    Call<void(ScriptingObjectPtr, int32_t, bool)>("SetBoolID")(m_Self, int32_t(CRCKey("Jump")), true);
    EXPECT_TRUE(Call<bool(ScriptingObjectPtr, int32_t)>("GetBoolID")(m_Self, int32_t(CRCKey("Jump"))));
    Call<void(ScriptingObjectPtr, ScriptingStringPtr)>("SetTriggerString")(m_Self, ScriptingStringNew("Go"));
    EXPECT_TRUE(Values().m_BoolValues[1]);
    Call<void(ScriptingObjectPtr, ScriptingStringPtr)>("ResetTriggerString")(m_Self, ScriptingStringNew("Go"));
    EXPECT_FALSE(Values().m_BoolValues[1]);
    Call<void(ScriptingObjectPtr, int32_t)>("SetTriggerID")(m_Self, int32_t(CRCKey("Go")));
    EXPECT_TRUE(Values().m_BoolValues[1]);
    Call<void(ScriptingObjectPtr, int32_t)>("ResetTriggerID")(m_Self, int32_t(CRCKey("Go")));
    EXPECT_FALSE(Values().m_BoolValues[1]);
    // A null name hashes to 0, which no parameter has.
    Call<void(ScriptingObjectPtr, ScriptingStringPtr)>("SetTriggerString")(m_Self, nullptr);
    EXPECT_EQ(Call<int32_t(ScriptingStringPtr)>("StringToHash")(nullptr), 0);
    // A full path is the layer's name, a dot and the state's name. The result is cast back to
    // unsigned to compare with the native hash.
    EXPECT_EQ(uint32_t(Call<int32_t(ScriptingStringPtr)>("StringToHash")(ScriptingStringNew("Base Layer._idle"))),
              FullPath("_idle"));

    Call<void(ScriptingObjectPtr, float)>("set_speed")(m_Self, -1.0f);
    EXPECT_EQ(A().m_Speed, -1.0f);
    // Play takes no transition values, yet its request lands in the same per-layer record as that
    // of GotoState.
    Call<void(ScriptingObjectPtr, int32_t, int32_t, float)>("Play")(m_Self, int32_t(CRCKey("_run")), 0, 0.25f);
    EXPECT_EQ(Request(0).m_StateID, CRCKey("_run"));
    EXPECT_EQ(Request(0).m_NormalizedTime, 0.25f);

    const AnimatorStateInfo current =
        Call<AnimatorStateInfo(ScriptingObjectPtr, int32_t)>("GetCurrentAnimatorStateInfo")(m_Self, 0);
    EXPECT_EQ(uint32_t(current.m_FullPath), FullPath("_idle"));
    // No transition is running. The native query would return false here, while the script call
    // has no such result and hands back a zeroed struct.
    const AnimatorStateInfo next = Call<AnimatorStateInfo(ScriptingObjectPtr, int32_t)>("GetNextAnimatorStateInfo")(m_Self, 0);
    EXPECT_EQ(next.m_FullPath, 0);
    EXPECT_EQ(next.m_Length, 0.0f);
    // Layer 2 has no state machine, so it too gives zeros.
    const AnimatorStateInfo none =
        Call<AnimatorStateInfo(ScriptingObjectPtr, int32_t)>("GetCurrentAnimatorStateInfo")(m_Self, 2);
    EXPECT_EQ(none.m_Name, 0);
    EXPECT_TRUE(Errors().empty()) << "zeroed silently";

    // Comparing the wrappers themselves checks identity: the call must return the controller's
    // existing managed object, not a second one for it.
    EXPECT_EQ(Call<ScriptingObjectPtr(ScriptingObjectPtr)>("get_runtimeAnimatorController")(m_Self),
              ScriptingWrapperFor(m_Controller.Get()));
}

TEST_F(AnimatorCallsTest, ANullDestroyedOrOtherAnimatorRaises)
{
    // A live wrapper of the wrong type, so the check cannot stop at the object being non-null.
    ScriptingObjectPtr other = ScriptingWrapperFor(m_Player->GetGameObject().QueryTransform());
    ASSERT_NE(other, nullptr);
    auto setFloat = Call<void(ScriptingObjectPtr, int32_t, float)>("SetFloatID");
    auto play = Call<void(ScriptingObjectPtr, int32_t, int32_t, float)>("Play");
    for (ScriptingObjectPtr self : {ScriptingObjectPtr(nullptr), other})
    {
        EXPECT_EQ(CatchRaise([&] { setFloat(self, 1, 1.0f); }).className, "NullReferenceException");
        EXPECT_EQ(CatchRaise([&] { play(self, 1, 0, 0.0f); }).className, "NullReferenceException");
    }
    // This destroys the native animator while m_Self still refers to its managed wrapper, which is
    // the state a script is in when it holds on to a destroyed object.
    m_Player.reset();
    EXPECT_EQ(CatchRaise([&] { setFloat(m_Self, 1, 1.0f); }).className, "NullReferenceException");
}

namespace
{
// Handing out a reference lets the test set the time, while VisibleClock below has the plain
// function form that the time manager takes. The clock stands still unless the test moves it.
double& VisibleClockNow()
{
    static double now = 0.0;
    return now;
}

double VisibleClock()
{
    return VisibleClockNow();
}
} // namespace

TEST_F(ParameterTest, TurningVisibleRunsOneUpdateAndSingleClipSamplingBindsTheAvatarSide)
{
    if (!IsWorldPlaying())
        GTEST_SKIP() << "the immediate update belongs to a playing world";
    VisibleClockNow() = 500.0;
    TimeManager::SetRealTimeFunction(&VisibleClock);
    auto* time = static_cast<TimeManager*>(Object::Produce(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    time->Reset();
    // The immediate update gets its frame time from the registered manager, so this must happen
    // before the animator turns visible.
    SetManagerPtrByIndex(kManagerIndexTimeManager, time);
    // Two updates are needed to get a delta: the first takes 500.0 as its starting point, the
    // second sees 500.02 and so about 0.02 s.
    time->Update();
    VisibleClockNow() += 0.02;
    time->Update();
    // With a delta of 0 the first-evaluation counter would stay at 0, and the checks below would
    // fail for the wrong reason.
    ASSERT_GT(time->GetDeltaTime(), 0.0f);

    // Hidden first, so that the next call is a real change from invisible to visible; hiding
    // itself runs no update.
    A().SetVisible(false);
    EXPECT_EQ(m_Player->Memory()->m_FirstEval, 0);
    A().SetVisible(true);
    EXPECT_EQ(m_Player->Memory()->m_FirstEval, 2) << "a state pass with time passing ran";
    EXPECT_FALSE(A().GetBindings().m_AvatarMemory->m_FirstEval) << "and a write pass";
    A().SetVisible(true);
    EXPECT_EQ(m_Player->Memory()->m_FirstEval, 2);

    // Unregistered before it is destroyed, so that the manager table never points to a dead
    // object. The clock is global as well and is put back to null.
    SetManagerPtrByIndex(kManagerIndexTimeManager, nullptr);
    DestroySingleObject(time);
    TimeManager::SetRealTimeFunction(nullptr);

    AnimationClip& clip = m_Clips.Make(ClipSpec{"Single", {Bind("Hips", 1)}, 3, {}, -1});
    EXPECT_FALSE(A().SampleSingleClip(&clip, 0.5f));
    EXPECT_TRUE(A().IsInitialized()) << "its own bindings stay";
}

TEST_F(ParameterTest, WithoutAJobSchedulerThePassesRunTheJobsInline)
{
    // The player makes no scheduler.
    if (JobSchedulerExists())
        DestroyJobScheduler();
    // This value is a marker. The evaluation writes the frame's own delta over it, which is zero,
    // so a remaining 1 would mean that the job was never run.
    A().m_DeltaPosition = Vector3f(1.0f, 0.0f, 0.0f);
    m_Player->Frame(0.02f);
    EXPECT_EQ(A().m_DeltaPosition, Vector3f(0.0f, 0.0f, 0.0f)) << "the evaluation job ran";
    EXPECT_EQ(m_Player->Memory()->m_FirstEval, 2);
    // Leaves the process with a scheduler again, since the one destroyed above was shared by all
    // tests.
    CreateJobScheduler(1);
}
