/*
 * Tests include this to run the real PlayerLoop with recorders around it. The recorders append to
 * the one list behind Calls(); those for the managers and the screen record first and then hand on
 * to their base class, so whatever the base triggers is logged after its caller. PlayerLoopFixture
 * installs the set in SetUp and undoes it in TearDown. In between a test calls Frame, which moves
 * the clock, empties the list, runs one loop and returns that frame's entries. Log messages and
 * console text go to two separate buffers, which Frame does not clear.
 */
#pragma once
// A player without a shell for the loop and start-up tests: the managers a frame reads (time on an
// exact fake clock, delayed calls, input, build settings, player settings), a screen, a recording
// graphics device, and a recorder in every hook entry, neighbour entry, shell hook and the audio
// slot. Every recorded call lands in one log in call order, so a frame's log is its steps.

#include "Runtime/Mono/tests/BridgeTestEnvironment.h"

#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsResources/ScreenManager.h"
#include "Runtime/ObjectModel/DelayedCallManager.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/BuildSettings.h"
#include "Runtime/PlayerAndLoading/InputManager.h"
#include "Runtime/ObjectModel/AudioModuleInterface.h"
#include "Runtime/PlayerAndLoading/Player/PlayerLoop.h"
#include "Runtime/PlayerAndLoading/PlayerLoopHooks.h"
#include "Runtime/PlayerAndLoading/Player/PlayerNeighbourStandIns.h"
#include "Runtime/PlayerAndLoading/Player/PlayerShellHooks.h"
#include "Runtime/PlayerAndLoading/Player/PlayerStartup.h"
#include "Runtime/PlayerAndLoading/Player/PreloadManager.h"
#include "Runtime/PlayerAndLoading/PlayerSettings.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace PlayerLoopTestSupport
{
// A static inside an inline function is one object for the whole program, even when several test
// files include this header. It is handed out by reference, so callers append to it and clear it
// in place.
inline std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}
// Count compares whole entries, so arguments are part of the text, as in "DelayedCalls 1".
// Changing how an entry is spelled breaks the tests that look for it.
inline void Record(const std::string& name)
{
    Calls().push_back(name);
}

// The fake real clock the time manager samples.
inline double& Now()
{
    // The value lives on between tests, which is why SetUp writes 1000.0 again. Frame only adds to
    // it, and nothing here ties it to the wall clock.
    static double now = 1000.0;
    return now;
}
// A plain function, so that its address can be given to SetRealTimeFunction. It reads Now() at
// each call, so a new value shows at the next sample.
inline double FakeNow()
{
    return Now();
}

// Logs the step and then runs the real update, so game time still advances, driven by the fake
// clock.
class RecordingTimeManager : public TimeManager
{
public:
    RecordingTimeManager() : TimeManager(kMemBaseObject, kCreateObjectDefault) {}
    void Update() override
    {
        Record("TimeManager::Update");
        TimeManager::Update();
    }
};

// The mask goes into the entry in decimal, which tells the passes of one frame apart: mask 1 gives
// "DelayedCalls 1". The entry is written before the base update, so anything the due calls record
// comes after it.
class RecordingDelayedCalls : public DelayedCallManager
{
public:
    RecordingDelayedCalls() : DelayedCallManager(kMemBaseObject, kCreateObjectDefault) {}
    void Update(int mask) override
    {
        Record("DelayedCalls " + std::to_string(mask));
        DelayedCallManager::Update(mask);
    }
};

class RecordingScreen : public ScreenManager
{
public:
    RecordingScreen()
    {
        // The size is written straight into the inherited fields, so setting it leaves no entry in
        // the log.
        m_Width = 640;
        m_Height = 960;
    }
    void SetCursorInsideWindow(bool inside) override
    {
        Record(std::string("Screen::SetCursorInsideWindow ") + (inside ? "1" : "0"));
        ScreenManager::SetCursorInsideWindow(inside);
    }
    bool UpdateResolution() override
    {
        Record("Screen::UpdateResolution");
        // The base result is passed on unchanged, so recording does not alter what the caller
        // decides from it.
        return ScreenManager::UpdateResolution();
    }
};

