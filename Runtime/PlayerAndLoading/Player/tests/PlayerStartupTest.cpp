// Start-up failures and their console texts, the built-in resource paths, pause, focus and quit
// against the recording player; the scripts that hear the lifecycle messages are recording scripts.
#include "Runtime/PlayerAndLoading/Player/tests/PlayerLoopTestSupport.h"

#include "Runtime/CameraRendering/IntermediateRenderer.h"
#include "Runtime/GraphicsResources/Renderers/IntermediateRenderers.h"
#include "Runtime/GraphicsResources/Renderers/RendererScene.h"
#include "Runtime/Mono/tests/RecordingScripts.h"

#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/ObjectModel/GlobalCallbacks.h"
#include "Runtime/PlatformServices/CommandLine.h"
#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"
#include "Runtime/PlatformServices/Files/FileSystemUtility.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"
#include "Runtime/PlayerAndLoading/PersistentManager.h"
#include "Runtime/PlayerAndLoading/Player/LevelIntegration.h"
#include "Runtime/PlayerAndLoading/Player/LoadOperation.h"
#include "Runtime/PlayerAndLoading/Player/PlayerShutdown.h"
#include "Runtime/PlayerAndLoading/Player/ScreenshotWriter.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/TextAndCanvas/TextRenderingModule.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

namespace
{
using namespace PlayerLoopTestSupport;
using RecordingScripts::CallLog;
using RecordingScripts::RecordingWorld;

// Drives the player's start, pause, focus, quit and cleanup with the heavy engine steps replaced
// by functions that record their call. The fixture fills the lifecycle step table before each
// test, and the tests then compare three logs: Calls() for engine steps, ConsoleText() for printed
// lines and CallLog() for messages that reached a script. A start also installs function pointers
// into hook tables shared by the whole program, which some tests fetch and call directly. TearDown
// therefore empties those hooks, and only afterwards removes the folder and the objects the test
// made.
Managed::ClassRecord* LifecycleListenerClass()
{
    Managed::TypeRecord* boolean = RecordingScripts::TypeOfClass(Managed::Corlib().m_Boolean);
    return RecordingScripts::MakeRecordingClass("PlayerLifecycleListener",
                                                {{"OnApplicationFocus", {boolean}}, {"OnApplicationQuit"}});
}

bool FailingStep()
{
    Record("failing step");
    return false;
}
bool PassingStep()
{
    Record("passing step");
    return true;
}
// Success is shown by leaving the error string untouched; the path is recorded so that tests can
// check which file the managers were asked from.
void NoError(const std::string& path, std::string&)
{
    Record("managers " + path);
}
void MissingManager(const std::string&, std::string& error)
{
    // The leading space is part of the message. It follows a prefix that ends in a space itself,
    // which is why the expected console lines have two spaces before "Missing".
    error = " Missing InputManager";
}
void RecordShutdownEngine()
{
    Record("PlayerShutdownEngine");
}
void RecordShutdownScripting()
{
    Record("CleanupScriptingRuntime");
}
void RecordDestroyPersistentManager()
{
    Record("DestroyPersistentManager");
}

class PlayerStartupTest : public PlayerLoopFixture
{
protected:
    void SetUp() override
    {
        PlayerLoopFixture::SetUp();
        // The registry is shared by the program, so the fixture makes one only when there is none
        // and remembers that, and TearDown destroys only its own.
        if (GetFileSystem() == nullptr)
        {
            CreateFileSystemRegistry();
            m_MadeFileSystem = true;
        }
        // mkdtemp writes the unique name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char folder[] = "/tmp/player-startup-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_Folder = folder;
        // Noted before any start can make a persistent manager, so TearDown can tell one made by
        // the test from one that was there before.
        m_HadPersistentManager = GetPersistentManagerInstance() != nullptr;
        PlayerLifecycleSteps& steps = GetPlayerLifecycleSteps();
        // Each step passes by default. A failure test swaps in a failing function for the one step
        // it is about, and the rest of the start stays as it is here.
        steps.initializeEngine = &PassingStep;
        steps.preloadEarlyGlobalManagers = &NoError;
        steps.initializeEngineGraphics = &PassingStep;
        steps.loadGlobalManagers = &NoError;
        steps.shutdownEngine = &RecordShutdownEngine;
        steps.shutdownScriptingRuntime = &RecordShutdownScripting;
        steps.destroyPersistentManager = &RecordDestroyPersistentManager;
    }
    void TearDown() override
    {
        // The start's job-worker steps stay out of later tests of the program, which make their own.
        GetLevelIntegrationHooks().createJobScheduler = nullptr;
        // The step tables outlive the fixture, so a pointer left here would still be called by a
        // later test that runs a shutdown.
        GetPlayerShutdownSteps().destroyJobScheduler = nullptr;
        GetPlayerShutdownSteps().finishRendering = nullptr;
        GetPlayerCleanupHooks().cleanupTextRendering = nullptr;
        GetPlayerCleanupHooks().clearShaderGlobalState = nullptr;
        GetPlayerCleanupHooks().joinScreenshotWriter = nullptr;
        GetLevelIntegrationHooks().invalidateGraphicsState = nullptr;
        GetLoadOperationHooks().processPendingUploads = nullptr;
        // The listener's world goes first, while the managers and the base fixture's systems are
        // still in place.
        m_World.reset();
        if (!m_HadPersistentManager && GetPersistentManagerInstance() != nullptr)
            DestroyPersistentManager();
        // A successful start makes the data folder the base of relative paths, so the directory is
        // set again before that folder is deleted.
        SetCurrentDirectory("");
        FileSystemDeleteRecursive(m_Folder);
        if (m_MadeFileSystem)
            DestroyFileSystemRegistry();
        // The slot is emptied before the object is destroyed; in the other order the manager table
        // would hold a dangling pointer for a moment.
        SetManagerPtrByIndex(kManagerIndexPlayerSettings, nullptr);
        if (m_PlayerSettings != nullptr)
            DestroySingleObject(m_PlayerSettings);
        PlayerLoopFixture::TearDown();
    }

