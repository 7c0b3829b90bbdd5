/*
 * Runs the player's start, frame loop, pause, screen and quit functions and checks what they leave
 * behind. The fixture gives the shell table small local functions that answer from globals or
 * count into them, so a test sets a global, calls the interface and then reads a counter, the
 * recorded call list or the captured console. Tests that need the engine's own answers put the
 * real entry table in place first. The globals are shared by the whole process, which is why SetUp
 * resets them and TearDown removes the device and the hooks. Paths that end the process run as
 * death tests in a derived fixture.
 */
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceShellHooks.h"
#include "Runtime/GraphicsResources/Renderers/QualitySettings.h"
#include "Runtime/IosPlayerGlue/PlayerEngineEntries.h"
#include "Runtime/IosPlayerGlue/PlayerInterface.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/PersistentManagerInterface.h"
#include "Runtime/PlayerAndLoading/PersistentManager.h"
#include "Runtime/IosPlayerGlue/tests/GlueTestSupport.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace
{
namespace fs = std::filesystem;

int g_GfxInited = 0;
int g_MainWidth = 0;
int g_MainHeight = 0;
const char* g_PlayerMachine = nullptr;
int g_Stops = 0;

void CountGfxInited()
{
    ++g_GfxInited;
}
// Only the address counts: it serves as an opaque handle for the main display, and the value is
// never used.
int g_DisplayToken = 0;
void* MainDisplayHandle(int index)
{
    return index == 0 ? &g_DisplayToken : nullptr;
}
// The handle is ignored because index 0 is the sole display; the size is whatever the test put in
// the globals, 0 x 0 after SetUp.
void MainDisplaySize(void*, int* width, int* height)
{
    *width = g_MainWidth;
    *height = g_MainHeight;
}
const char* PlayerMachine()
{
    return g_PlayerMachine;
}
void CountStop()
{
    ++g_Stops;
}
// The graphics start test reads this 3 back through ShellPlayerSelectedRenderingAPI.
int SelectedGLES3()
{
    return 3;
}

// A device that records its creation; null when asked to fail (the engine has no device then).
bool g_DeviceFails = false;
// The call is recorded before the failure is decided, so a failed creation is listed too. The
// device comes from new because TearDown deletes whichever device is active at the end.
GfxDevice* CreateRecordedDevice(int)
{
    PlayerStandInCalls().emplace_back("CreateGfxDevice");
    return g_DeviceFails ? nullptr : new GfxDevice();
}

// A bundle folder with Data/, holding mainData when asked.
class Bundle
{
public:
    explicit Bundle(bool withMainData)
    {
        // Under the test's own temporary folder (a death test's child never runs the destructor).
        std::string pattern = (fs::temp_directory_path() / "orvex_glue_bundleXXXXXX").string();
        // mkdtemp overwrites the six X characters in place, so it needs the string's own writable
        // buffer and not a literal.
        m_Root = mkdtemp(pattern.data());
        fs::create_directories(m_Root / "Data");
        // One NUL byte is all the content the launches in these tests need; without the file a
        // launch prints an error and exits.
        if (withMainData)
            std::ofstream(m_Root / "Data" / "mainData").put('\0');
    }
    // The folder goes with the object, so a string from Path() names something real only while the
    // Bundle lives.
    ~Bundle() { fs::remove_all(m_Root); }
    std::string Path() const { return m_Root.string(); }

private:
    fs::path m_Root;
};

class PlayerInterfaceTest : public GlueTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so what is set below is laid over
        // its state.
        GlueTest::SetUp();
        g_Presents = g_GfxInited = g_Stops = 0;
        g_MainWidth = g_MainHeight = 0;
        g_PlayerMachine = nullptr;
        ShellEntries shell;
        shell.notifyPresent = &CountPresent;
        shell.notifyGfxInited = &CountGfxInited;
        shell.getDisplayHandle = &MainDisplayHandle;
        shell.getDisplaySize = &MainDisplaySize;
        shell.machineIdentifier = &PlayerMachine;
        shell.selectedRenderingAPI = &SelectedGLES3;
        SetShellEntries(shell);
        // The recorder is registered after the player's own factories so that its GLES30 entry is
        // the one that stands. The graphics start test depends on this when it expects
        // CreateGfxDevice in the call list.
        RegisterPlayerGfxDeviceFactories();
        RegisterGfxDeviceFactory(kGfxRendererGLES30, &CreateRecordedDevice);
        g_DeviceFails = false;
    }

    void TearDown() override
    {
        if (GfxDeviceExists())
        {
            // The pointer is taken while the device is still the active one, then the globals are
            // cleared, and only then is it deleted, so no global refers to the device while it is
            // destroyed. This also frees devices that a test made itself and passed to
            // SetGfxDevice.
            GfxDevice* device = &ActiveGfxDevice();
            ResetGfxDeviceGlobals();
            delete device;
        }
        // A graphics start installs hooks; null takes them out so the next test starts without
        // them.
        SetGfxDeviceShellHooks(nullptr);
        GlueTest::TearDown();
    }

    // Starts the player without graphics on a throwaway bundle. The folder is deleted on return,
    // so callers may look only at the state the start left in memory.
    void Launch()
    {
        Bundle bundle(true);
        PlayerInitNoGraphics(bundle.Path().c_str());
    }
};

