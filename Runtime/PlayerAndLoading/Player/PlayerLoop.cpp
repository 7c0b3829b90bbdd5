/*
 * Runs one frame of the player, from advancing time to presenting the image and clearing the
 * frame's input. PlayerLoop calls the managers and the optional hooks in a fixed order:
 * preloading, input, fixed steps, update, animation, late update, renderer updates, rendering,
 * cleanup. Null hooks and absent managers are skipped, so the loop also runs without graphics,
 * audio or scripting. A flag shared by the whole sequence refuses nested frames, and timers add
 * the cost of several phases to a statistics record that presenting resets.
 */
#include "Runtime/PlayerAndLoading/Player/PlayerLoop.h"

#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsResources/ScreenManager.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingDomain.h"
#include "Runtime/ObjectModel/BehaviourManager.h"
#include "Runtime/ObjectModel/DelayedCallManager.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/BuildSettings.h"
#include "Runtime/PlayerAndLoading/InputManager.h"
#include "Runtime/ObjectModel/AudioModuleInterface.h"
#include "Runtime/PlayerAndLoading/PlayerLoopHooks.h"
#include "Runtime/PlayerAndLoading/Player/PlayerNeighbourStandIns.h"
#include "Runtime/PlayerAndLoading/Player/PlayerShellHooks.h"
#include "Runtime/PlayerAndLoading/Player/PreloadManager.h"
#include "Runtime/ObjectModel/TimeSource.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"

#include <cmath>

namespace
{
// True from the moment a frame is accepted until it ends or is skipped for a lost device. Each
// exit after it is set has to clear it.
bool s_InsideFrame = false;
int s_TargetFrameRate = -1;

// The mouse-event method is looked up once, the first frame that needs it.
bool s_MouseEventsLookedUp = false;
ScriptingMethodPtr s_DoSendMouseEvents = nullptr;

constexpr int kTemporaryRenderTextureMaxAge = 15;
// Time scales from -0.000001 to 0.000001 count as stopped, which avoids comparing a float with
// exactly zero.
constexpr float kStoppedTimeScale = 0.000001f;

inline void Call(PlayerLoopHook hook)
{
    if (hook != nullptr)
        hook();
}

// Adds the ticks of its lifetime to one field of the frame statistics.
class FrameTimer
{
public:
    // Takes a pointer to a member, so one class serves all the time fields. The destructor adds
    // instead of assigning: behaviourTime collects both the update and the late update, for
    // example 300 and 200 ticks giving 500.
    explicit FrameTimer(uint64_t FrameStatsRecord::*field) : m_Field(field), m_Start(GetFrameStatsTicks()) {}
    ~FrameTimer() { GetFrameStatsRecord()->*m_Field += GetFrameStatsTicks() - m_Start; }
    // A copy would add the same span a second time when it is destroyed.
    FrameTimer(const FrameTimer&) = delete;
    FrameTimer& operator=(const FrameTimer&) = delete;

private:
    uint64_t FrameStatsRecord::*m_Field;
    uint64_t m_Start;
};

// Without a device (tools, tests without graphics) the device's steps are left out.
bool IsDeviceValid()
{
    // The device is fetched only after it is known to exist.
    return GfxDeviceExists() && GetGfxDevice().IsValidState();
}

// The mask selects which waiting calls run at this point of the frame. The time is charged to
// coroutineTime, and only when a manager exists.
void DelayedCalls(int mask)
{
    if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
    {
        FrameTimer timer(&FrameStatsRecord::coroutineTime);
        calls->Update(mask);
    }
}

void UpdatePointerInsideScreen(InputManager* input)
{
    ScreenManager* screen = GetScreenManagerPtr();
    if (screen == nullptr || input == nullptr)
        return;
    const Vector2f& position = input->GetMousePosition();
    // Both edges are inclusive: on an 800 by 600 screen the position (800, 600) is inside and
    // (801, 10) is outside.
    const bool inside = position.x >= 0.0f && position.x <= float(screen->GetWidth()) && position.y >= 0.0f &&
                        position.y <= float(screen->GetHeight());
    screen->SetCursorInsideWindow(inside);
}

// Repeats the fixed-rate work for as long as the time manager grants another step. If
// StepFixedTime answers true three times, behaviours, animation and physics run three times in
// this frame and the count is 3; without a time manager the count is 0.
void RunFixedSteps(TimeManager* time)
{
    int count = 0;
    const PlayerLoopHookTable& hooks = PlayerLoopHooks;
    while (time != nullptr && time->StepFixedTime())
    {
        // Called before the first step only, and not at all in a frame without fixed steps.
        if (count == 0)
            Call(hooks.PhysicsFixedStepsBegin);
        if (IAudio* audio = GetAudioModule())
            audio->FixedUpdate();
        if (BehaviourManagersExist())
        {
            FrameTimer timer(&FrameStatsRecord::fixedBehaviourTime);
            GetFixedBehaviourManager().Update();
        }
        {
            FrameTimer timer(&FrameStatsRecord::animationTime);
            Call(hooks.AnimatorFixedStepPre);
            Call(hooks.AnimationStep);
        }
        {
            // The braces bound the timer: both physics steps are charged to physicsTime, while the
            // animator's post step below is not timed.
            FrameTimer timer(&FrameStatsRecord::physicsTime);
            Call(hooks.PhysicsFixedStep);
            Call(hooks.Physics2DFixedStep);
        }
        Call(hooks.AnimatorFixedStepPost);
        DelayedCalls(kRunFixedFrameRate);
        ++count;
    }
    // Assigned rather than added, and written also for zero steps.
    GetFrameStatsRecord()->fixedStepCount = count;
}

void SendMouseEvents()
{
    BuildSettings* settings = GetBuildSettingsPtr();
    if (settings == nullptr || !settings->usesOnMouseEvents)
        return;
    if (!s_MouseEventsLookedUp)
    {
        // Set whatever the lookup yields, so a method that was not found is not searched for again
        // in each frame.
        s_MouseEventsLookedUp = true;
        s_DoSendMouseEvents = ScriptingInvocation::FromMethodName("OrvexEngine.dll", "OrvexEngine",
                                                                  "SendMouseEvents", "DoSendMouseEvents")
                                  .m_Method;
    }
    if (!ScriptingMethodHasBody(s_DoSendMouseEvents))
        return;
    const PlayerLoopNeighbours& neighbours = GetPlayerLoopNeighbours();
    const bool mouseUsed = neighbours.guiMouseUsed != nullptr && neighbours.guiMouseUsed();
    ScriptingInvocation invocation(s_DoSendMouseEvents);
    // The first argument is 1 when the GUI has used the mouse and 0 otherwise, also when no GUI
    // hook is filled in.
    invocation.m_Arguments.AddInt(mouseUsed ? 1 : 0);
    invocation.m_Arguments.AddInt(1);
    invocation.InvokeSimple();
}

void UpdateNetworkManagers()
{
    const PlayerLoopNeighbours& neighbours = GetPlayerLoopNeighbours();
    if (neighbours.networkUpdate == nullptr)
        return;
    // The managers are fetched by index in each frame, and a missing one is skipped.
    for (int index : {int(kManagerIndexNetworkManager), int(kManagerIndexMasterServerInterface)})
        if (Object* manager = ManagerPtrByIndex(index))
            neighbours.networkUpdate(*manager);
}
} // namespace