    std::string DataFolder()
    {
        const std::string data = m_Folder + "/Data";
        CreateDirectoryIfMissing(data);
        return data;
    }
    // The file only has to exist: the fixture's loading steps record the path and read nothing, so
    // the bytes can be arbitrary.
    std::string DataFolderWithMainData()
    {
        const std::string data = DataFolder();
        const char bytes[] = "managers";
        EXPECT_TRUE(WriteBytesToFile(bytes, sizeof(bytes), data + "/mainData"));
        return data;
    }
    // A game object with the lifecycle listener script.
    void AddListener()
    {
        m_World = std::make_unique<RecordingWorld>();
        m_World->AddBehaviour(m_World->MakeGameObject("Listener"), LifecycleListenerClass(), "L");
        // Messages sent while the script was being added are dropped, so a test sees just those
        // its own calls cause.
        CallLog().clear();
    }
    // Quitting asks the scripts only when player settings exist, so the tests of a refused or
    // accepted quit call this first. The fixture keeps the pointer and destroys the object in
    // TearDown.
    void AddPlayerSettings()
    {
        m_PlayerSettings = ProduceObject(PlayerSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
        SetManagerPtrByIndex(kManagerIndexPlayerSettings, m_PlayerSettings);
    }

    std::string m_Folder;
    bool m_MadeFileSystem = false;
    bool m_HadPersistentManager = false;
    std::unique_ptr<RecordingWorld> m_World;
    Object* m_PlayerSettings = nullptr;
};

TEST_F(PlayerStartupTest, DataFolderWithoutMainDataFailsBeforeAnythingIsCreated)
{
    // The test claims that no persistent manager exists after the failed start, which cannot be
    // shown when one was there already.
    if (m_HadPersistentManager)
        GTEST_SKIP() << "another test of the program left a persistent manager";
    EXPECT_FALSE(PlayerInitEngineNoGraphics(DataFolder(), m_Folder));
    EXPECT_EQ(ConsoleText(), "No mainData file was found, quitting player!\n");
    EXPECT_EQ(GetPersistentManagerInstance(), nullptr);
    EXPECT_TRUE(Calls().empty()) << "no engine step ran";
}

TEST_F(PlayerStartupTest, StartWithoutGraphicsFailuresPrintTheirText)
{
    // Each case fails one step later than the one before: the second has to pass the engine step
    // to reach the settings, where the text written into the error string makes the start fail.
    const struct
    {
        const char* name;
        bool (*initializeEngine)();
        void (*preload)(const std::string&, std::string&);
        const char* console;
    } cases[] = {
        {"engine", &FailingStep, &NoError, "PlayerInitEngineNoGraphics: InitializeEngine failed\n"},
        {"settings", &PassingStep, &MissingManager,
         "PlayerInitEngineNoGraphics settings:  Missing InputManager\n"},
    };
    const std::string data = DataFolderWithMainData();
    for (const auto& c : cases)
    {
        // Both logs of a failed start would otherwise run together; the second case also shows
        // that the start can be called again after a failure.
        ConsoleText().clear();
        GetPlayerLifecycleSteps().initializeEngine = c.initializeEngine;
        GetPlayerLifecycleSteps().preloadEarlyGlobalManagers = c.preload;
        EXPECT_FALSE(PlayerInitEngineNoGraphics(data, m_Folder)) << c.name;
        EXPECT_EQ(ConsoleText(), c.console) << c.name;
    }
}

void CountPlayerDataRead()
{
    Record("didReadPlayerData");
}

TEST_F(PlayerStartupTest, StartWithoutGraphicsLoadsTheEarlyManagersFromMainData)
{
    // The callback list belongs to the program, so the function is taken out again right after the
    // start and cannot record into later tests.
    GlobalCallbacks::Get().didReadPlayerData.Register(&CountPlayerDataRead);
    const std::string data = DataFolderWithMainData();
    EXPECT_TRUE(PlayerInitEngineNoGraphics(data, m_Folder));
    GlobalCallbacks::Get().didReadPlayerData.Unregister(&CountPlayerDataRead);
    // The order matters: the callback may come only after the early managers have been asked for,
    // since it announces that the player data was read.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"passing step", "managers mainData", "didReadPlayerData"}));
    EXPECT_EQ(ConsoleText(), "");
    ASSERT_NE(GetPersistentManagerInstance(), nullptr);
    PersistentManager& persistent = GetPersistentManager();
    // The default resources map to a full path inside the data folder, while the extra resources
    // map to a relative one, which is found only because the start also changed the current
    // directory.
    EXPECT_EQ(persistent.RemapToRealPath("library/orvex default resources"),
              m_Folder + "/Data/orvex default resources");
    EXPECT_EQ(persistent.RemapToRealPath("resources/orvex_builtin_extra"), "Resources/orvex_builtin_extra");
    EXPECT_TRUE(FileSystemIsFile("mainData")) << "relative paths are the data folder's";
}

TEST_F(PlayerStartupTest, TheFrameStepAfterRenderingDropsTheIntermediateRenderersOfEveryCamera)
{
    EXPECT_TRUE(PlayerInitEngineNoGraphics(DataFolderWithMainData(), m_Folder));
    // The start puts this function into the frame's table; calling it through the pointer tests
    // the installation and the work together.
    void (*const dropStep)() = GetPlayerLoopNeighbours().rendererSceneRemoveIntermediateRenderers;
    ASSERT_NE(dropStep, nullptr);
    // The count covers the whole program, so the test compares with this starting value instead of
    // zero. From 0, two renderers raise it to 2 and the drop has to bring it back to 0.
    const int live = GetLiveMeshIntermediateRendererCount();
    for (int i = 0; i < 2; ++i)
        AddMeshIntermediateRenderer(Matrix4x4f::identity, nullptr, PPtr<Material>(), 0, 0, false, 0, nullptr);
    ASSERT_EQ(GetRendererScene().GetIntermediateRenderers().GetCount(), 2);
    dropStep();
    EXPECT_EQ(GetRendererScene().GetIntermediateRenderers().GetCount(), 0);
    EXPECT_EQ(GetLiveMeshIntermediateRendererCount(), live) << "the pooled blocks went back";
}

// The engine's start makes the job workers, min(processors - 1, 128) of them, and says so; its
// shutdown step stops them. A scheduler made before the start (a chosen worker count) is kept and
// left to its maker.
TEST_F(PlayerStartupTest, TheStartMakesTheJobWorkersAndTheShutdownStopsThem)
{
    ASSERT_FALSE(JobSchedulerExists());
    EXPECT_TRUE(PlayerInitEngineNoGraphics(DataFolderWithMainData(), m_Folder));
    // The engine step is replaced in this fixture, so the start only installs the pair of
    // functions and no workers run until create is called here.
    void (*const create)() = GetLevelIntegrationHooks().createJobScheduler;
    void (*const destroy)() = GetPlayerShutdownSteps().destroyJobScheduler;
    ASSERT_NE(create, nullptr);
    ASSERT_NE(destroy, nullptr);
    create();
    ASSERT_TRUE(JobSchedulerExists());
    // The expected number depends on the machine: with 8 processors it is min(7, 128) = 7.
    const int expected = DefaultJobWorkerCount();
    EXPECT_EQ(GetJobScheduler().WorkerThreadCount(), expected);
    EXPECT_EQ(ConsoleText(), "Job scheduler started with " + std::to_string(expected) + " worker threads\n");
    destroy();
    EXPECT_FALSE(JobSchedulerExists());

    // Now the scheduler exists before the hook runs. The hook must keep its 2 workers, and destroy
    // must leave it alone because the hook did not make it, so the test ends it itself.
    CreateJobScheduler(2);
    create();
    EXPECT_EQ(GetJobScheduler().WorkerThreadCount(), 2);
    destroy();
    EXPECT_TRUE(JobSchedulerExists()) << "the shutdown stopped a scheduler it did not make";
    DestroyJobScheduler();
}

// Counts the two device calls the shutdown and the after-load refresh make.
class ShutdownCountingDevice : public GfxDevice
{
public:
    void FinishRendering() override { ++m_Finished; }
    void InvalidateState() override { ++m_Invalidated; }
    int m_Finished = 0;
    int m_Invalidated = 0;
};

// Replaces the text module for a moment, so that the cleanup hook's call can be counted without
// fonts or meshes.
class FlushCountingTextModule : public TextRenderingModule
{
public:
    void FlushTextMeshCache() override { ++m_Flushes; }
    int m_Flushes = 0;
};

// The start installs the shutdown's and the loads' steps into the systems they reach: the device
// finishes its work at quit and forgets its cached state after a load (only when there is one),
// the text meshes go before their fonts, a load's queued texture uploads run at its completion.
TEST_F(PlayerStartupTest, TheStartInstallsTheShutdownAndLoadSteps)
{
    EXPECT_TRUE(PlayerInitEngineNoGraphics(DataFolderWithMainData(), m_Folder));
    // These three hooks are compared by address. The three after them are checked for presence
    // only and are called below, where their effect on a device or a text module can be counted.
    EXPECT_EQ(GetLoadOperationHooks().processPendingUploads, &Texture2D::UploadPendingTextures);
    EXPECT_EQ(GetPlayerCleanupHooks().clearShaderGlobalState, &Shader::ClearPendingShaders);
    EXPECT_EQ(GetPlayerCleanupHooks().joinScreenshotWriter, &WaitForScreenshotWriter);
    ASSERT_NE(GetPlayerShutdownSteps().finishRendering, nullptr);
    ASSERT_NE(GetLevelIntegrationHooks().invalidateGraphicsState, nullptr);
    ASSERT_NE(GetPlayerCleanupHooks().cleanupTextRendering, nullptr);

    ShutdownCountingDevice device;
    // The device lives on the stack, so another pointer has to be installed before the test
    // returns; the fixture's own device is put back further down.
    SetGfxDevice(&device);
    GetPlayerShutdownSteps().finishRendering();
    // Goes through the load's refresh rather than the hook itself, which shows that the refresh
    // really reaches the installed function.
    RefreshAfterLoad(true);
    EXPECT_EQ(device.m_Finished, 1);
    EXPECT_EQ(device.m_Invalidated, 1);
    SetGfxDevice(nullptr);
    // Without a device both hooks have to return quietly, because a shutdown or a load can also
    // happen when no graphics were started.
    GetPlayerShutdownSteps().finishRendering();
    GetLevelIntegrationHooks().invalidateGraphicsState();
    EXPECT_EQ(device.m_Finished, 1) << "no device, nothing to finish";
    SetGfxDevice(&m_Device);

    TextRendering::ITextRendering* previous = GetTextRenderingModule();
    FlushCountingTextModule text;
    SetTextRenderingModule(&text);
    GetPlayerCleanupHooks().cleanupTextRendering();
    EXPECT_EQ(text.m_Flushes, 1);
    // The same rule for text: with no module set, the hook has nothing to flush and must simply
    // return. The former module is restored afterwards, since the local one is about to go out of
    // scope.
    SetTextRenderingModule(nullptr);
    GetPlayerCleanupHooks().cleanupTextRendering();
    SetTextRenderingModule(previous);
}

// "-job-workers <n>" on the engine's command line sets the count; a count outside 0 to 128 is
// refused with a line and the default kept.
TEST_F(PlayerStartupTest, TheCommandLineChoosesTheJobWorkerCount)
{
    EXPECT_TRUE(PlayerInitEngineNoGraphics(DataFolderWithMainData(), m_Folder));
    const int byDefault = DefaultJobWorkerCount();
    // The cases stand at the edges of the range: 0 is a valid choice and still gives a scheduler,
    // 129 is the first number too high, and "three" is no number at all.
    const struct
    {
        const char* value;
        int workers;
        const char* console;
    } cases[] = {
        {"0", 0, ""},
        {"3", 3, ""},
        {"129", byDefault, "-job-workers takes a count from 0 to 128, not '129'; the default is used\n"},
        {"three", byDefault, "-job-workers takes a count from 0 to 128, not 'three'; the default is used\n"},
    };
    for (const auto& c : cases)
    {
        const char* const argv[] = {"orvex_player", "-job-workers", c.value, "automated"};
        // Parsed after the start, once per case, so the hook has to read the command line when it
        // is called and not when it is installed.
        ParseCommandLine(4, argv);
        ConsoleText().clear();
        GetLevelIntegrationHooks().createJobScheduler();
        ASSERT_TRUE(JobSchedulerExists()) << c.value;
        EXPECT_EQ(GetJobScheduler().WorkerThreadCount(), c.workers) << c.value;
        // For "129" the refusal comes first and the scheduler's own line second, naming the
        // default count; for "3" only the scheduler's line appears.
        EXPECT_EQ(ConsoleText(), c.console + std::string("Job scheduler started with ") + std::to_string(c.workers) +
                                     " worker threads\n")
            << c.value;
        // Each case needs its own scheduler: one left standing would be kept by the next create,
        // and its old worker count would be measured again.
        GetPlayerShutdownSteps().destroyJobScheduler();
        EXPECT_FALSE(JobSchedulerExists()) << c.value;
    }
    // Clears the arguments, so that later tests do not start with the last case's worker count.
    ParseCommandLine(0, nullptr);
}

TEST_F(PlayerStartupTest, StartOfGraphicsFailuresPrintTheirText)
{
    // Static because the lambda below captures nothing and so cannot reach a local variable; the
    // loop changes the text before each call.
    static std::string s_Reason;
    // The cases follow the order of the start: the GPU is asked only after the graphics step
    // passed, and the managers are loaded only after the GPU was accepted.
    const struct
    {
        const char* name;
        bool (*initializeGraphics)();
        const char* gpuReason;
        void (*load)(const std::string&, std::string&);
        const char* console;
    } cases[] = {
        {"graphics", &FailingStep, "", &NoError,
         "PlayerInitEngineGraphics: InitializeEngineGraphics failed\n"},
        {"gpu", &PassingStep, "no shader model", &NoError,
         "PlayerInitEngineGraphics: GPU not supported; no shader model\n"},
        {"managers", &PassingStep, "", &MissingManager, "PlayerInitEngineGraphics:  Missing InputManager\n"},
    };
    // The check answers through the string: a reason written there refuses the GPU, and the
    // console line repeats it after the semicolon.
    GetPlayerLoopNeighbours().isGPUSupported = [](std::string& reason) { reason = s_Reason; };
    for (const auto& c : cases)
    {
        ConsoleText().clear();
        s_Reason = c.gpuReason;
        GetPlayerLifecycleSteps().initializeEngineGraphics = c.initializeGraphics;
        GetPlayerLifecycleSteps().loadGlobalManagers = c.load;
        EXPECT_FALSE(PlayerInitEngineGraphics()) << c.name;
        EXPECT_EQ(ConsoleText(), c.console) << c.name;
    }
}

TEST_F(PlayerStartupTest, StartOfGraphicsRunsItsStepsInOrder)
{
    EXPECT_TRUE(PlayerInitEngineGraphics());
    // The whole list is compared, so an added, missing or moved step fails. The hardware report
    // follows the GPU check, and the default font comes last, after the managers are loaded.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"passing step", "IsGPUSupported", "HardwareStatsReport",
                                                 "managers mainData", "SetBuiltinTimeShaderParams -1",
                                                 "SetDefaultFont"}));
}