// A device whose validity the test sets by hand. With m_Valid false and m_HandlerRestores true,
// HandleInvalidState logs itself, makes the device valid and answers true. With m_HandlerRestores
// false it answers false and the device stays invalid, so the next frame meets the same state.
class RecordingDevice : public GfxDevice
{
public:
    // Queries are not recorded, so a log does not show how often the state was asked for.
    bool IsValidState() override { return m_Valid; }
    bool HandleInvalidState() override
    {
        Record("Gfx::HandleInvalidState");
        if (m_HandlerRestores)
            m_Valid = true;
        return m_HandlerRestores;
    }
    void BeginFrame() override
    {
        Record("Gfx::BeginFrame");
        // These overrides do not call the base, so they keep the inherited m_InsideFrame
        // themselves: 1 from here until EndFrame sets it back to 0.
        m_InsideFrame = 1;
    }
    void EndFrame() override
    {
        Record("Gfx::EndFrame");
        m_InsideFrame = 0;
    }
    void Clear(uint32_t, const float color[4], float, int32_t) override
    {
        Record("Gfx::Clear");
        // Keeps red, green and blue of the latest clear and drops alpha and the unnamed arguments.
        // A frame with several clears leaves only the last colour here, though each one has its
        // entry in the log.
        m_LastClear[0] = color[0];
        m_LastClear[1] = color[1];
        m_LastClear[2] = color[2];
    }
    void PresentFrameWithArg(intptr_t arg) override
    {
        Record("Gfx::Present");
        // The integer carries the address of a FrameStatsRecord, so the caller must pass a live
        // record and never 0. It is copied at once: a test then reads the numbers as they were at
        // the present, even if the source is reset afterwards.
        m_PresentedStats = *reinterpret_cast<const FrameStatsRecord*>(arg);
    }
    void ResetFrameStats() override { Record("Gfx::ResetFrameStats"); }

    bool m_Valid = true;
    bool m_HandlerRestores = false;
    float m_LastClear[3] = {0, 0, 0};
    FrameStatsRecord m_PresentedStats;
};

// Every audio operation doing nothing; stand-ins override what they watch.
class AudioModuleStandIn : public IAudio
{
public:
    void SetListenerPause(bool) override {}
    void SetPlayerPause(bool) override {}
    void FixedUpdate() override {}
    void Update() override {}
    void StopVideoTextures() override {}
    void UpdateVideoTextures() override {}
    void PauseVideoTextures() override {}
    void VideoTexturesUnused1() override {}
    void VideoTexturesUnused2() override {}
    // Calls that create or look something up answer null, and no extension counts as streamable,
    // so code running on this module gets no clip and no filter.
    AudioClip* CreateAudioClipFromStream(WWW*, bool, bool, int) override { return nullptr; }
    bool IsStreamableExtension(const char*) override { return false; }
    FMOD::DSP* GetOrCreateCustomFilterDSP(AudioCustomFilter*) override { return nullptr; }
    AudioCustomFilter* CreateCustomFilter(MonoBehaviour*) override { return nullptr; }
    void DestroyCustomFilter(AudioCustomFilter*) override {}
    FMOD::DSP* GetCustomFilterDSP(AudioCustomFilter*) override { return nullptr; }
    void SetDSPBypass(FMOD::DSP*, bool) override {}
    void AudioManagerAfterLoad(int) override {}
};

// Only the overrides below are logged. SetListenerPause and the other inherited calls stay silent,
// so their absence from a log does not prove that they were not made.
class RecordingAudio : public AudioModuleStandIn
{
public:
    void SetPlayerPause(bool paused) override { Record(std::string("Audio::SetPlayerPause ") + (paused ? "1" : "0")); }
    void FixedUpdate() override { Record("Audio::FixedUpdate"); }
    void Update() override { Record("Audio::Update"); }
    void UpdateVideoTextures() override { Record("Audio::UpdateVideoTextures"); }
    void StopVideoTextures() override { Record("Audio::StopVideoTextures"); }
    void PauseVideoTextures() override { Record("Audio::PauseVideoTextures"); }
};