// The order of the steps is the contract here: scripts and hooks rely on what ran before them in
// the same frame. Two early returns exist, one for a nested call and one for a lost device that
// can't be recovered.
void PlayerLoop()
{
    const PlayerLoopHookTable& hooks = PlayerLoopHooks;
    const PlayerLoopNeighbours& neighbours = GetPlayerLoopNeighbours();

    // 1. Time advances even for a frame that is refused below.
    TimeManager* time = GetTimeManagerPtr();
    if (time != nullptr)
    {
        // Delayed calls and coroutines read the clocks through the object model's time source: with
        // the zero clock in its place nothing that waits for a later frame would ever run.
        if (&GetTimeSource() != static_cast<const TimeSource*>(time))
            time->InstallAsTimeSource();
        time->Update();
    }

    // 2.
    if (s_InsideFrame)
    {
        LogMessage("PlayerLoop called recursively!", 0, __FILE__, __LINE__, kLogError, 0);
        // The flag stays set here, since it belongs to the outer frame that is still running.
        return;
    }
    s_InsideFrame = true;

    // What the collector's finalizers released since the last frame is freed on this thread.
    ScriptingDrainMainThreadReleases();

    // 3.
    if (GfxDeviceExists())
    {
        GfxDevice& device = GetGfxDevice();
        if (!device.IsValidState() && !device.HandleInvalidState())
        {
            LogMessage("Skipped frame because GfxDevice is in invalid state (device lost)", 0, __FILE__,
                       __LINE__, kLogPlain, 0);
            // Without this the next frame would be taken for a recursive call and refused, and so
            // would all after it.
            s_InsideFrame = false;
            return;
        }
    }

    // 4. to 10.
    if (PreloadManagerHooks& preload = GetPreloadManagerHooks(); preload.updateProceduralMaterials != nullptr)
        preload.updateProceduralMaterials(false);
    InputManager* input = GetInputManagerPtr();
    // Remembered now so that the end of the frame can tell an old request from one raised during
    // this frame. A request made by a script in Update gives false here and is left standing for
    // the next frame.
    const bool resetInputAtStart = input != nullptr && input->GetResetInputRequested();
    UpdatePointerInsideScreen(input);
    if (neighbours.updateAllWebStreams != nullptr)
        neighbours.updateAllWebStreams();
    // Comes before input, scripts and rendering, so what is integrated here is in place for the
    // rest of this frame.
    GetPreloadManager().UpdatePreloading();
    if (neighbours.rendererSceneBeginFrame != nullptr)
        neighbours.rendererSceneBeginFrame();
    if (neighbours.collectTemporaryRenderTextures != nullptr)
        neighbours.collectTemporaryRenderTextures(kTemporaryRenderTextureMaxAge);
    Call(hooks.TextRenderingFrameStart);
    Call(hooks.CanvasFrameStart);

    // 11. to 14. The preload step may have replaced managers: read them again.
    input = GetInputManagerPtr();
    if (input != nullptr)
        input->ProcessInput();
    DelayedCalls(kRunStartupFrame);
    time = GetTimeManagerPtr();
    if (time != nullptr && std::fabs(time->GetTimeScale()) <= kStoppedTimeScale)
        Call(hooks.PhysicsTimeStopped);
    NeighbourStandIn::DeliverPlatformEvents();

    // 15. and 16.
    RunFixedSteps(time);
    // Unlike the begin hook, the two end hooks are called in each frame that gets this far, even
    // if no fixed step ran.
    Call(hooks.PhysicsFixedStepsEnd);
    Call(hooks.Physics2DFixedStepsEnd);

    // 17. to 22.
    if (neighbours.guiProcessEvents != nullptr)
        neighbours.guiProcessEvents();
    // Runs after the GUI's events because it asks whether the GUI has used the mouse.
    SendMouseEvents();
    Call(hooks.NavigationPreUpdate);
    Call(hooks.WindPreUpdate);
    if (BehaviourManagersExist())
    {
        FrameTimer timer(&FrameStatsRecord::behaviourTime);
        GetBehaviourManager().Update();
    }
    DelayedCalls(kRunDynamicFrameRate);
    Call(hooks.NavigationPostUpdate);

    // 23. to 27.
    {
        FrameTimer timer(&FrameStatsRecord::animationTime);
        Call(hooks.AnimatorUpdatePre);
        // The same hook also runs inside each fixed step, so with two fixed steps it is called
        // three times in one frame.
        Call(hooks.AnimationStep);
        Call(hooks.AnimatorUpdatePost);
    }
    UpdateNetworkManagers();
    Call(hooks.ParticlesPreLateUpdate);
    if (BehaviourManagersExist())
    {
        FrameTimer timer(&FrameStatsRecord::behaviourTime);
        GetLateBehaviourManager().Update();
    }
    // Second pass with the same mask: a call that became due during animation or the late update
    // can still run before rendering.
    DelayedCalls(kRunDynamicFrameRate);
    if (IAudio* audio = GetAudioModule())
        audio->Update();
    Call(hooks.ParticleModulesPostLateUpdate);

    // 28. to 36. Each device test asks again: a script may have lost the device meanwhile.
    if (IsDeviceValid())
        Call(hooks.PhysicsPreRender);
    Call(hooks.ParticlesPreRenderers);
    UpdateAllRenderers();
    Call(hooks.GIPostRenderers);
    {
        FrameTimer timer(&FrameStatsRecord::skinningTime);
        if (IsDeviceValid() && neighbours.updateAllSkinnedMeshes != nullptr)
            neighbours.updateAllSkinnedMeshes(1, 0);
    }
    NeighbourStandIn::NativeMessageQueueDeliver();
    if (BehaviourManagersExist())
        GetUpdateManager().Update();
    if (IsDeviceValid())
        if (IAudio* audio = GetAudioModule())
            audio->UpdateVideoTextures();
    Call(hooks.CanvasPreRender1);
    Call(hooks.CanvasPreRender2);
    Call(hooks.CanvasPreRender3);
    Call(hooks.CanvasPreRender4);

    // 37. Rendering. The present zeroes the record, so the render time is added after it: it
    // counts in the next frame's record.
    {
        const uint64_t start = GetFrameStatsTicks();
        PlayerRender();
        // Runs even when PlayerRender returned early, and before EndFrame, so these calls still
        // come ahead of the present.
        if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
            calls->Update(kAfterEverythingFrame);
        if (GfxDeviceExists())
            GetGfxDevice().EndFrame();
        PlayerPresentFrame();
        GetFrameStatsRecord()->renderTime += GetFrameStatsTicks() - start;
    }

    // 38. to 46.
    if (neighbours.rendererSceneRemoveIntermediateRenderers != nullptr)
        neighbours.rendererSceneRemoveIntermediateRenderers();
    // Applied after the present, so this frame is drawn and shown before the screen size changes.
    if (ScreenManager* screen = GetScreenManagerPtr();
        screen != nullptr && screen->HasPendingResolutionRequest())
        screen->UpdateResolution();
    if (InputManager* frameInput = GetInputManagerPtr())
    {
        // Cleared only after scripts, delayed calls and rendering have had their chance to read
        // this frame's input.
        frameInput->ClearFrameInput();
        // Requested before the frame and still standing after it: nothing consumed the input.
        if (resetInputAtStart && frameInput->GetResetInputRequested())
        {
            frameInput->ResetInputState();
            frameInput->SetResetInputRequested(false);
        }
    }
    NeighbourStandIn::InputEventQueueClear();
    if (neighbours.shaderEndOfFrame != nullptr)
        neighbours.shaderEndOfFrame();
    AllocatorsFrameMaintenance(false);
    NeighbourStandIn::GameCenterProcessQueue();
    if (GfxDeviceExists())
        GetGfxDevice().ResetFrameStats();
    s_InsideFrame = false;
}