TEST_F(PlayerStartupTest, PauseIsStoredOnceAndTellsAudioTimeAndScreen)
{
    // Starts with the cursor inside the window, so that the 0 recorded by the pause stands for a
    // real change.
    GetScreenManager().SetCursorInsideWindow(true);
    Calls().clear();
    PlayerSetPauseState(kPlayerPaused);
    EXPECT_EQ(GetPlayerPause(), kPlayerPaused);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Audio::SetPlayerPause 1", "Screen::SetCursorInsideWindow 0"}));
    Calls().clear();
    PlayerSetPauseState(kPlayerPaused);
    EXPECT_TRUE(Calls().empty()) << "the second pause changes nothing";

    // The time manager treats the first frame after the change as a fresh start.
    Frame(5.0);
    EXPECT_FLOAT_EQ(m_Time->GetDeltaTime(), 0.02f);

    Calls().clear();
    PlayerSetPauseState(kPlayerRunning);
    EXPECT_EQ(GetPlayerPause(), kPlayerRunning);
    // The exact list also shows that resuming sends no cursor call: the pause puts the cursor
    // outside, and running again does not bring it back in.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Audio::SetPlayerPause 0"}));
}

TEST_F(PlayerStartupTest, PauseBeforeTheManagersAreLoadedIsIgnored)
{
    // An empty build settings slot is how this code sees that the managers are not loaded yet. The
    // pause is then dropped and not kept for later.
    SetManagerPtrByIndex(kManagerIndexBuildSettings, nullptr);
    PlayerSetPauseState(kPlayerPaused);
    EXPECT_EQ(GetPlayerPause(), kPlayerRunning);
    EXPECT_TRUE(Calls().empty());
}