// One recorder per hook entry: the entries are plain functions without arguments.
template <int N> void RecordHook();
// One row per hook: a number and the name of a PlayerLoopHookTable field. The list is expanded
// twice, once to define the recorders and once to install them, so a new hook needs just one row.
// Numbers must be unique, since a repeated one would define the same specialisation twice, and a
// name that is not a field of the table does not compile.
#define PLAYER_LOOP_TEST_HOOKS(X)                                                                            \
    X(0, NavigationPreUpdate)                                                                                \
    X(1, NavigationPostUpdate)                                                                               \
    X(2, AnimatorFixedStepPost)                                                                              \
    X(3, AnimatorUpdatePost)                                                                                 \
    X(4, AnimatorUpdatePre)                                                                                  \
    X(5, AnimatorFixedStepPre)                                                                               \
    X(6, PhysicsFixedStep)                                                                                   \
    X(7, PhysicsFixedStepsEnd)                                                                               \
    X(8, PhysicsTimeStopped)                                                                                 \
    X(9, PhysicsPreRender)                                                                                   \
    X(10, PhysicsFixedStepsBegin)                                                                            \
    X(11, Physics2DFixedStepsEnd)                                                                            \
    X(12, Physics2DFixedStep)                                                                                \
    X(13, AnimationStep)                                                                                     \
    X(14, CanvasPreRender3)                                                                                  \
    X(15, CanvasPreRender4)                                                                                  \
    X(16, CanvasAfterCameras)                                                                                \
    X(17, CanvasFrameStart)                                                                                  \
    X(18, CanvasPreRender1)                                                                                  \
    X(19, CanvasPreRender2)                                                                                  \
    X(20, TextRenderingFrameStart)                                                                           \
    X(21, ParticlesPreLateUpdate)                                                                            \
    X(22, ParticlesPreRenderers)                                                                             \
    X(23, ParticleModulesPostLateUpdate)                                                                     \
    X(24, WindPreUpdate)                                                                                     \
    X(25, GIPostRenderers)