// Draws the cameras first and then the layers that go over them: canvas, GUI, overlays. It neither
// ends nor presents the frame; PlayerLoop does both afterwards.
void PlayerRender()
{
    if (!GfxDeviceExists())
        return;
    GfxDevice& device = GetGfxDevice();
    // A successful recovery attempt doesn't end the loop by itself: the state is tested again, and
    // only a valid device or a failed attempt leaves it.
    while (!device.IsValidState())
    {
        if (!device.HandleInvalidState())
        {
            LogMessage("Skipped rendering frame because GfxDevice is in invalid state (device lost)", 0,
                       __FILE__, __LINE__, kLogPlain, 0);
            return;
        }
    }
    RenderManager& renderManager = GetRenderManager();
    renderManager.UpdateCameraLists();
    // cameras that render into textures first: the on-screen ones may show those textures
    renderManager.RenderOffscreenCameras();
    renderManager.RenderCameras();
    // The cameras may have left no device frame open, for instance when none rendered, and the
    // canvas and GUI drawing below needs one.
    if (!device.IsInsideFrame())
        device.BeginFrame();
    Call(PlayerLoopHooks.CanvasAfterCameras);
    const PlayerLoopNeighbours& neighbours = GetPlayerLoopNeighbours();
    if (neighbours.guiSendRepaint != nullptr)
        neighbours.guiSendRepaint();
    if (neighbours.deviceAfterGUI != nullptr)
        neighbours.deviceAfterGUI();
    if (neighbours.drawScreenOverlays != nullptr)
        neighbours.drawScreenOverlays();
}

void PlayerPresentFrame()
{
    PresentFrameAndResetStats();
}

// The device receives the address of the finished record as the present's argument, so the reset
// has to come second. Without a device only the reset happens, which keeps the timers from adding
// up over many frames.
void PresentFrameAndResetStats()
{
    if (GfxDeviceExists())
        GetGfxDevice().PresentFrameWithArg(reinterpret_cast<intptr_t>(GetFrameStatsRecord()));
    *GetFrameStatsRecord() = FrameStatsRecord();
}

int GetTargetFrameRate()
{
    return s_TargetFrameRate;
}

void SetTargetFrameRate(int rate)
{
    // Stored before the hook is called, so a hook that asks for the target rate reads the new one.
    // The hook is also called when the rate did not change.
    s_TargetFrameRate = rate;
    if (PlayerShellHooks& shell = GetPlayerShellHooks(); shell.targetFrameRateChanged != nullptr)
        shell.targetFrameRateChanged();
}

bool IsPlayerLoopRunning()
{
    // Still false while a normal frame advances its clock, because the flag is set only after
    // that.
    return s_InsideFrame;
}