// The limit itself is excluded: 2.6.1f3 stays silent and 2.6.1f4 is the first in the table that
// sends.
TEST_F(PlayerStartupTest, FocusMessageIsSentOnlyByBuildsNewerThan261f3)
{
    const struct
    {
        const char* version;
        bool sends;
    } cases[] = {{"2.6.1f3", false}, {"2.5.0f1", false}, {"2.6.1f4", true}, {"5.0.2f1", true}};
    AddListener();
    for (const auto& c : cases)
    {
        // The decision is made once and then kept, so without this reset the silent first case
        // would also silence 2.6.1f4 and 5.0.2f1.
        ResetPlayerStateForTests();
        CallLog().clear();
        m_Settings->m_Version = c.version;
        m_Settings->AfterLoad(0);
        PlayerApplyFocus(false);
        PlayerApplyFocus(true);
        const std::vector<std::string> expected =
            c.sends ? std::vector<std::string>{"L.OnApplicationFocus(false)", "L.OnApplicationFocus(true)"}
                    : std::vector<std::string>{};
        EXPECT_EQ(CallLog(), expected) << c.version;
    }
}

// The first focus change decides under 2.6.1f3 that nothing is sent. The version then becomes
// 5.0.2f1, which alone would send, yet the log stays empty because the decision is not made again.
TEST_F(PlayerStartupTest, FocusSwitchIsComputedOnTheFirstChangeOnly)
{
    AddListener();
    m_Settings->m_Version = "2.6.1f3";
    m_Settings->AfterLoad(0);
    PlayerApplyFocus(true);
    m_Settings->m_Version = "5.0.2f1";
    m_Settings->AfterLoad(0);
    PlayerApplyFocus(true);
    EXPECT_TRUE(CallLog().empty());
}

