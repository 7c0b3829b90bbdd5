// The legacy animation: wrap modes, the state's event walks, receivers, fades, weights and
// blending, the resolver and the Animation component.

#include "Runtime/AnimationData/AnimationWrapMode.h"
#include "Runtime/AnimationData/LegacyCurveBinding.h"
#include "Runtime/AnimationData/tests/AnimationClipTestSupport.h"
#include "Runtime/AnimationData/tests/LegacyAnimationTestSupport.h"
#include "Runtime/MeshRendering/MeshRenderer.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/ObjectModel/AnimationStateNetworkProvider.h"
#include "Runtime/ObjectModel/ClassIDs.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace LegacyTest;

namespace
{
// Returned by value, so a result kept by a test does not change when later events are logged.
std::vector<std::string> Log()
{
    return CallLog();
}

// Steps the state to global time t.
bool StepTo(AnimationState& state, Animation& component, double t)
{
    // t is an absolute time, not a delta: stepping to 0.5 and then to 1.3 moves a state of speed 1
    // by 0.8. The result is AdvanceTime's own, which is true when the step ended the state.
    return state.AdvanceTime(t, component);
}
} // namespace

// Checks WrapTime alone, without a clip or state. Loop and ping-pong fold the time into [start,
// stop], once clamps it at both ends and the default mode passes it through.
TEST(LegacyWrapTime, MapsTimesByMode)
{
    struct Case
    {
        float t, start, stop;
        int32_t mode;
        float expected;
    };
    // Loop on [0, 2]: 5 less two passes of 2 gives 1, -0.5 counts back from the end to 1.5, and 2
    // itself already belongs to the next pass and gives 0. Ping-pong has a period of 4: 3 is one
    // past the turn, so 2 - 1 = 1, while 5 is 1 into the next period. Once keeps 2 at 2, where
    // loop gives 0.
    const Case cases[] = {
        {5.0f, 0, 2, kWrapLoop, 1.0f},
        {-0.5f, 0, 2, kWrapLoop, 1.5f},
        {2.0f, 0, 2, kWrapLoop, 0.0f},
        {3.0f, 0, 2, kWrapPingPong, 1.0f},
        {5.0f, 0, 2, kWrapPingPong, 1.0f},
        {3.0f, 0, 2, kWrapOnce, 2.0f},
        {-1.0f, 0, 2, kWrapOnce, 0.0f},
        {2.0f, 0, 2, kWrapOnce, 2.0f},
        {3.0f, 0, 2, kWrapDefault, 3.0f},
        {2.0f, 0, 2, kWrapClampForever, 2.0f},
        // An empty range gives its start, not NaN.
        {3.0f, 1, 1, kWrapLoop, 1.0f},
        {3.0f, 1, 1, kWrapPingPong, 1.0f},
        {0.5f, 1, 1, kWrapLoop, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(WrapTime(c.t, c.start, c.stop, c.mode), c.expected)
            << c.t << " on [" << c.start << ", " << c.stop << "] mode " << c.mode;
}

// Calls the clip's event walk directly, so the two times, the inclusive flag and the direction are
// set by hand instead of by a state's cursor.
TEST(LegacyClipWalk, FiresEventsBetweenTwoTimes)
{
    struct Case
    {
        // inclusive concerns the event exactly at from; one at to fires without it, as 0.5 -> 1
        // shows. With from equal to to, nothing fires even when inclusive.
        float from, to;
        bool inclusive, reverse;
        std::vector<float> events;
        std::vector<std::string> expected;
    };
    const std::vector<float> ends = {0.5f, 1.0f};
    // For the two walks across the clip's end. Forward, from > to means the end was crossed: 0.9
    // -> 0.1 fires 0.95, then 0.05, but not the event exactly at 0.1. In reverse, from < to means
    // the start was crossed: 0.1 -> 0.9 fires 0.05, then 0.95.
    const std::vector<float> wrap = {0.05f, 0.1f, 0.95f};
    const std::vector<Case> cases = {
        {0.5f, 0.5f, true, false, ends, {}},
        {0.5f, 1.0f, false, false, ends, {"R.Ev(1)"}},
        {0.5f, 1.0f, true, false, ends, {"R.Ev(0.5)", "R.Ev(1)"}},
        {0.9f, 0.1f, false, false, wrap, {"R.Ev(0.95)", "R.Ev(0.05)"}},
        {1.0f, 0.5f, false, true, ends, {"R.Ev(0.5)"}},
        {1.0f, 0.5f, true, true, ends, {"R.Ev(1)", "R.Ev(0.5)"}},
        {0.1f, 0.9f, false, true, wrap, {"R.Ev(0.05)", "R.Ev(0.95)"}},
    };
    for (const Case& c : cases)
    {
        LegacyWorld world;
        world.AddReceiver();
        AnimationClip& clip = world.MakeClip("Walk", 1.0f, c.events);
        // The log is shared between cases and tests, so it is emptied just before the call under
        // test.
        CallLog().clear();
        clip.FireAnimationEvents(c.from, c.to, *world.m_Animation, nullptr, nullptr, c.inclusive, c.reverse);
        EXPECT_EQ(Log(), c.expected) << c.from << " -> " << c.to;
    }
}

// Fixture for the tests that step one state over a clip with events. Play must come first in a
// test, since m_State has no clip before it.
class LegacyStateWalk : public ::testing::Test
{
protected:
    // Starts the state at global time 0 and enables it, so the first StepTo to t covers t seconds.
    // With the default length of 1, global times map easily to clip times. The log is cleared last
    // so that it holds only what the steps fire.
    AnimationState& Play(const std::vector<float>& events, int32_t mode, float length = 1.0f)
    {
        m_World.AddReceiver();
        AnimationClip& clip = m_World.MakeClip("Walk", length, events);
        m_State.Init("Walk", &clip, 0.0, mode, false);
        m_State.SetEnabled(true);
        CallLog().clear();
        return m_State;
    }
    LegacyWorld m_World;
    // Declared after m_World on purpose to be kept: members are destroyed in reverse order, so the
    // state goes before the world that made its clip.
    AnimationState m_State;
};

// The step 0.5 -> 1.3 passes the end at 1: first 0.8 fires on the old pass, then 0.2 on the new
// one, and the time ends at 1.3 - 1 = 0.3. The 0.2 fired by the first step is cleared away before.
TEST_F(LegacyStateWalk, LoopCrossedForwardFiresBothSidesInOneStep)
{
    AnimationState& state = Play({0.2f, 0.8f}, kWrapLoop);
    StepTo(state, *m_World.m_Animation, 0.5);
    CallLog().clear();
    StepTo(state, *m_World.m_Animation, 1.3);
    EXPECT_EQ(Log(), (std::vector<std::string>{"R.Ev(0.8)", "R.Ev(0.2)"}));
    EXPECT_NEAR(state.m_WrappedTime, 0.3f, 1e-5f);
}

// A receiver may not destroy its object at once: the states being walked would go with it. The
// refusal is logged, the walk goes on and the earlier permission comes back after the call.
TEST_F(LegacyStateWalk, AReceiverCannotDestroyItsObjectImmediately)
{
    AnimationState& state = Play({0.2f, 0.4f}, kWrapOnce);
    LogCapture capture;
    std::vector<bool> forbidden;
    SetAction("R.Ev",
              [&](RecordingCall&)
              {
                  forbidden.push_back(IsDestroyImmediateDisallowed());
                  // The refused call leaves the object alive, which the second event at 0.4 and
                  // the rest of the test depend on.
                  DestroyObjectChecked(m_World.m_GameObject, false);
                  return nullptr;
              });
    ASSERT_FALSE(IsDestroyImmediateDisallowed());
    // One step crosses 0.2 and 0.4, so the action runs twice. Both runs must find destruction
    // forbidden, which shows that the first refusal does not end the ban early.
    StepTo(state, *m_World.m_Animation, 0.5);
    // The action captures locals of this test by reference, so it is removed before they go out of
    // scope.
    SetAction("R.Ev", nullptr);
    EXPECT_EQ(forbidden, (std::vector<bool>{true, true}));
    EXPECT_FALSE(IsDestroyImmediateDisallowed());
    const std::string refusal =
        "Destroying GameObjects immediately is not permitted during physics trigger/contact, "
        "animation event callbacks or OnValidate. You must use Destroy instead.";
    EXPECT_EQ(LogCapture::Messages(kLogTypeError), (std::vector<std::string>{refusal, refusal}));
    EXPECT_EQ(Log().size(), 2u);
}

// A step covers its start exclusively and its end inclusively: 0 -> 0.5 fires the event at 0.5,
// and 0.5 -> 0.6 must not fire it a second time.
TEST_F(LegacyStateWalk, EventAtTheNewTimeFiresNowNotNextStep)
{
    AnimationState& state = Play({0.5f}, kWrapLoop);
    StepTo(state, *m_World.m_Animation, 0.5);
    EXPECT_EQ(Log(), (std::vector<std::string>{"R.Ev(0.5)"}));
    StepTo(state, *m_World.m_Animation, 0.6);
    EXPECT_EQ(Log().size(), 1u);
}

TEST_F(LegacyStateWalk, PingPongEventAtTheEndFiresOncePerTurn)
{
    AnimationState& state = Play({1.0f}, kWrapPingPong);
    // The clip times are 0.6, 0.8, 0.2, 0.4, 1.0 and 0.8. The first turn lies inside the step 0.6
    // -> 1.2; the second is hit exactly at 3.0, and the step to 3.2 that leaves it must not fire
    // the event again.
    for (double t : {0.6, 1.2, 1.8, 2.4, 3.0, 3.2})
        StepTo(state, *m_World.m_Animation, t);
    EXPECT_EQ(Log(), (std::vector<std::string>{"R.Ev(1)", "R.Ev(1)"}));
}

// A receiver may call back into the state that is being walked. Its SetTime must win over the time
// the step was about to store, and the rest of the step is dropped, so 0.4 does not fire.
TEST_F(LegacyStateWalk, ReceiverSettingTheTimeStopsTheWalkAndKeepsItsTime)
{
    AnimationState& state = Play({0.2f, 0.4f}, kWrapLoop);
    SetAction("R.Ev",
              [&](RecordingCall&)
              {
                  state.SetTime(0.1f);
                  return nullptr;
              });
    StepTo(state, *m_World.m_Animation, 0.5);
    EXPECT_EQ(Log(), (std::vector<std::string>{"R.Ev(0.2)"}));
    EXPECT_FLOAT_EQ(state.m_WrappedTime, 0.1f);
    SetAction("R.Ev", nullptr);
    // The next step locates from the time the receiver set.
    StepTo(state, *m_World.m_Animation, 0.65);
    // The step lasts 0.15 and starts from 0.1, so it ends at 0.25 and crosses 0.2 again. Had the
    // walk gone on from its old place, 0.4 would have been next.
    EXPECT_EQ(Log(), (std::vector<std::string>{"R.Ev(0.2)", "R.Ev(0.2)"}));
}

// The receiver stops the state in the middle of a walk. The cursor then rests at the event that
// stopped it, so that a later change of speed can go on from there in either direction without
// repeating it.
TEST_F(LegacyStateWalk, SpeedZeroHoldsTheCursorAndMinusOneResumesWithThePreviousEvent)
{
    AnimationState& state = Play({0.2f, 0.4f, 0.6f}, kWrapLoop);
    SetAction("R.Ev",
              [&](RecordingCall& call)
              {
                  // The argument entry holds the address of the float. An exact comparison works
                  // because the event value comes from the same literal.
                  if (*static_cast<float*>(call.args[0]) == 0.4f)
                      state.SetSpeed(0.0f);
                  return nullptr;
              });
    StepTo(state, *m_World.m_Animation, 0.5);
    EXPECT_EQ(Log(), (std::vector<std::string>{"R.Ev(0.2)", "R.Ev(0.4)"}));
    EXPECT_EQ(state.GetCursor(), AnimationState::kCursorHeld);
    // The state stays at the event's time, not at 0.5 where the step would have ended.
    EXPECT_FLOAT_EQ(state.m_WrappedTime, 0.4f);
    SetAction("R.Ev", nullptr);
    // At speed 0 the global time moves on while the clip time stays at 0.4, so the next step lasts
    // 0.3 and not 0.8.
    StepTo(state, *m_World.m_Animation, 1.0);
    EXPECT_EQ(Log().size(), 2u);
    state.SetSpeed(-1.0f);
    // Backward from 0.4 by 0.3 gives 0.1. That crosses 0.2, which fires; 0.4 is where the state
    // stood and does not fire again.
    StepTo(state, *m_World.m_Animation, 1.3);
    EXPECT_EQ(Log(), (std::vector<std::string>{"R.Ev(0.2)", "R.Ev(0.4)", "R.Ev(0.2)"}));
}

// Covers two ways of not moving: a clamped state that has reached its end, and a state with speed
// 0.
TEST_F(LegacyStateWalk, EndedAndStillStatesFireNothing)
{
    AnimationState& clamped = Play({0.5f, 1.0f}, kWrapClampForever);
    StepTo(clamped, *m_World.m_Animation, 1.5);
    EXPECT_EQ(Log(), (std::vector<std::string>{"R.Ev(0.5)", "R.Ev(1)"}));
    // The time has been held at 1 since the step before, so the event at 1 must not fire on later
    // steps although the state is still there.
    StepTo(clamped, *m_World.m_Animation, 2.5);
    EXPECT_EQ(Log().size(), 2u);

    CallLog().clear();
    clamped.SetTime(0.0f);
    clamped.SetSpeed(0.0f);
    const double before = clamped.m_LastGlobalTime;
    StepTo(clamped, *m_World.m_Animation, 4.0);
    EXPECT_TRUE(Log().empty());
    EXPECT_FLOAT_EQ(clamped.m_WrappedTime, 0.0f);
    // The global time is taken over even when nothing moves. Otherwise the whole pause would count
    // as elapsed once the speed is set again.
    EXPECT_GT(clamped.m_LastGlobalTime, before);
}

TEST_F(LegacyStateWalk, FailedLocateFiresNothingUntilTheNextLocate)
{
    // Playing backward from 0.9 after the only event behind: none lies ahead; the stale index
    // from the forward pass must not fire it.
    AnimationState& state = Play({0.5f}, kWrapDefault);
    StepTo(state, *m_World.m_Animation, 0.6);
    EXPECT_EQ(Log().size(), 1u);
    state.SetTime(0.3f);
    state.SetSpeed(-1.0f);
    // The step lasts 0.1 and goes from 0.3 back to 0.2. The event at 0.5 lies behind that
    // direction, so the search finds none ahead and the cursor says so instead of keeping an old
    // index.
    StepTo(state, *m_World.m_Animation, 0.7);
    EXPECT_EQ(Log().size(), 1u);
    EXPECT_EQ(state.GetCursor(), AnimationState::kCursorNoneAhead);
}

// Mode 3 stands for a value that the state does not know. The event at 0.2 is not fired, but the
// time still runs on without wrapping.
TEST_F(LegacyStateWalk, UnknownModeLogsEachMovingStep)
{
    LogCapture capture;
    AnimationState& state = Play({0.2f}, 3);
    StepTo(state, *m_World.m_Animation, 0.5);
    // A step of no length returns before the mode is looked at, so three steps give two messages.
    StepTo(state, *m_World.m_Animation, 0.5);
    StepTo(state, *m_World.m_Animation, 0.7);
    EXPECT_EQ(LogCapture::Messages(kLogTypeError),
              (std::vector<std::string>{"Unknown wrapMode", "Unknown wrapMode"}));
    EXPECT_TRUE(Log().empty());
    EXPECT_FLOAT_EQ(state.m_WrappedTime, 0.7f);
}

// Runs one event through a state for each method signature. The receiver kind is chosen by the
// method's parameter: the event's float, int, string or object, the event itself, or nothing.
TEST(LegacyReceivers, CallsAcceptedKindsAndReportsTheOthers)
{
    struct Case
    {
        const char* function;
        std::string call; // expected log entry, empty: none
        bool failure;
    };
    // The expected arguments come from the event set up below: its time value 0.5, the int 7 and
    // the string "text". No object is set, so OnObject gets null. A bool parameter and two
    // parameters are both refused.
    const Case cases[] = {
        {"NoArg", "R.NoArg", false},
        {"OnFloat", "R.OnFloat(0.5)", false},
        {"OnInt", "R.OnInt(7)", false},
        {"OnString", "R.OnString(\"text\")", false},
        {"OnEvent", "R.OnEvent(AnimationEvent)", false},
        {"OnObject", "R.OnObject(null)", false},
        {"OnEnum", "R.OnEnum(<LegacyReceiverEnum>)", false},
        {"OnBool", "", true},
        {"OnTwo", "", true},
    };
    for (const Case& c : cases)
    {
        LegacyWorld world;
        LogCapture capture;
        world.AddReceiver("R");
        // Disabled, to show that the enabled flag of a script does not keep events from it. Calls
        // come in the order in which the receivers were added.
        world.AddReceiver("S", false);
        AnimationClip& clip = world.MakeClip("Kinds", 1.0f, {0.5f}, c.function);
        clip.m_Events[0].intParameter = 7;
        clip.m_Events[0].data = "text";
        // Starts at a value that is not expected, so a call that never reaches the action is
        // noticed.
        int32_t source = -1;
        ScriptingObjectPtr sender = nullptr;
        SetAction("R.OnEvent",
                  [&](RecordingCall& call)
                  {
                      // The argument is a pointer to the managed object, so the native view of its
                      // fields begins after the object header.
                      auto* fields = reinterpret_cast<AnimationEventScriptFields*>(
                          static_cast<char*>(call.args[0]) + Managed::kObjectHeaderSize);
                      source = fields->m_Source;
                      sender = fields->m_StateSender;
                      return nullptr;
                  });
        AnimationState state;
        state.Init("Kinds", &clip, 0.0, kWrapOnce, false);
        state.SetEnabled(true);
        CallLog().clear();
        state.AdvanceTime(0.7, *world.m_Animation);
        if (c.failure)
        {
            const std::string text =
                std::string("Failed to call AnimationEvent ") + c.function +
                " of class LegacyEventReceiver.\nThe function must have either 0 or 1 "
                "parameters and the parameter can only be: string, float, int, enum, Object "
                "and AnimationEvent.";
            // Both receivers (the disabled one too) report it.
            EXPECT_EQ(LogCapture::Messages(kLogTypeError), (std::vector<std::string>{text, text}))
                << c.function;
            EXPECT_TRUE(Log().empty()) << c.function;
        }
        else
        {
            std::string second = c.call;
            // The two entries differ in the receiver's name alone, so the second is made by
            // changing the first letter.
            second.replace(0, 1, "S");
            EXPECT_EQ(Log(), (std::vector<std::string>{c.call, second})) << c.function;
        }
        if (std::string(c.function) == "OnEvent")
        {
            EXPECT_EQ(source, kAnimationEventLegacy);
            EXPECT_NE(sender, nullptr);
            void* native = nullptr;
            // The sender is a managed object whose first field is the native pointer. It is copied
            // out by bytes after the header and must be the state that was stepped, not a copy of
            // it.
            std::memcpy(&native, reinterpret_cast<char*>(sender) + Managed::kObjectHeaderSize,
                        sizeof(native));
            EXPECT_EQ(native, &state);
        }
    }
}

// Unlike a disabled script, an inactive object blocks the call: FireEvent reports false and logs
// no call.
TEST(LegacyReceivers, InactiveObjectReceivesNothing)
{
    LegacyWorld world;
    world.AddReceiver();
    AnimationClip& clip = world.MakeClip("Off", 1.0f, {0.5f}, "NoArg");
    world.m_GameObject->Deactivate();
    CallLog().clear();
    EXPECT_FALSE(FireEvent(clip.m_Events[0], *world.m_Animation, nullptr, nullptr, nullptr));
    EXPECT_TRUE(Log().empty());
}

// Each block uses its own state, so flags, weights and times do not carry over; the clip and the
// clock are shared through the world.
TEST(LegacyStateFades, FadesEndFadesAndSpeedChanges)
{
    LegacyWorld world;
    AnimationClip& clip = world.MakeClip("Fade", 1.0f);
    // A fade of at most 0.001 s completes at the next fade step.
    for (float length : {0.0f, 0.001f})
    {
        AnimationState state;
        state.Init("Fade", &clip, 0.0, kWrapLoop, false);
        state.FadeTo(1.0f, length, false);
        // The 0.02 s step is longer than both fades. The weight must land on 1 exactly, without a
        // division by the zero length, and the fading flag must go.
        state.UpdateFading(0.02f, false);
        EXPECT_FLOAT_EQ(state.m_Weight, 1.0f);
        EXPECT_FALSE(state.HasFlag(AnimationState::kFading));
    }
    {
        // A slower fade to the same target keeps the faster one.
        AnimationState state;
        state.Init("Fade", &clip, 0.0, kWrapLoop, false);
        state.FadeTo(1.0f, 0.5f, false);
        const float fast = state.m_FadeSpeed;
        state.FadeTo(1.0f, 2.0f, false);
        EXPECT_FLOAT_EQ(state.m_FadeSpeed, fast);
    }
    // These modes have no end. At 5 s a 1 s clip is well past its length, yet the state stays
    // enabled, reports no end and starts no end fade.
    for (int32_t mode : {kWrapLoop, kWrapPingPong, kWrapClampForever})
    {
        AnimationState state;
        state.Init("Fade", &clip, 0.0, mode, false);
        state.SetEnabled(true);
        state.SetWeightImmediate(1.0f, false);
        EXPECT_FALSE(state.AdvanceTime(5.0, *world.m_Animation)) << mode;
        EXPECT_FALSE(state.HasFlag(AnimationState::kEndFadeStarted)) << mode;
        EXPECT_TRUE(state.GetEnabled()) << mode;
    }
    {
        AnimationState state;
        state.Init("Fade", &clip, 0.0, kWrapOnce, false);
        state.SetEnabled(true);
        state.SetWeightImmediate(1.0f, false);
        EXPECT_FALSE(state.AdvanceTime(0.9, *world.m_Animation));
        // The step 0.9 -> 1.2 passes the end at 1. AdvanceTime returns true for that step, the
        // state disables itself, and the stopped time is the clip's end, not the 1.2 the step
        // asked for.
        EXPECT_TRUE(state.AdvanceTime(1.2, *world.m_Animation));
        EXPECT_FALSE(state.GetEnabled());
        EXPECT_FLOAT_EQ(state.m_StoppedTime, 1.0f);
    }
    {
        // Enabling after a pause sees no elapsed time.
        AnimationState state;
        state.Init("Fade", &clip, 0.0, kWrapLoop, false);
        // The state was made at time 0. Enabling takes the clock's time as the new base, so
        // advancing to 10 gives 0 elapsed seconds instead of 10.
        world.m_Clock.m_Time = 10.0;
        state.SetEnabled(true);
        state.AdvanceTime(10.0, *world.m_Animation);
        EXPECT_FLOAT_EQ(float(state.m_Time), 0.0f);
        // The clock belongs to the shared world and is set back for the blocks that follow.
        world.m_Clock.m_Time = 0.0;
    }
    {
        AnimationState clone;
        clone.Init("Fade - Queued Clone", &clip, 0.0, kWrapOnce, true);
        clone.SetFlag(AnimationState::kAutoCleanup, true);
        // A queued clone that has not started is not enabled. Stopping it must not mark it for
        // destruction, or it would be lost before its turn; once it has been enabled, the same
        // call does mark it.
        clone.Stop();
        EXPECT_FALSE(clone.HasFlag(AnimationState::kPendingDestroy));
        clone.SetEnabled(true);
        clone.Stop();
        EXPECT_TRUE(clone.HasFlag(AnimationState::kPendingDestroy));
    }
    {
        AnimationState state;
        state.Init("Fade", &clip, 0.0, kWrapOnce, false);
        state.SetTime(0.5f);
        state.SetCursor(AnimationState::kCursorValid);
        EXPECT_FLOAT_EQ(state.m_StopTime, 1.0f);
        // A change of direction moves the stop time from the clip's end, 1, to its start, 0. The
        // cursor was found for the forward direction, so it must be located again.
        state.SetSpeed(-1.0f);
        EXPECT_EQ(state.GetCursor(), AnimationState::kCursorLocate);
        EXPECT_FLOAT_EQ(state.m_StopTime, 0.0f);
    }
}

// Feeds bare states to the weight calculation. The input must be sorted with higher layers first,
// since a lower layer shares what the layers above leave over.
TEST(LegacyWeights, LayersTakeWeightFirst)
{
    struct Case
    {
        std::vector<std::pair<int, float>> states; // layer, weight (sorted: higher layer first)
        std::vector<float> expected;
    };
    // A lone weight of 0.3 is raised to the full 1. A higher layer at 1 leaves nothing below it. A
    // higher layer at 0.25 leaves 0.75, which two equal states split into 0.375 each. A weight of
    // 0.00001 counts as none and gives 0 instead of being scaled up.
    const std::vector<Case> cases = {
        {{{0, 0.3f}}, {1.0f}},
        {{{1, 1.0f}, {0, 1.0f}}, {1.0f, 0.0f}},
        {{{1, 0.25f}, {0, 1.0f}, {0, 1.0f}}, {0.25f, 0.375f, 0.375f}},
        {{{0, 0.00001f}}, {0.0f}},
    };
    for (const Case& c : cases)
    {
        // Sized once and not grown afterwards, so the pointers taken to its elements stay valid.
        std::vector<AnimationState> states(c.states.size());
        std::vector<AnimationState*> pointers;
        // Bytes rather than bool, because std::vector<bool> has no plain array to pass on.
        std::vector<uint8_t> takesPart(c.states.size(), 1);
        for (size_t i = 0; i < c.states.size(); ++i)
        {
            states[i].m_Layer = c.states[i].first;
            states[i].m_Weight = c.states[i].second;
            pointers.push_back(&states[i]);
        }
        std::vector<float> out(c.states.size());
        CalculateLegacyWeights(pointers.data(), int(pointers.size()), takesPart.data(), out.data());
        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_NEAR(out[i], c.expected[i], 1e-6f) << "case " << &c - cases.data() << " state " << i;
    }
}

namespace
{
// Makes a clip that holds one rotation for its whole length: both keys have the same value and
// zero slopes, so the sampled time does not matter.
AnimationClip& RotationClip(LegacyWorld& world, const char* name, const Quaternionf& q)
{
    AnimationClip& clip = world.MakeClip(name, 1.0f);
    clip.m_PositionCurves.clear();
    QuaternionCurve rotation;
    rotation.curve.AddKey(
        KeyframeTpl<Quaternionf>(0.0f, q, Quaternionf(0, 0, 0, 0), Quaternionf(0, 0, 0, 0)));
    rotation.curve.AddKey(
        KeyframeTpl<Quaternionf>(1.0f, q, Quaternionf(0, 0, 0, 0), Quaternionf(0, 0, 0, 0)));
    clip.m_RotationCurves.push_back(rotation);
    // Called once the final curves are in place; curves changed after it would not be seen by that
    // pass.
    clip.AfterLoad(0);
    return clip;
}
} // namespace

// Blends two clips of equal weight, so the result depends on how the quaternions are summed and
// not on the weights.
TEST(LegacyBlend, RotationsAlignSignsAndCancellingSumsGiveIdentity)
{
    const float s = std::sqrt(0.5f);
    struct Case
    {
        Quaternionf a, b;
        Quaternionf expected;
    };
    // The first pair is q and -q, which are the same rotation: a plain sum would be zero, so one
    // sign has to be flipped first. The second pair sums to zero whatever the signs, and a zero
    // quaternion cannot be normalized, so the identity is used.
    const Case cases[] = {
        {Quaternionf(0, s, 0, s), Quaternionf(0, -s, 0, -s), Quaternionf(0, s, 0, s)},
        {Quaternionf(0, 0, 0, 0), Quaternionf(0, 0, 0, 0), Quaternionf(0, 0, 0, 1)},
    };
    for (const Case& c : cases)
    {
        LegacyWorld world;
        world.SetClips({&RotationClip(world, "A", c.a), &RotationClip(world, "B", c.b)});
        Animation& animation = *world.m_Animation;
        for (AnimationState* state :
             std::vector<AnimationState*>{animation.GetState("A"), animation.GetState("B")})
        {
            state->SetEnabled(true);
            state->SetWeightImmediate(1.0f, false);
        }
        animation.Sample();
        const Quaternionf q = world.m_GameObject->GetTransform().GetLocalRotation();
        EXPECT_NEAR(q.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(q.y, c.expected.y, 1e-5f);
        EXPECT_NEAR(q.z, c.expected.z, 1e-5f);
        EXPECT_NEAR(q.w, c.expected.w, 1e-5f);
    }
}

// Poses the same states twice, through Sample and through BlendAllStates, and compares the
// positions.
TEST(LegacyBlend, FastAndGeneralPathsAgree)
{
    LegacyWorld world;
    world.SetClips({&world.MakeClip("A", 1.0f), &world.MakeClip("B", 2.0f), &world.MakeClip("C", 4.0f)});
    Animation& animation = *world.m_Animation;
    // With the layers below, A on layer 1 takes 0.2. B and C share the remaining 0.8 in the ratio
    // 0.5 to 1, so about 0.267 and 0.533.
    const float weights[] = {0.2f, 0.5f, 1.0f};
    const int layers[] = {1, 0, 0};
    int i = 0;
    for (const char* name : {"A", "B", "C"})
    {
        AnimationState* state = animation.GetState(name);
        state->SetEnabled(true);
        state->SetWeightImmediate(weights[i], false);
        state->m_Layer = layers[i++];
        state->SetTime(0.7f);
    }
    animation.Sample();
    const Vector3f fast = world.m_GameObject->GetTransform().GetLocalPosition();
    // Moves the object away so that the second blend has to write the position itself and cannot
    // pass on the first result.
    world.m_GameObject->GetTransform().SetLocalPosition(Vector3f(9, 9, 9));
    animation.BlendAllStates();
    const Vector3f general = world.m_GameObject->GetTransform().GetLocalPosition();
    // Checked against a fixed value too, since two paths that went wrong in the same way would
    // still agree.
    EXPECT_NEAR(fast.x, 0.7f, 1e-5f);
    EXPECT_NEAR(general.x, fast.x, 1e-6f);
    EXPECT_NEAR(general.y, fast.y, 1e-6f);
}

TEST(LegacyResolver, BindsAttributesByKind)
{
    LegacyWorld world;
    struct Case
    {
        int32_t classID;
        const char* attribute;
        bool bound;
        uint32_t kind, component;
        uintptr_t material;
    };
    // A leading [n] picks the material and defaults to 0. The last letter gives the component, a
    // being 3; scale.x is 0 and offset.y is 3, as scale and offset share one vector. Refused are
    // .rgb, which names no single component, an index too large for an integer, and an unclosed
    // bracket. A whole scale has its own kind, while m_LocalPosition.y is bound as a plain float.
    const Case cases[] = {
        {kMaterialClassID, "[1]._Color.a", true, kBindMaterialColor, 3, 1},
        {kMaterialClassID, "_MainTex.offset.y", true, kBindMaterialScaleOffset, 3, 0},
        {kMaterialClassID, "_MainTex.scale.x", true, kBindMaterialScaleOffset, 0, 0},
        {kMaterialClassID, "_Color.rgb", false, 0, 0, 0},
        {kMaterialClassID, "[99999999999]._Color.a", false, 0, 0, 0},
        {kMaterialClassID, "[2_Color", false, 0, 0, 0},
        {kMaterialClassID, "_Glossiness", true, kBindMaterialFloat, 0, 0},
        {kGameObjectClassID, "m_IsActive", true, kBindGameObjectActive, 0, 0},
        {kTransformClassID, "m_LocalScale", true, kBindTransformScale, 0, 0},
        {kTransformClassID, "m_LocalPosition.y", true, kBindFloat, 0, 0},
        {111, "m_Enabled", true, kBindFloatToBool, 0, 0},
        {111, "m_Missing", false, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        // The material cases get the Animation component as their target. That suffices here
        // because binding by name does not look at a renderer's materials.
        Object* target = c.classID == kGameObjectClassID ? static_cast<Object*>(world.m_GameObject)
                         : c.classID == kTransformClassID
                             ? static_cast<Object*>(&world.m_GameObject->GetTransform())
                             : static_cast<Object*>(world.m_Animation);
        void* slot = nullptr;
        uint32_t type = 0;
        EXPECT_EQ(BindGenericProperty(GetBindingTypeTreeCache(), c.classID, *target, c.attribute, slot, type),
                  c.bound)
            << c.attribute;
        if (!c.bound)
            continue;
        // type packs the kind and the component into one number, so they are read through their
        // own helpers.
        EXPECT_EQ(BindKind(type), c.kind) << c.attribute;
        if (c.classID == kMaterialClassID)
        {
            EXPECT_EQ(BindComponent(type), c.component) << c.attribute;
            // For materials the slot carries the material's index as an integer, not an address,
            // and must not be dereferenced.
            EXPECT_EQ(uintptr_t(slot), c.material) << c.attribute;
        }
    }
    // A float field's slot is the field itself.
    void* slot = nullptr;
    uint32_t type = 0;
    Transform& transform = world.m_GameObject->GetTransform();
    ASSERT_TRUE(BindGenericProperty(GetBindingTypeTreeCache(), kTransformClassID, transform,
                                    "m_LocalPosition.y", slot, type));
    // The address lies inside the transform, so the slot is good only as long as the transform
    // lives.
    EXPECT_EQ(slot, &transform.GetLocalPosition().y);
}

// Material curves and renderer culling look for any renderer kind on the object.
TEST(LegacyResolver, MaterialCurvesBindTheObjectsRenderer)
{
    LegacyWorld world;
    GameObject* body = CreateGameObject("Body", 1, 0, "Transform", "MeshRenderer", nullptr);
    body->GetTransform().SetParent(&world.m_GameObject->GetTransform());
    CurveKey key;
    key.path = "Body";
    key.classID = kMaterialClassID;
    key.attribute = "_Color.a";
    BoundCurveRecord record;
    ASSERT_TRUE(BindCurveKey(GetBindingTypeTreeCache(), key, record, world.m_GameObject->GetTransform()));
    // The key names the material class, but the target stored is the renderer that holds the
    // material.
    EXPECT_EQ(record.targetObject, body->QueryComponent<MeshRenderer>());
    // An empty path means the animated object itself. The renderer on its child is not searched
    // for.
    key.path = "";
    EXPECT_FALSE(BindCurveKey(GetBindingTypeTreeCache(), key, record, world.m_GameObject->GetTransform()))
        << "the animated object has no renderer";
}

TEST(LegacyResolver, MissingBlendShapeChannelFallsToTheTypeTree)
{
    LegacyWorld world;
    LegacyBlendShapeHooks hooks;
    // The hook answers with a channel index, or -1 for a name it does not know. It ignores the
    // object, so any target will do in this test.
    hooks.findChannel = [](Object&, const char* name) { return std::string(name) == "Smile" ? 0 : -1; };
    SetLegacyBlendShapeHooks(hooks);
    void* slot = nullptr;
    uint32_t type = 0;
    EXPECT_TRUE(BindGenericProperty(GetBindingTypeTreeCache(), 137, *world.m_Animation, "blendShape.Smile",
                                    slot, type));
    EXPECT_EQ(BindKind(type), kBindBlendShape);
    // With no channel found, the name is looked up as an ordinary field. No such field exists, so
    // the binding fails rather than using -1 as an index.
    EXPECT_FALSE(BindGenericProperty(GetBindingTypeTreeCache(), 137, *world.m_Animation, "blendShape.Frown",
                                     slot, type));
    // The hooks are global, so they are cleared for the tests that run after this one.
    SetLegacyBlendShapeHooks(LegacyBlendShapeHooks());
}

// A bound record keeps a raw pointer to its target. Once that object is destroyed, the record must
// be resolved again before anything is written through it.
TEST(LegacyResolver, DestroyedTargetRebindsAtTheNextSample)
{
    LegacyWorld world;
    GameObject* child = CreateGameObject("Child", 1, 0, "Transform", nullptr);
    child->GetTransform().SetParent(&world.m_GameObject->GetTransform());
    world.SetClips({&world.MakeClip("Child", 1.0f, {}, "Ev", true, "Child")});
    Animation& animation = *world.m_Animation;
    animation.Play("Child", Animation::kStopSameLayer);
    animation.Sample();
    ASSERT_EQ(animation.GetBoundCurves().size(), 1u);
    EXPECT_EQ(animation.GetBoundCurves()[0].targetObject, &child->GetTransform());
    DestroyObjectChecked(child, false);
    animation.Sample();
    // The curve keeps its record although its path no longer leads anywhere; it is marked unbound
    // so that sampling passes over it.
    ASSERT_EQ(animation.GetBoundCurves().size(), 1u);
    EXPECT_EQ(animation.GetBoundCurves()[0].bindType, uint32_t(kUnbound));
}

// Play on one layer: the named state jumps to full weight, its neighbour b is disabled, emptied of
// weight and rewound to 0, and c on layer 1 keeps its weight and time.
TEST(LegacyComponent, PlayStopsOtherStatesOfTheLayer)
{
    LegacyWorld world;
    world.SetClips({&world.MakeClip("A", 1.0f), &world.MakeClip("B", 1.0f), &world.MakeClip("C", 1.0f)});
    Animation& animation = *world.m_Animation;
    AnimationState* a = animation.GetState("A");
    AnimationState* b = animation.GetState("B");
    AnimationState* c = animation.GetState("C");
    c->m_Layer = 1;
    for (AnimationState* state : {a, b, c})
    {
        state->SetEnabled(true);
        state->SetWeightImmediate(0.5f, false);
        state->SetTime(0.5f);
    }
    EXPECT_TRUE(animation.Play("A", Animation::kStopSameLayer));
    EXPECT_TRUE(a->GetEnabled());
    EXPECT_FLOAT_EQ(a->m_Weight, 1.0f);
    EXPECT_FALSE(b->GetEnabled());
    EXPECT_FLOAT_EQ(b->m_Weight, 0.0f);
    EXPECT_FLOAT_EQ(b->GetTime(), 0.0f);
    EXPECT_TRUE(c->GetEnabled());
    EXPECT_FLOAT_EQ(c->m_Weight, 0.5f);
    EXPECT_FLOAT_EQ(c->GetTime(), 0.5f);
}

// A queued state is a clone beside the original, so the same clip can wait while its own state
// still plays.
TEST(LegacyComponent, QueuedClonesWaitAndDirectPlayCancelsThem)
{
    LegacyWorld world;
    AnimationClip& loop = world.MakeClip("Loop", 1.0f);
    loop.m_WrapMode = kWrapLoop;
    AnimationClip& once = world.MakeClip("Once", 1.0f);
    once.m_WrapMode = kWrapOnce;
    world.SetClips({&loop, &once});
    Animation& animation = *world.m_Animation;

    animation.Play("Loop", Animation::kStopSameLayer);
    AnimationState* clone = animation.PlayQueued("Once", 0.0f, Animation::kQueueCompleteOthers, 0);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->m_Name, "Once - Queued Clone");
    // The loop has no end, so a clone that waits for the others to complete stays queued however
    // many passes go by.
    for (double t : {0.5, 1.5, 3.0})
        animation.UpdateAnimation(t);
    EXPECT_FALSE(clone->GetEnabled());
    EXPECT_EQ(animation.GetQueueSize(), 1u);

    // Behind a Once state the clone starts when the remaining time reaches its fade.
    animation.Play("Once", Animation::kStopSameLayer);
    EXPECT_EQ(animation.GetQueueSize(), 0u); // the direct play cancelled it
    AnimationState* second = animation.PlayQueued("Once", 0.3f, Animation::kQueueCompleteOthers, 0);
    AnimationState* first = animation.GetState("Once");
    // Sets the base of the next step by hand, so that the update to 3.5 advances the state by 0.5
    // and not by the time since the world's clock.
    first->m_LastGlobalTime = 3.0;
    // At 3.5 the 1 s clip has 0.5 s left, more than the 0.3 s fade, so the clone waits. At 3.75 it
    // has 0.25 s left, and the clone starts.
    animation.UpdateAnimation(3.5);
    EXPECT_FALSE(second->GetEnabled());
    animation.UpdateAnimation(3.75);
    EXPECT_TRUE(second->GetEnabled());
    EXPECT_TRUE(animation.IsPlaying("Once"));
}

TEST(LegacyComponent, StoredCullingTypesAndBadInput)
{
    LegacyWorld world;
    LogCapture capture;
    AnimationClip& motion = world.MakeClip("Motion", 1.0f, {}, "Ev", false);
    world.SetClips({&motion, &world.MakeClip("Legacy", 1.0f)});
    Animation& animation = *world.m_Animation;
    // The clip not marked as legacy gets a warning and no state, so one state remains. Its index
    // is 0, which makes -1 and 1 the nearest indices out of range.
    EXPECT_EQ(animation.GetStateCount(), 1);
    EXPECT_EQ(LogCapture::Messages(kLogTypeWarning),
              (std::vector<std::string>{
                  "The AnimationClip 'Motion' used by the Animation component 'Animated' must "
                  "be marked as Legacy."}));
    EXPECT_EQ(animation.GetStateAtIndex(-1), nullptr);
    EXPECT_EQ(animation.GetStateAtIndex(1), nullptr);
    animation.Play("Nothing", Animation::kStopSameLayer);
    EXPECT_EQ(
        LogCapture::Messages(kLogTypeError),
        (std::vector<std::string>{"The animation state Nothing could not be played because it couldn't be "
                                  "found!\nPlease attach an animation clip with the name 'Nothing' or call "
                                  "this function only for existing animations."}));
}

// Takes the culling type through a write and a read. 2 and 3 come back as 1, while 5 is kept, so
// the reading does not clamp to a highest value.
TEST(LegacyComponent, StoredCullingTypesTwoAndThreeReadAsOne)
{
    struct Case
    {
        int32_t stored, read;
    };
    const Case cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {5, 5}};
    for (const Case& c : cases)
    {
        LegacyWorld world;
        Animation& animation = *world.m_Animation;
        animation.m_CullingType = c.stored;
        BlockMemoryCacheWriter writer(kMemSerialization);
        StreamWriteTransfer write(0);
        write.SetupWrite(writer);
        animation.TransferStreamWrite(write);
        write.CompleteWriting();
        std::vector<uint8_t> bytes = ClipTest::CollectBlocks(writer);
        // Adds one byte of padding. From here on the stream's length is bytes.size() - 1, which is
        // what the reader is given and what EndRead must return.
        bytes.resize(bytes.size() + 1);
        uint8_t* block = bytes.data();
        MemoryCacherReadBlocks cacher(&block, bytes.size() - 1, bytes.size());
        // Overwritten so that the value checked below has to come from the stream.
        animation.m_CullingType = -1;
        StreamReadTransfer read(0);
        read.SetupRead(cacher, 0, bytes.size() - 1);
        animation.TransferStreamRead(read);
        EXPECT_EQ(read.EndRead(), bytes.size() - 1);
        EXPECT_EQ(animation.m_CullingType, c.read) << c.stored;
    }
}

// Visibility follows the renderers below the object, which has none of its own. It must hold as
// long as one of them is seen, so the events are sent overlapping.
TEST(LegacyComponent, RendererCullingFollowsTheRenderersBelow)
{
    LegacyWorld world;
    GameObject* body = CreateGameObject("Body", 1, 0, "Transform", "MeshRenderer", nullptr);
    body->GetTransform().SetParent(&world.m_GameObject->GetTransform());
    GameObject* hat = CreateGameObject("Hat", 1, 0, "Transform", "MeshRenderer", nullptr);
    hat->GetTransform().SetParent(&body->GetTransform());
    world.SetClips({&world.MakeClip("Run", 1.0f)});
    Animation& animation = *world.m_Animation;
    animation.m_CullingType = 1;
    animation.BuildAnimationStates();
    EXPECT_FALSE(animation.IsVisible()) << "no renderer seen yet";
    MeshRenderer& bodyRenderer = *body->QueryComponent<MeshRenderer>();
    MeshRenderer& hatRenderer = *hat->QueryComponent<MeshRenderer>();
    hatRenderer.RendererBecameVisible();
    EXPECT_TRUE(animation.IsVisible()) << "a renderer two levels down counts";
    bodyRenderer.RendererBecameVisible();
    // The hat goes while the body is still seen. Taking over just the last event would wrongly
    // hide the animation here.
    hatRenderer.RendererBecameInvisible();
    EXPECT_TRUE(animation.IsVisible());
    bodyRenderer.RendererBecameInvisible();
    EXPECT_FALSE(animation.IsVisible());
}

TEST(LegacyComponent, TheNetworkProviderReadsAndWritesStates)
{
    LegacyWorld world;
    world.SetClips({&world.MakeClip("A", 2.0f), &world.MakeClip("B", 2.0f)});
    IAnimationStateNetworkProvider* provider = GetAnimationStateNetworkProvider();
    ASSERT_NE(provider, nullptr);
    Animation& animation = *world.m_Animation;
    ASSERT_EQ(provider->GetStateCount(animation), 2);
    // The two records differ in all three fields, so states mixed up by index would show. Both
    // times lie inside the 2 s clips.
    const AnimationStateNetworkRecord written[] = {{true, 0.75f, 1.5f}, {false, 0.25f, 0.5f}};
    provider->WriteStates(animation, written, 2);
    AnimationStateNetworkRecord read[2];
    provider->ReadStates(animation, read, 2);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(read[i].enabled, written[i].enabled);
        EXPECT_FLOAT_EQ(read[i].weight, written[i].weight);
        EXPECT_FLOAT_EQ(read[i].time, written[i].time);
    }
}

// A range of length 0 gives loop and ping-pong nothing to divide by. The time has to stay at the
// start over several steps, and the event at 0 must not fire on any of them.
TEST(LegacyStateSteps, EmptyRangeLoopsAndPingPongsStayAtTheStart)
{
    LegacyWorld world;
    world.AddReceiver();
    AnimationClip& clip = world.MakeClip("Empty", 0.0f, {0.0f});
    // Makes sure that the clip really has an empty range, since the steps below would prove
    // nothing otherwise.
    ASSERT_EQ(clip.GetRange(), std::make_pair(0.0f, 0.0f));
    for (int32_t mode : {kWrapLoop, kWrapPingPong})
    {
        AnimationState state;
        state.Init("Empty", &clip, 0.0, mode, false);
        state.SetEnabled(true);
        CallLog().clear();
        for (double t : {0.25, 0.5, 1.75})
            state.AdvanceTime(t, *world.m_Animation);
        EXPECT_EQ(state.m_WrappedTime, 0.0f) << mode;
        EXPECT_FALSE(std::isnan(state.m_WrappedTime)) << mode;
        EXPECT_TRUE(Log().empty()) << mode;
    }
}