TEST_F(PlayerInterfaceTest, DefaultScreenOrientationRequestsItsCode)
{
    // Settings numbering 0 portrait, 1 upside down, 2 landscape right, 3 landscape left, 4 auto.
    const int expected[] = {1, 2, 4, 3, 5};
    // The two landscape settings cross over in the codes: setting 2, landscape right, expects 4,
    // while setting 3, landscape left, expects 3. The others are the setting plus one.
    for (int setting = 0; setting <= 4; ++setting)
    {
        SCOPED_TRACE(setting);
        // Each turn drops the screen manager so that no request is carried over from the turn
        // before.
        SetScreenManager(nullptr);
        ResetScreenState();
        StandInPlayerSettings().defaultScreenOrientation = setting;
        Launch();
        EXPECT_EQ(GetScreenManager().GetRequestedOrientation(), expected[setting]);
    }
    // Dropped once more: the loop ended on code 5, and a kept manager could still hold it where 0
    // is expected.
    SetScreenManager(nullptr);
    StandInPlayerSettings().defaultScreenOrientation = 7;
    Launch();
    EXPECT_EQ(GetScreenManager().GetRequestedOrientation(), 0) << "other values request nothing";
}

// The engine's start brings up the owner of the serialized files and the batch-delete thread; its
// clean-up takes both down again.
TEST_F(PlayerInterfaceTest, EngineStartMakesThePersistentManagerAndTheBatchDeleteThread)
{
    Launch();
    ASSERT_NE(GetPersistentManagerInstance(), nullptr);
    // Both accessors must give one and the same object. The cast moves the pointer to the
    // interface base, which may lie at another address than the whole object.
    EXPECT_EQ(GetPersistentManagerPtr(), static_cast<PersistentManagerInterface*>(GetPersistentManagerInstance()));
    EXPECT_TRUE(IsBatchDeleteThreadRunning());
    GetPlayerEngineEntries().cleanup();
    EXPECT_EQ(GetPersistentManagerInstance(), nullptr);
    EXPECT_EQ(GetPersistentManagerPtr(), nullptr);
    EXPECT_FALSE(IsBatchDeleteThreadRunning());
}