TEST_F(PlayerStartupTest, FocusBeforeTheManagersAreLoadedIsIgnored)
{
    AddListener();
    SetManagerPtrByIndex(kManagerIndexBuildSettings, nullptr);
    // This call must neither send nor decide. Had it settled on silence, the call after the
    // settings arrive would send nothing; had it sent, the log would hold two entries.
    PlayerApplyFocus(true);
    m_Settings->m_Version = "5.0.2f1";
    m_Settings->AfterLoad(0);
    SetManagerPtrByIndex(kManagerIndexBuildSettings, m_Settings);
    PlayerApplyFocus(true);
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"L.OnApplicationFocus(true)"})) << "the switch waited";
}

// With no player settings there is no one to ask: the quit is accepted, the script hears nothing
// and the quit request stays unset.
TEST_F(PlayerStartupTest, QuitWithoutPlayerSettingsIsAcceptedAtOnce)
{
    AddListener();
    EXPECT_TRUE(PlayerSendQuitMessage(false));
    EXPECT_TRUE(CallLog().empty());
    EXPECT_FALSE(m_Input->GetQuitRequested());
}

TEST_F(PlayerStartupTest, ScriptThatClearsTheQuitRequestKeepsThePlayerRunningUnlessForced)
{
    AddPlayerSettings();
    AddListener();
    // The script refuses by clearing the request while it handles the message, and the player
    // looks at the request again once the scripts have run.
    RecordingScripts::SetAction("OnApplicationQuit",
                                [](RecordingScripts::RecordingCall&)
                                {
                                    GetInputManager().SetQuitRequested(false);
                                    return nullptr;
                                });
    EXPECT_FALSE(PlayerBeginQuit(false));
    EXPECT_EQ(GetPlayerPause(), kPlayerRunning) << "running again";
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"L.OnApplicationQuit"}));
    // A refused quit must stop before the shutdown steps, since the player goes on running with
    // the engine they would take down.
    EXPECT_EQ(Count(Calls(), "PlayerShutdownEngine"), 0);

    Calls().clear();
    // The action is still installed and clears the request again, but a forced quit goes ahead
    // regardless and leaves the player paused.
    EXPECT_TRUE(PlayerBeginQuit(true));
    EXPECT_EQ(GetPlayerPause(), kPlayerPaused);
    // Instance IDs differ from run to run, so the expected entries are built from the fixture's
    // two network managers.
    const std::string network13 = "Network::Shutdown " + std::to_string(m_Network[0]->GetInstanceID());
    const std::string network14 = "Network::Shutdown " + std::to_string(m_Network[1]->GetInstanceID());
    // The order carries the rules of the quit: preferences are saved before the engine shuts down,
    // scripting is cleaned up after the engine, and the persistent manager goes later still. There
    // is no audio pause entry, although the player ends paused.
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           "Audio::StopVideoTextures", network13, network14, "Screen::SetCursorInsideWindow 0",
                           "PlayerPrefs::Sync", "PlayerShutdownEngine", "CleanupScriptingRuntime",
                           "HideTouchScreenKeyboard", "ShutdownTouchInput", "Shell::InputShutdown",
                           "DestroyPersistentManager", "ReleaseHeldWWW"}));
}