// The number gives each hook a function of its own, because a function without arguments could not
// otherwise tell which hook it was called for. The name is turned into text, so X(24,
// WindPreUpdate) makes RecordHook<24>, which logs "WindPreUpdate".
#define PLAYER_LOOP_TEST_DEFINE_HOOK(index, name)                                                            \
    template <> inline void RecordHook<index>()                                                              \
    {                                                                                                        \
        Record(#name);                                                                                       \
    }
PLAYER_LOOP_TEST_HOOKS(PLAYER_LOOP_TEST_DEFINE_HOOK)
#undef PLAYER_LOOP_TEST_DEFINE_HOOK

inline void FillEveryHook(PlayerLoopHookTable& hooks)
{
// For the row X(24, WindPreUpdate) this becomes hooks.WindPreUpdate = &RecordHook<24>.
#define PLAYER_LOOP_TEST_FILL_HOOK(index, name) hooks.name = &RecordHook<index>;
    PLAYER_LOOP_TEST_HOOKS(PLAYER_LOOP_TEST_FILL_HOOK)
#undef PLAYER_LOOP_TEST_FILL_HOOK
}

// The lambdas capture nothing and reach the log through the static list, so they hold no pointer
// to a fixture.
inline void FillEveryNeighbour(PlayerLoopNeighbours& n)
{
    // The string argument is left as it came, so the caller sees no message from this check.
    n.isGPUSupported = [](std::string&) { Record("IsGPUSupported"); };
    // The time is cut to whole seconds, so 1.98 is logged as 1; small changes in the clock do not
    // change the entry.
    n.setBuiltinTimeShaderParams = [](float time)
    { Record("SetBuiltinTimeShaderParams " + std::to_string(int(time))); };
    n.shaderEndOfFrame = [] { Record("ShaderEndOfFrame"); };
    n.collectTemporaryRenderTextures = [](int age)
    { Record("CollectTemporaryRenderTextures " + std::to_string(age)); };
    n.rendererSceneBeginFrame = [] { Record("RendererScene::BeginFrame"); };
    n.rendererSceneRemoveIntermediateRenderers = [] { Record("RendererScene::RemoveIntermediateRenderers"); };
    n.updateAllSkinnedMeshes = [](int mode, int flags)
    { Record("UpdateAllSkinnedMeshes " + std::to_string(mode) + " " + std::to_string(flags)); };
    n.deviceAfterGUI = [] { Record("Gfx::AfterGUI"); };
    n.drawScreenOverlays = [] { Record("DrawScreenOverlays"); };
    n.guiProcessEvents = [] { Record("GUI::ProcessEvents"); };
    // Answers without recording: the mouse is never reported as used.
    n.guiMouseUsed = [] { return false; };
    n.guiSendRepaint = [] { Record("GUI::SendRepaint"); };
    n.setDefaultFontToBuiltin = [] { Record("SetDefaultFont"); };
    n.updateAllWebStreams = [] { Record("UpdateAllWebStreams"); };
    // The instance ID in the entry shows which manager object was handed over.
    n.networkUpdate = [](Object& manager)
    { Record("Network::Update " + std::to_string(manager.GetInstanceID())); };
    n.networkShutdown = [](Object& manager)
    { Record("Network::Shutdown " + std::to_string(manager.GetInstanceID())); };
}

inline std::vector<std::string>& LogEntries()
{
    static std::vector<std::string> entries;
    return entries;
}
// Keeps the type number in front of the message, so a test can check both in one comparison. The
// second string is ignored.
inline void CaptureLog(const std::string& message, const std::string&, int logType)
{
    LogEntries().push_back(std::to_string(logType) + " " + message);
}
inline std::string& ConsoleText()
{
    static std::string text;
    return text;
}
inline int CapturePlayerConsole(int, const char* format, va_list args)
{
    // vsnprintf writes at most 1023 characters and a terminator, so a longer line is cut rather
    // than overrun. Pieces are appended without a separator and appear exactly as they were
    // printed.
    char buffer[1024];
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    ConsoleText() += buffer;
    return 0;
}

// Installs the recording player; TearDown puts everything back.
class PlayerLoopFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureBridgeEngineClasses();
        // The buffers are static and still hold the previous test's entries, so they are emptied
        // before the capture is switched on.
        Calls().clear();
        LogEntries().clear();
        ConsoleText().clear();
        SetLogCallback(&CaptureLog, true);
        SetPrintConsoleHook(&CapturePlayerConsole);
        ResetPlayerStateForTests();
        ResetPlayerLifecycleSteps();

        // The clock is set before FakeNow is installed, so the new time manager cannot sample a
        // value left by an earlier test.
        Now() = 1000.0;
        TimeManager::SetRealTimeFunction(&FakeNow);
        m_Time = new RecordingTimeManager();
        m_Delayed = new RecordingDelayedCalls();
        m_Input = static_cast<InputManager*>(
            ProduceObject(InputManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Settings = static_cast<BuildSettings*>(
            ProduceObject(BuildSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Settings->usesOnMouseEvents = false;
        // Two plain objects fill the network slots. The recording neighbours read nothing but
        // their instance ID, so their class does not matter to those recorders.
        m_Network[0] = ProduceObject(BuildSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
        m_Network[1] = ProduceObject(BuildSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
        // Saved before any slot is replaced. All slots are kept, not just the six set below, so
        // TearDown also puts back a manager that a test swapped itself.
        for (int i = 0; i < kManagerCount; ++i)
            m_PreviousManagers[i] = ManagerPtrByIndex(i);
        SetManagerPtrByIndex(kManagerIndexTimeManager, m_Time);
        SetManagerPtrByIndex(kManagerIndexDelayedCallManager, m_Delayed);
        SetManagerPtrByIndex(kManagerIndexInputManager, m_Input);
        SetManagerPtrByIndex(kManagerIndexBuildSettings, m_Settings);
        SetManagerPtrByIndex(kManagerIndexNetworkManager, m_Network[0]);
        SetManagerPtrByIndex(kManagerIndexMasterServerInterface, m_Network[1]);

        SetScreenManager(new RecordingScreen());
        SetGfxDevice(&m_Device);
        GetRenderManager().Reset();

        // The table has to be copied before FillEveryHook overwrites it, or TearDown would restore
        // the recorders. The same goes for the neighbours below.
        m_PreviousHooks = PlayerLoopHooks;
        FillEveryHook(PlayerLoopHooks);
        m_PreviousNeighbours = GetPlayerLoopNeighbours();
        FillEveryNeighbour(GetPlayerLoopNeighbours());
        GetPreloadManagerHooks().updateProceduralMaterials = [](bool force)
        { Record(std::string("ProceduralMaterials::Update ") + (force ? "1" : "0")); };
        PlayerShellHooks shell;
        shell.targetFrameRateChanged = [] { Record("Shell::FrameRateChanged"); };
        shell.deliverPendingScriptNotifications = [] { Record("Shell::PendingScriptNotifications"); };
        shell.shutdownInput = [] { Record("Shell::InputShutdown"); };
        SetPlayerShellHooks(&shell);
        NeighbourStandIn::SetStandInCallLog([](const char* name) { Record(name); });
        // The audio module and the device are members of the fixture, passed by address, so
        // TearDown must uninstall both before the fixture is destroyed.
        SetAudioModule(&m_Audio);
        *GetFrameStatsRecord() = FrameStatsRecord();
    }

    void TearDown() override
    {
        SetAudioModule(nullptr);
        NeighbourStandIn::SetStandInCallLog(nullptr);
        SetPlayerShellHooks(nullptr);
        GetPreloadManagerHooks().updateProceduralMaterials = nullptr;
        GetPlayerLoopNeighbours() = m_PreviousNeighbours;
        PlayerLoopHooks = m_PreviousHooks;
        DestroyPreloadManager();
        GetRenderManager().Reset();
        SetGfxDevice(nullptr);
        SetScreenManager(nullptr);
        // The old managers return to their slots before the test's own are destroyed, so no slot
        // is left pointing at a deleted object.
        for (int i = 0; i < kManagerCount; ++i)
            SetManagerPtrByIndex(i, m_PreviousManagers[i]);
        // Calls still pending at the end of a test are dropped before their manager goes.
        m_Delayed->ClearAll();
        delete m_Delayed;
        delete m_Time;
        // Objects made by ProduceObject go through DestroySingleObject; the two managers made with
        // new were deleted above.
        DestroySingleObject(m_Input);
        DestroySingleObject(m_Settings);
        DestroySingleObject(m_Network[0]);
        DestroySingleObject(m_Network[1]);
        TimeManager::SetRealTimeFunction(nullptr);
        ResetPlayerLifecycleSteps();
        ResetPlayerStateForTests();
        SetPrintConsoleHook(nullptr);
        // The log callback goes last, so messages logged during the teardown still reach
        // LogEntries.
        SetLogCallback(nullptr, true);
    }

    // Advances the fake clock, runs one frame and answers its calls.
    std::vector<std::string> Frame(double seconds)
    {
        // The clock moves before the loop runs, so the frame sees the new time. Clearing the list
        // drops whatever was recorded between frames.
        Now() += seconds;
        Calls().clear();
        PlayerLoop();
        // Returned by value: the next Frame clears the list, but a result kept by the test stays
        // intact.
        return Calls();
    }
    // The time manager's first two updates sample and then take a nominal frame: start there.
    void WarmUp()
    {
        // The clock reads 1000.0 in the first frame and 1000.02 in the second. Calls() holds the
        // second frame's entries afterwards.
        Frame(0.0);
        Frame(0.02);
    }

    static int Count(const std::vector<std::string>& calls, const std::string& name)
    {
        // Only an entry equal to the whole name counts: "DelayedCalls 1" does not match
        // "DelayedCalls 16".
        int count = 0;
        for (const std::string& call : calls)
            count += call == name ? 1 : 0;
        return count;
    }

    RecordingTimeManager* m_Time = nullptr;
    RecordingDelayedCalls* m_Delayed = nullptr;
    InputManager* m_Input = nullptr;
    BuildSettings* m_Settings = nullptr;
    Object* m_Network[2] = {nullptr, nullptr};
    Object* m_PreviousManagers[kManagerCount] = {};
    RecordingDevice m_Device;
    RecordingAudio m_Audio;
    PlayerLoopHookTable m_PreviousHooks;
    PlayerLoopNeighbours m_PreviousNeighbours;
};
} // namespace PlayerLoopTestSupport