TEST_F(PlayerInterfaceTest, AutorotationSettingsEnableTheirCodes)
{
    // Each setting alone: portrait, upside down, landscape right (code 4), landscape left (code 3).
    const int code[] = {1, 2, 4, 3};
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        SetScreenManager(nullptr);
        PlayerSettingsRecord& settings = StandInPlayerSettings();
        // The settings record is kept between turns, so all flags are cleared before one is set;
        // otherwise earlier orientations would stay enabled and the mask would hold several bits.
        std::fill(std::begin(settings.allowedAutorotate), std::end(settings.allowedAutorotate), 0);
        settings.allowedAutorotate[i] = 1;
        Launch();
        // The mask keeps code n in bit n - 1: setting 2 has code 4 and gives 1 << 3 = 8, setting 3
        // has code 3 and gives 1 << 2 = 4.
        EXPECT_EQ(GetScreenManager().GetEnabledOrientations(), 1 << (code[i] - 1));
        for (int c = 1; c <= 4; ++c)
            EXPECT_EQ(PlayerIsOrientationEnabled(c), c == code[i]) << c;
    }
    // Codes on either side of 1 to 4 answer false, even though landscape left is still enabled
    // from the last turn.
    EXPECT_FALSE(PlayerIsOrientationEnabled(0));
    EXPECT_FALSE(PlayerIsOrientationEnabled(5));
}

TEST_F(PlayerInterfaceTest, AcceptsRenderingApiByTargetSetting)
{
    struct Case
    {
        int target;
        bool gles2, gles3, metal;
    };
    // Target -1 accepts all three interfaces, 3 drops Metal, 2 leaves GLES2 alone and 1 refuses
    // all three.
    const Case cases[] = {
        {-1, true, true, true}, {3, true, true, false}, {2, true, false, false},
        {1, false, false, false}, {9000, true, true, true}, // 9000 reads as 4
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.target);
        // Nothing is launched or reset between turns, so the answer has to follow the setting as
        // it is at each call.
        StandInPlayerSettings().targetIOSGraphics = c.target;
        EXPECT_EQ(PlayerAcceptsRenderingAPI(apiOpenGLES2), c.gles2);
        EXPECT_EQ(PlayerAcceptsRenderingAPI(apiOpenGLES3), c.gles3);
        EXPECT_EQ(PlayerAcceptsRenderingAPI(apiMetal), c.metal);
    }
}

TEST_F(PlayerInterfaceTest, AntiAliasingIsClampedAndDefaultsWithoutQualitySettings)
{
    // The result stays within 0 to 4: 8 samples give 4 and -1 gives 0. The argument 1 is the
    // shell's default and must not show up while quality settings exist.
    const struct { int samples, expected; } cases[] = {{8, 4}, {-1, 0}, {2, 2}, {4, 4}, {0, 0}};
    for (const auto& c : cases)
    {
        SetStandInAntiAliasing(c.samples);
        EXPECT_EQ(PlayerGetAntiAliasing(1), c.expected) << c.samples;
    }
    // Without quality settings the argument itself is the answer, under the same upper limit: 3
    // stays 3 and 9 becomes 4.
    SetQualitySettingsPresent(false);
    EXPECT_EQ(PlayerGetAntiAliasing(3), 3);
    EXPECT_EQ(PlayerGetAntiAliasing(9), 4);
}