// The counterpart of the refusal: the script hears the message but leaves the request alone, so it
// is still set when the call returns true.
TEST_F(PlayerStartupTest, QuitThatNobodyRefusesSetsTheRequest)
{
    AddPlayerSettings();
    AddListener();
    EXPECT_TRUE(PlayerSendQuitMessage(false));
    EXPECT_TRUE(m_Input->GetQuitRequested());
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"L.OnApplicationQuit"}));
}

// In a child process: the pre-initialisation takes the process's allocators and file system with it.
TEST(PlayerPreInitialize, RunsOnceUntilTheCleanupAndTheCleanupOnce)
{
    // The second PlayerPreInitialize must leave the same registry in place, hence the comparison
    // of pointers. The second PlayerCleanup has nothing left to free and must return, or the child
    // would never print its two words.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            PlayerPreInitialize();
            const FileSystemRegistry* fileSystem = GetFileSystem();
            PlayerPreInitialize();
            const bool once =
                IsPlayerPreInitialized() && fileSystem != nullptr && GetFileSystem() == fileSystem;
            PlayerCleanup();
            const bool cleaned = !IsPlayerPreInitialized() && GetFileSystem() == nullptr;
            PlayerCleanup();
            std::fprintf(stderr, "%s %s\n", once ? "once" : "twice", cleaned ? "cleaned" : "left");
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "once cleaned");
}

TEST(PlayerCleanup, DoesNothingBeforePreInitialize)
{
    // The case makes sense only in a process that was never pre-initialised; the test above does
    // that in its child, so this one stays untouched.
    ASSERT_FALSE(IsPlayerPreInitialized());
    // Other tests may have left a registry or not, so the check is that the cleanup does not
    // change the answer, whichever it is.
    const bool hadFileSystem = GetFileSystem() != nullptr;
    PlayerCleanup();
    EXPECT_EQ(GetFileSystem() != nullptr, hadFileSystem);
    EXPECT_FALSE(IsPlayerPreInitialized());
}
} // namespace
