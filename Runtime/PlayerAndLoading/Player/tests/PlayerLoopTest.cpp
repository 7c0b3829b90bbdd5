// One frame of the player loop against a recording player: the order of every call, the fixed
// steps, stopped time, re-entry, a lost device, the frame statistics and the target frame rate.
#include "Runtime/PlayerAndLoading/Player/tests/PlayerLoopTestSupport.h"
#include "ScriptApi/CameraInternalCalls.h"
#include "ScriptApi/CoreServicesInternalCalls.h"

#include <algorithm>

namespace
{
using namespace PlayerLoopTestSupport;

// A frame with one fixed step, every hook, neighbour and module filled, a valid device.
const std::vector<std::string> kFrameWithOneFixedStep = {
    "TimeManager::Update",
    "ProceduralMaterials::Update 0",
    "Screen::SetCursorInsideWindow 1",
    "UpdateAllWebStreams",
    "RendererScene::BeginFrame",
    "CollectTemporaryRenderTextures 15",
    "TextRenderingFrameStart",
    "CanvasFrameStart",
    "DelayedCalls 4",
    "DeliverPlatformEvents",
    "Shell::PendingScriptNotifications",
    "PhysicsFixedStepsBegin",
    "Audio::FixedUpdate",
    "AnimatorFixedStepPre",
    "AnimationStep",
    "PhysicsFixedStep",
    "Physics2DFixedStep",
    "AnimatorFixedStepPost",
    "DelayedCalls 1",
    "PhysicsFixedStepsEnd",
    "Physics2DFixedStepsEnd",
    "GUI::ProcessEvents",
    "NavigationPreUpdate",
    "WindPreUpdate",
    "DelayedCalls 2",
    "NavigationPostUpdate",
    "AnimatorUpdatePre",
    "AnimationStep",
    "AnimatorUpdatePost",
    "Network::Update 13",
    "Network::Update 14",
    "ParticlesPreLateUpdate",
    "DelayedCalls 2",
    "Audio::Update",
    "ParticleModulesPostLateUpdate",
    "PhysicsPreRender",
    "ParticlesPreRenderers",
    "GIPostRenderers",
    "UpdateAllSkinnedMeshes 1 0",
    "NativeMessageQueue::Deliver",
    "Audio::UpdateVideoTextures",
    "CanvasPreRender1",
    "CanvasPreRender2",
    "CanvasPreRender3",
    "CanvasPreRender4",
    "Gfx::Clear",
    "Gfx::BeginFrame",
    "CanvasAfterCameras",
    "GUI::SendRepaint",
    "Gfx::AfterGUI",
    "DrawScreenOverlays",
    "DelayedCalls 32",
    "Gfx::EndFrame",
    "Gfx::Present",
    "RendererScene::RemoveIntermediateRenderers",
    "InputEventQueue::Clear",
    "ShaderEndOfFrame",
    "GameCenterProcessQueue",
    "Gfx::ResetFrameStats",
};

// Runs single frames through Frame, which returns the names of the calls made during that frame in
// order, and compares them with the expected lists. Tests change the hooks, the neighbours, the
// device or the input before a frame to steer it.
class PlayerLoopTest : public PlayerLoopFixture
{
protected:
    // The network managers are recorded by instance ID; the expected list names them 13 and 14.
    std::vector<std::string> Normalized(std::vector<std::string> calls) const
    {
        // Instance IDs can differ from run to run, so the entries are built from the managers'
        // actual IDs.
        const std::string first = "Network::Update " + std::to_string(m_Network[0]->GetInstanceID());
        const std::string second = "Network::Update " + std::to_string(m_Network[1]->GetInstanceID());
        for (std::string& call : calls)
        {
            // The whole entry is compared, so an ID that merely begins with the same digits is not
            // renamed. Each entry is renamed at most once: if the second manager's real ID were
            // 13, the first manager's new name would not be taken for it.
            if (call == first)
                call = "Network::Update 13";
            else if (call == second)
                call = "Network::Update 14";
        }
        return calls;
    }
};

TEST_F(PlayerLoopTest, FrameRunsEveryStepInItsOrder)
{
    WarmUp();
    // A point inside the 640 by 960 screen, which gives the expected list its
    // SetCursorInsideWindow 1.
    m_Input->SetMousePosition(Vector2f(320.0f, 480.0f));
    // A frame of 0.02 holds exactly one fixed step; further down, 0.005 holds none and 0.1 holds
    // five.
    const std::vector<std::string> calls = Normalized(Frame(0.02));
    EXPECT_EQ(calls, kFrameWithOneFixedStep);
    EXPECT_EQ(GetFrameStatsRecord()->fixedStepCount, 0) << "the present zeroed the record";
    // The device keeps a copy of the statistics it was given at the present, the place to read
    // them once the live record is zeroed.
    EXPECT_EQ(m_Device.m_PresentedStats.fixedStepCount, 1);
    EXPECT_FALSE(IsPlayerLoopRunning());
}

TEST_F(PlayerLoopTest, MouseEventsWithoutTheEngineScriptMethodDoNothing)
{
    // With the setting on, the frame must still make the same calls as with it off and write
    // nothing to the log.
    m_Settings->usesOnMouseEvents = true;
    // An earlier test of this program may have registered the engine assembly, whose dispatch then
    // runs and reads the mouse and the cameras through these natives: with no camera it sends
    // nothing either.
    RegisterInputInternalCalls();
    RegisterCameraInternalCalls();
    WarmUp();
    m_Input->SetMousePosition(Vector2f(320.0f, 480.0f));
    EXPECT_EQ(Normalized(Frame(0.02)), kFrameWithOneFixedStep);
    EXPECT_EQ(LogEntries(), std::vector<std::string>{});
}

TEST_F(PlayerLoopTest, EmptyHooksAndSlotsAreSkipped)
{
    // Default tables hold no functions, so the loop has to test each entry before calling it. They
    // are emptied before the warm-up, so those frames run without hooks as well.
    PlayerLoopHooks = PlayerLoopHookTable();
    GetPlayerLoopNeighbours() = PlayerLoopNeighbours();
    SetAudioModule(nullptr);
    WarmUp();
    // Needs no Normalized: the expected list has no network update in it.
    const std::vector<std::string> calls = Frame(0.02);
    // What is left is the managers, the screen, the device and the neighbours' recorded calls.
    const std::vector<std::string> expected = {"TimeManager::Update",
                                               "ProceduralMaterials::Update 0",
                                               "Screen::SetCursorInsideWindow 1",
                                               "DelayedCalls 4",
                                               "DeliverPlatformEvents",
                                               "Shell::PendingScriptNotifications",
                                               "DelayedCalls 1",
                                               "DelayedCalls 2",
                                               "DelayedCalls 2",
                                               "NativeMessageQueue::Deliver",
                                               "Gfx::Clear",
                                               "Gfx::BeginFrame",
                                               "DelayedCalls 32",
                                               "Gfx::EndFrame",
                                               "Gfx::Present",
                                               "InputEventQueue::Clear",
                                               "GameCenterProcessQueue",
                                               "Gfx::ResetFrameStats"};
    EXPECT_EQ(calls, expected);
}

TEST_F(PlayerLoopTest, ShortFrameRunsNoFixedStepAndNoFixedStepsBegin)
{
    WarmUp();
    const std::vector<std::string> calls = Frame(0.005);
    EXPECT_EQ(Count(calls, "PhysicsFixedStepsBegin"), 0);
    // Count has to match whole entries. PhysicsFixedStepsEnd is in this list, and a search by
    // prefix would count it here.
    EXPECT_EQ(Count(calls, "PhysicsFixedStep"), 0);
    EXPECT_EQ(Count(calls, "DelayedCalls 1"), 0);
    EXPECT_EQ(Count(calls, "PhysicsFixedStepsEnd"), 1) << "the end of the fixed steps is called regardless";
    EXPECT_EQ(m_Device.m_PresentedStats.fixedStepCount, 0);
}

TEST_F(PlayerLoopTest, LongFrameRunsSeveralFixedStepsAndBeginsOnce)
{
    WarmUp();
    // Five steps of 0.02 fit into 0.1. Whatever belongs to a step is repeated five times, while
    // the begin call comes once ahead of them.
    const std::vector<std::string> calls = Frame(0.1);
    EXPECT_EQ(Count(calls, "PhysicsFixedStepsBegin"), 1);
    EXPECT_EQ(Count(calls, "PhysicsFixedStep"), 5);
    EXPECT_EQ(Count(calls, "Audio::FixedUpdate"), 5);
    EXPECT_EQ(Count(calls, "DelayedCalls 1"), 5);
    EXPECT_EQ(m_Device.m_PresentedStats.fixedStepCount, 5);
}

TEST_F(PlayerLoopTest, TimeScaleAtOrBelowTheStoppedLimitCallsPhysicsTimeStopped)
{
    // The limit itself counts as stopped: 0.000001 still gives the call, and 0.00001 no longer
    // does.
    const struct
    {
        float scale;
        int stoppedCalls;
    } cases[] = {{0.0f, 1}, {0.0000005f, 1}, {0.000001f, 1}, {0.00001f, 0}, {1.0f, 0}};
    for (const auto& c : cases)
    {
        m_Time->SetTimeScale(c.scale);
        const std::vector<std::string> calls = Frame(0.02);
        EXPECT_EQ(Count(calls, "PhysicsTimeStopped"), c.stoppedCalls) << c.scale;
        // The search comes first because the entry before it may be read only when the call was
        // found; two of the five cases do not have it.
        const auto stopped = std::find(calls.begin(), calls.end(), "PhysicsTimeStopped");
        if (stopped != calls.end())
        {
            EXPECT_EQ(*(stopped - 1), "DelayedCalls 4") << "right after the start-of-frame calls";
        }
    }
}

TEST_F(PlayerLoopTest, NestedFrameAdvancesTimeLogsAndReturns)
{
    WarmUp();
    // The hook is a lambda without captures, so what it shares with the test has to be static. A
    // static keeps its value when the test is repeated in one process, hence the reset.
    static int s_Nested = 0;
    s_Nested = 0;
    PlayerLoopHooks.NavigationPreUpdate = []
    {
        ++s_Nested;
        Record("nested begin");
        // Called from inside the outer frame, so the loop is already running. A nested frame that
        // ran in full would reach this hook again and recurse.
        PlayerLoop();
        Record("nested end");
    };
    const int framesBefore = m_Time->GetFrameCount();
    const std::vector<std::string> calls = Frame(0.02);
    // One call shows that the nested frame returned before its own navigation step.
    ASSERT_EQ(s_Nested, 1);
    const auto begin = std::find(calls.begin(), calls.end(), "nested begin");
    ASSERT_NE(begin, calls.end());
    // Only the time update stands between the two marks: the nested call advances time and makes
    // no other recorded call.
    EXPECT_EQ(*(begin + 1), "TimeManager::Update");
    EXPECT_EQ(*(begin + 2), "nested end");
    // One advance for the outer frame and one for the nested call.
    EXPECT_EQ(m_Time->GetFrameCount(), framesBefore + 2) << "time advanced once more";
    EXPECT_EQ(Count(LogEntries(), "0 PlayerLoop called recursively!"), 1);
    EXPECT_EQ(Count(calls, "Gfx::Present"), 1) << "the outer frame goes on";
    EXPECT_FALSE(IsPlayerLoopRunning());
}

TEST_F(PlayerLoopTest, LostDeviceSkipsTheFrameAfterTheTimeStep)
{
    WarmUp();
    m_Device.m_Valid = false;
    // A planted value: a frame that reached the present would have zeroed it.
    GetFrameStatsRecord()->behaviourTime = 7;
    const std::vector<std::string> calls = Frame(0.02);
    const std::vector<std::string> expected = {"TimeManager::Update", "Gfx::HandleInvalidState"};
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(Count(LogEntries(), "3 Skipped frame because GfxDevice is in invalid state (device lost)"), 1);
    EXPECT_EQ(GetFrameStatsRecord()->behaviourTime, 7u) << "the skipped frame's statistics stay";
    // The early return has to clear the running flag too, or the next frame would be taken for a
    // nested one.
    EXPECT_FALSE(IsPlayerLoopRunning());

    // A handler that restores the device lets the frame run.
    m_Device.m_HandlerRestores = true;
    // The device is still invalid when this frame starts. The handler is called once, makes it
    // valid, and the same frame goes on to its present.
    const std::vector<std::string> restored = Frame(0.02);
    EXPECT_EQ(Count(restored, "Gfx::HandleInvalidState"), 1);
    EXPECT_EQ(Count(restored, "Gfx::Present"), 1);
}

TEST_F(PlayerLoopTest, DeviceLostDuringTheFrameSkipsItsDeviceStepsAndRendering)
{
    WarmUp();
    // This hook comes just before PhysicsPreRender, so the device was valid at the frame's first
    // check and is lost for the steps that follow. The cast holds because the fixture's device is
    // the RecordingDevice.
    PlayerLoopHooks.ParticleModulesPostLateUpdate = []
    { static_cast<RecordingDevice&>(GetGfxDevice()).m_Valid = false; };
    const std::vector<std::string> calls = Frame(0.02);
    EXPECT_EQ(Count(calls, "PhysicsPreRender"), 0);
    EXPECT_EQ(Count(calls, "UpdateAllSkinnedMeshes 1 0"), 0);
    EXPECT_EQ(Count(calls, "Audio::UpdateVideoTextures"), 0);
    EXPECT_EQ(Count(calls, "Gfx::Clear"), 0);
    EXPECT_EQ(
        Count(LogEntries(), "3 Skipped rendering frame because GfxDevice is in invalid state (device lost)"),
        1);
    // The end of the frame still runs.
    EXPECT_EQ(Count(calls, "DelayedCalls 32"), 1);
    // Present is still called on the lost device; only the device steps and the rendering before
    // it are left out.
    EXPECT_EQ(Count(calls, "Gfx::Present"), 1);
    EXPECT_EQ(calls.back(), "Gfx::ResetFrameStats");
}

TEST_F(PlayerLoopTest, PointerOutsideTheScreenIsReported)
{
    // Both edges belong to the screen: 0, 0 and 640, 960 are inside, while one unit beyond, at -1
    // or 961, is outside.
    const struct
    {
        float x, y;
        const char* expected;
    } cases[] = {{0.0f, 0.0f, "Screen::SetCursorInsideWindow 1"},
                 {640.0f, 960.0f, "Screen::SetCursorInsideWindow 1"},
                 {-1.0f, 10.0f, "Screen::SetCursorInsideWindow 0"},
                 {10.0f, 961.0f, "Screen::SetCursorInsideWindow 0"}};
    for (const auto& c : cases)
    {
        m_Input->SetMousePosition(Vector2f(c.x, c.y));
        const std::vector<std::string> calls = Frame(0.02);
        EXPECT_EQ(Count(calls, c.expected), 1) << c.x << ", " << c.y;
    }
}

TEST_F(PlayerLoopTest, PendingResolutionIsAppliedAtTheEndOfTheFrame)
{
    GetScreenManager().RequestResolution(320, 480, 1, -1);
    const std::vector<std::string> calls = Frame(0.02);
    const auto apply = std::find(calls.begin(), calls.end(), "Screen::UpdateResolution");
    ASSERT_NE(apply, calls.end());
    // The size changes only after the frame has been presented and its intermediate renderers
    // removed, so no rendering of this frame sees two sizes.
    EXPECT_EQ(*(apply - 1), "RendererScene::RemoveIntermediateRenderers");
    EXPECT_FALSE(GetScreenManager().HasPendingResolutionRequest());
    // Applying the request uses it up, so a second frame has nothing left to apply.
    EXPECT_EQ(Count(Frame(0.02), "Screen::UpdateResolution"), 0) << "only while a request is pending";
}

TEST_F(PlayerLoopTest, InputPressAndReleaseLastOneFrame)
{
    WarmUp();
    static InputManager* s_Input = nullptr;
    static bool s_DownDuringFrame = false;
    s_Input = m_Input;
    s_DownDuringFrame = false;
    // Samples the key in the middle of the frame. After Frame returns, the press has already been
    // cleared and could not be seen.
    PlayerLoopHooks.NavigationPreUpdate = [] { s_DownDuringFrame = s_Input->GetKeyDown(97); };
    m_Input->SetJoystickState(97, true);
    Frame(0.02);
    EXPECT_TRUE(s_DownDuringFrame) << "the frame's scripts see this frame's input";
    Frame(0.02);
    EXPECT_FALSE(s_DownDuringFrame) << "the frame's end cleared it";
    // Only the press is cleared at the frame's end; the key counts as held until it is released.
    EXPECT_TRUE(m_Input->GetKey(97));
}

// A reset request standing at a frame's start and still at its end resets all input state; a GUI
// repaint during the frame withdraws it, and a request made during a frame waits for the next.
TEST_F(PlayerLoopTest, AResetRequestStandingThroughAFrameResetsTheInput)
{
    WarmUp();
    static InputManager* s_Input = nullptr;
    s_Input = m_Input;
    m_Input->SetJoystickState(97, true);
    m_Input->SetResetInputRequested(true);
    Frame(0.02);
    EXPECT_FALSE(m_Input->GetKey(97));
    EXPECT_FALSE(m_Input->GetResetInputRequested());

    // The reset above cleared the key, so it is pressed again to have something that a second
    // reset would lose.
    m_Input->SetJoystickState(97, true);
    m_Input->SetResetInputRequested(true);
    // The repaint comes after the start of the frame, where the request is sampled, and before its
    // end, where it is acted on. Withdrawing it in between leaves the input alone.
    GetPlayerLoopNeighbours().guiSendRepaint = [] { s_Input->SetResetInputRequested(false); };
    Frame(0.02);
    EXPECT_TRUE(m_Input->GetKey(97)) << "the repaint withdrew the request";

    // Puts back a repaint that only records, since the previous one would withdraw the next
    // request as well.
    GetPlayerLoopNeighbours().guiSendRepaint = [] { Record("GUI::SendRepaint"); };
    PlayerLoopHooks.NavigationPreUpdate = [] { s_Input->SetResetInputRequested(true); };
    Frame(0.02);
    EXPECT_TRUE(m_Input->GetKey(97)) << "made during the frame: not sampled at its start";
    // Stops new requests. The one left over from the last frame now stands at this frame's start
    // and is still there at its end, so the key is reset.
    PlayerLoopHooks.NavigationPreUpdate = [] {};
    Frame(0.02);
    EXPECT_FALSE(m_Input->GetKey(97));
}

TEST_F(PlayerLoopTest, PresentZeroesTheStatisticsAndTheRenderTimeLandsInTheNextRecord)
{
    WarmUp();
    // Spins for 1000 ticks, so the measured physics time is above zero even on a fast machine.
    PlayerLoopHooks.PhysicsFixedStep = []
    {
        const uint64_t until = GetFrameStatsTicks() + 1000;
        while (GetFrameStatsTicks() < until)
        {
        }
    };
    Frame(0.02);
    EXPECT_GT(m_Device.m_PresentedStats.physicsTime, 0u);
    EXPECT_EQ(m_Device.m_PresentedStats.fixedStepCount, 1);
    // The live record as the frame leaves it, as opposed to the copy the device took at the
    // present.
    const FrameStatsRecord& after = *GetFrameStatsRecord();
    EXPECT_EQ(after.physicsTime, 0u);
    EXPECT_EQ(after.fixedStepCount, 0);
    // Written after the present has zeroed the record, which is why it alone is not zero here.
    EXPECT_GT(after.renderTime, 0u) << "this frame's render time, for the next present";
}

TEST(PlayerTargetFrameRate, StartsWithoutTargetAndTellsTheShellOfEveryChange)
{
    // The rate is process-wide, so this holds only if no earlier test left a target behind; the
    // last line puts -1 back for the same reason.
    EXPECT_EQ(GetTargetFrameRate(), -1);
    static int s_Notices = 0;
    static int s_SeenRate = 0;
    PlayerShellHooks shell;
    shell.targetFrameRateChanged = []
    {
        ++s_Notices;
        // Read inside the notice, so the new rate has to be stored before the shell is told.
        s_SeenRate = GetTargetFrameRate();
    };
    SetPlayerShellHooks(&shell);
    // Zero and -1 are in the list to show that no value is clamped or replaced. Each rate differs
    // from the one before, so every call is a change.
    for (int rate : {30, 0, 120, -1})
    {
        SetTargetFrameRate(rate);
        EXPECT_EQ(GetTargetFrameRate(), rate) << "stored as given";
        EXPECT_EQ(s_SeenRate, rate) << "the shell reads the new value";
    }
    EXPECT_EQ(s_Notices, 4);
    // The hooks live on this test's stack, so they are taken out before the function ends; the
    // last SetTargetFrameRate then runs without them.
    SetPlayerShellHooks(nullptr);
    SetTargetFrameRate(-1);
}
} // namespace