// The engine's own answer: the current quality level's samples, clamped for the surface; the
// shell's default once no quality settings exist.
TEST_F(PlayerInterfaceTest, TheEngineAnswersTheQualityLevelsAntiAliasing)
{
    // The manager lookup checks the class, as the engine's start registers it.
    if (ClassInfoById(QualitySettings::kClassID) == nullptr)
    {
        // Registration is skipped when the class is already known, as an earlier test in the same
        // process may have brought it in.
        RegisterBuildClasses();
        RegisterAllClasses();
    }
    SetPlayerEngineEntries(RealPlayerEngineEntries());
    // The manager in the slot is remembered, because the slot is shared by the process and must be
    // given back.
    Object* saved = ManagerPtrByIndex(kManagerIndexQualitySettings);
    auto* quality = static_cast<QualitySettings*>(
        Object::Produce(QualitySettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(quality, nullptr);
    quality->Reset();
    SetManagerPtrByIndex(kManagerIndexQualitySettings, quality);
    const struct { int samples, expected; } cases[] = {{8, 4}, {-1, 0}, {2, 2}, {0, 0}};
    for (const auto& c : cases)
    {
        // The samples are written straight into the current level with no further call, so the
        // engine must read that level at every query.
        quality->GetLevels()[size_t(quality->GetCurrentIndex())].antiAliasing = c.samples;
        EXPECT_EQ(PlayerGetAntiAliasing(1), c.expected) << c.samples;
    }
    // The old pointer goes back before the object is destroyed, so the slot never refers to a dead
    // manager. The 3 expected afterwards is the caller's default, which holds only when the
    // remembered slot was empty.
    SetManagerPtrByIndex(kManagerIndexQualitySettings, saved);
    DestroySingleObject(quality);
    EXPECT_EQ(PlayerGetAntiAliasing(3), 3);
}

// An orientation change reaches the device, which finishes the work it was given first.
TEST_F(PlayerInterfaceTest, AnOrientationChangeFinishesTheDevicesWork)
{
    // Counts the calls to FinishRendering, so the test can tell that the orientation change
    // reached the device exactly once.
    struct FinishCounter : GfxDevice
    {
        void FinishRendering() override { ++finishes; }
        int finishes = 0;
    };
    SetPlayerEngineEntries(RealPlayerEngineEntries());
    PlayerOrientationChanged(); // no device yet: nothing to finish
    // Made with new, since TearDown deletes the active device; an object on the stack would break
    // there.
    auto* device = new FinishCounter();
    SetGfxDevice(device);
    PlayerOrientationChanged();
    EXPECT_EQ(device->finishes, 1);
}

TEST_F(PlayerInterfaceTest, TargetFrameRateIsClampedForTheShell)
{
    // Zero and -1 fall back to 30 and not to the lowest rate. Anything above 60 is cut to 60, with
    // 61 as the nearest case, and 1, 45 and 60 pass unchanged.
    const struct { int rate, expected; } cases[] = {{0, 30}, {-1, 30}, {120, 60}, {61, 60}, {1, 1}, {45, 45}, {60, 60}};
    for (const auto& c : cases)
    {
        StandInSetTargetFrameRate(c.rate);
        EXPECT_EQ(PlayerGetTargetFrameRate(), c.expected) << c.rate;
    }
}

TEST_F(PlayerInterfaceTest, RequestResolutionPrintsAndAsksTheScreenManager)
{
    Launch();
    // Whatever the launch printed is cleared, as the next check compares the whole console text.
    CapturedConsole().clear();
    PlayerRequestResolution(640, 960);
    EXPECT_EQ(CapturedConsole(), "Requesting Resolution: 640x960\n");
    const ScreenManager& screen = GetScreenManager();
    EXPECT_EQ(screen.GetRequestedWidth(), 640);
    EXPECT_EQ(screen.GetRequestedHeight(), 960);
    // The caller gives only a size; full screen 1 and refresh rate -1 are filled in by the
    // request.
    EXPECT_EQ(screen.GetRequestedFullScreen(), 1);
    EXPECT_EQ(screen.GetRequestedRefreshRate(), -1);
    unsigned w = 0, h = 0;
    // The size query already answers with the request, though no surface of that size has been
    // reported.
    PlayerGetRequestedSurfaceSize(&w, &h);
    EXPECT_EQ(w, 640u);
    EXPECT_EQ(h, 960u);
}

TEST_F(PlayerInterfaceTest, RequestedSurfaceSizeWithoutRequestIsTheCurrentOne)
{
    Launch();
    // With no request made, the size reported here is the one the query must return.
    PlayerUpdateSurfaceSize(750, 1334, 1);
    unsigned w = 0, h = 0;
    PlayerGetRequestedSurfaceSize(&w, &h);
    EXPECT_EQ(w, 750u);
    EXPECT_EQ(h, 1334u);
}

TEST_F(PlayerInterfaceTest, TargetResolutionFromSettingAndGeneration)
{
    struct Case
    {
        const char* machine;
        int setting;
        int width, height;
    };
    // Setting 5 gives 320 x 480 on both machines tried, whatever the display. Settings 0, 3 and 4
    // scale the 2048 x 1536 display by a factor that depends on the setting and the machine, and
    // fractions are dropped: 0.6 makes 1228.8 x 921.6, expected as 1228 x 921, and 0.8 makes
    // 1638.4 x 1228.8, expected as 1638 x 1228.
    const Case cases[] = {
        {"iPhone7,2", 5, 320, 480},  {"iPad3,1", 5, 320, 480},    {"iPad3,1", 0, 1024, 768},
        {"iPhone7,2", 0, 2048, 1536}, {"iPhone3,1", 0, 1228, 921}, {"iPhone3,1", 4, 1638, 1228},
        {"iPhone4,1", 3, 1536, 1152}, {"iPhone3,1", 3, 1228, 921}, {"iPad3,1", 6, 640, 960},
        {"iPad3,1", 7, 768, 1024},   {"iPad3,1", 4, 2048, 1536},
    };
    g_MainWidth = 2048;
    g_MainHeight = 1536;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.machine) + " " + std::to_string(c.setting));
        // Cached shell answers are dropped on each turn, because the machine name changes from row
        // to row and an earlier one could still be in use.
        ResetShellServiceCaches();
        g_PlayerMachine = c.machine;
        StandInPlayerSettings().targetResolution = c.setting;
        // Starting at -1 shows that both outputs are really written.
        int w = -1, h = -1;
        QueryTargetResolution(&w, &h);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
    }
    // Without a main display the scaled size is 0 x 0.
    SetShellEntries(ShellEntries());
    ResetShellServiceCaches();
    StandInPlayerSettings().targetResolution = 0;
    int w = -1, h = -1;
    QueryTargetResolution(&w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

TEST_F(PlayerInterfaceTest, LoopFramePresentsOnceAndInputStepSkipsWhilePaused)
{
    PlayerLoopFrame();
    PlayerLoopFrame();
    EXPECT_EQ(g_Presents, 2);
    EXPECT_EQ(PlayerLoopFrameCount(), 2);

    PlayerStandInCalls().clear();
    PlayerInputStep();
    // Comparing whole vectors checks the order as well as the calls. The extra parentheses keep
    // the macro from splitting its argument at the comma inside the braces.
    EXPECT_EQ(PlayerStandInCalls(), (std::vector<std::string>{"PollMotionSensors", "UpdateTouchPhases"}));
    PlayerSetPause(true);
    EXPECT_TRUE(PlayerIsPaused());
    // Pausing records calls of its own, so the list is cleared again before the step that must add
    // nothing.
    PlayerStandInCalls().clear();
    PlayerInputStep();
    EXPECT_TRUE(PlayerStandInCalls().empty());
}

TEST_F(PlayerInterfaceTest, PauseStoresStateAndAlwaysSyncsPreferences)
{
    PlayerSetPause(true);
    PlayerSetPause(true); // unchanged: no second state change, but a second sync
    PlayerSetPause(false);
    // Three calls leave five entries: state 2 and a sync, a sync alone, then state 0 and a sync.
    EXPECT_EQ(PlayerStandInCalls(), (std::vector<std::string>{"PlayerSetPauseState 2", "PlayerPrefsSync",
                                                              "PlayerPrefsSync", "PlayerSetPauseState 0",
                                                              "PlayerPrefsSync"}));
    EXPECT_FALSE(PlayerIsPaused());
}

TEST_F(PlayerInterfaceTest, GraphicsStartCallsTheShellBetweenDeviceAndEngine)
{
    PlayerInitGraphics();
    EXPECT_EQ(g_GfxInited, 1);
    // The list fixes the order of the four recorded calls. The shell's notification adds nothing
    // to it and is counted in g_GfxInited instead.
    EXPECT_EQ(PlayerStandInCalls(), (std::vector<std::string>{"CreateGfxDevice", "PlayerInitEngineGraphics",
                                                              "StartMotionUpdates", "InitTouchInput"}));
    // The device reaches the shell through the hooks the graphics start installed.
    EXPECT_EQ(ShellPlayerSelectedRenderingAPI(), 3);
    EXPECT_NE(GetGfxDeviceShellHooks().ReportFramePresent, nullptr);
}

// Every entry the interface calls is filled, in the real engine's table and in the stand-ins'.
TEST(PlayerEngineEntriesTest, BothTablesFillEveryEntry)
{
    // The table is viewed below as an array of slots; a size that did not divide evenly would
    // leave part of it unchecked.
    static_assert(sizeof(PlayerEngineEntries) % sizeof(void (*)()) == 0, "a table of function pointers only");
    const std::pair<const char*, PlayerEngineEntries> tables[] = {{"real", RealPlayerEngineEntries()},
                                                                  {"stand-in", StandInPlayerEngineEntries()}};
    for (const auto& [name, table] : tables)
    {
        void (*slots[sizeof(PlayerEngineEntries) / sizeof(void (*)())])();
        // Copying the raw bytes into slots covers an entry added later without naming it here; a
        // failure gives the table and the index.
        std::memcpy(slots, &table, sizeof(slots));
        for (size_t i = 0; i < std::size(slots); ++i)
            EXPECT_NE(slots[i], nullptr) << name << " entry " << i;
    }
}

TEST_F(PlayerInterfaceTest, ResetInstallsTheStandInsOverTheRealEngine)
{
    SetPlayerEngineEntries(RealPlayerEngineEntries());
    EXPECT_EQ(GetPlayerEngineEntries().playerLoop, RealPlayerEngineEntries().playerLoop);
    ResetPlayerStandIns();
    EXPECT_EQ(GetPlayerEngineEntries().playerLoop, StandInPlayerEngineEntries().playerLoop);
    // Shows that the two tables differ in this entry; if they shared one function, the check
    // before it would prove nothing about the reset.
    EXPECT_NE(GetPlayerEngineEntries().playerLoop, RealPlayerEngineEntries().playerLoop);
}

// The automated run's requests reach the engine: the window rectangle, the screenshot and the quit.
TEST_F(PlayerInterfaceTest, WindowRectScreenshotAndQuitRequestsReachTheEngine)
{
    PlayerSetWindowRect(640, 960);
    // The caller gives only width and height; the rectangle starts at 0, 0.
    EXPECT_EQ((std::vector<int>(StandInWindowRect(), StandInWindowRect() + 4)), (std::vector<int>{0, 0, 640, 960}));
    PlayerStandInCalls().clear();
    PlayerQueueScreenshot("shot.png", 2);
    EXPECT_EQ(PlayerStandInCalls(), (std::vector<std::string>{"QueueScreenshot shot.png 2"}));
    // Checked before the request, so that the flag seen afterwards must come from
    // PlayerRequestQuit.
    EXPECT_FALSE(GetInputManagerQuitFlag());
    PlayerRequestQuit();
    EXPECT_TRUE(GetInputManagerQuitFlag());
}

// The data folder option replaces <bundle>/Data: a bundle without mainData starts on it.
TEST_F(PlayerInterfaceTest, TheDataFolderReplacesTheBundlesData)
{
    Bundle withData(true);
    Bundle empty(false);
    PlayerSetDataFolder((withData.Path() + "/Data").c_str());
    PlayerInitNoGraphics(empty.Path().c_str());
    // The option outlives the start, so it is cleared here; a later launch would otherwise look in
    // a folder that has been deleted.
    PlayerSetDataFolder(nullptr);
    EXPECT_EQ(CapturedConsole().find("No mainData"), std::string::npos) << CapturedConsole();
    ASSERT_NE(GetPersistentManagerInstance(), nullptr);
    GetPlayerEngineEntries().cleanup();
}

TEST_F(PlayerInterfaceTest, MovieFinishCallsTheRegisteredStopOnly)
{
    PlayerFinishFullscreenMovie(); // nothing registered: nothing happens
    FullscreenMovieInterface movies;
    movies.stopMovie = &CountStop;
    PlayerRegisterFullscreenMovieInterface(movies);
    PlayerFinishFullscreenMovie();
    EXPECT_EQ(g_Stops, 1);
    // An empty interface replaces the registered one, so CountStop is not left behind for later
    // tests.
    PlayerRegisterFullscreenMovieInterface(FullscreenMovieInterface());
}

TEST_F(PlayerInterfaceTest, StubsAnswerTheirFixedValues)
{
    EXPECT_EQ(PlayerStubReturn0A(), 0);
    EXPECT_EQ(PlayerStubReturn0B(), 0);
    EXPECT_EQ(PlayerStubReturn1(), 1);
    EXPECT_EQ(PlayerStubReturnNull(), nullptr);
    // Starting at 5 makes the zeroes below proof that the stub wrote both values.
    int w = 5, h = 5;
    EXPECT_EQ(PlayerStubZeroSize(&w, &h), 0);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_TRUE(PlayerStubNot(false));
}

// The failure exits and the quit run in child processes; their console goes to standard error.
class PlayerExitTest : public PlayerInterfaceTest
{
protected:
    void SetUp() override
    {
        PlayerInterfaceTest::SetUp();
        // In this style the child starts the test program afresh and runs the test up to its
        // EXPECT_EXIT, which avoids forking a process that has other threads running. SetUp
        // therefore runs in the child as well.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
};

TEST_F(PlayerExitTest, MissingMainDataEndsTheLaunchWithStatus1)
{
    Bundle bundle(false);
    // The pattern is anchored at both ends, so these two messages must be all that reaches
    // standard error. The hook is set inside the statement and so redirects only the child's
    // console.
    EXPECT_EXIT(
        {
            SetPrintConsoleHook(&ConsoleToStandardError);
            PlayerInitNoGraphics(bundle.Path().c_str());
        },
        ::testing::ExitedWithCode(1), "^No mainData file was found, quitting player!\n   engine intialization failed\n$");
}

TEST_F(PlayerExitTest, GraphicsFailuresEndWithStatus1)
{
    // What the statement changes stays in the child: g_DeviceFails is still false for the second
    // block, which therefore gets past the device and fails at the engine's graphics with a
    // different message.
    EXPECT_EXIT(
        {
            SetPrintConsoleHook(&ConsoleToStandardError);
            g_DeviceFails = true;
            PlayerInitGraphics();
        },
        ::testing::ExitedWithCode(1), "^   gfx device intialization failed\n$");
    EXPECT_EXIT(
        {
            SetPrintConsoleHook(&ConsoleToStandardError);
            SetPlayerInitEngineGraphicsResult(false);
            PlayerInitGraphics();
        },
        ::testing::ExitedWithCode(1), "^   gfx intialization failed\n$");
}

TEST_F(PlayerExitTest, ScriptQuitEndsAfterTheFrameWithStatus0)
{
    // The first frame must return normally, and the second, with the flag set, must end the
    // process with status 0. If it returned, status 3 and the printed line would each fail the
    // check, as the empty pattern allows no output at all.
    EXPECT_EXIT(
        {
            SetPrintConsoleHook(&ConsoleToStandardError);
            // The whole way: ground floor up at the command line, down again at the quit.
            const char* const argv[] = {"orvex_player"};
            PlayerParseCommandLine(1, argv);
            PlayerLoopFrame();
            SetInputManagerQuitFlag(true);
            PlayerLoopFrame();
            std::fprintf(stderr, "still running\n");
            std::exit(3);
        },
        ::testing::ExitedWithCode(0), "^$");
}
} // namespace
