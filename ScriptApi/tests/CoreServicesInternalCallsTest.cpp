// The application, time, random, debug, input, preference, device and display calls: their
// names in the registry, and what scripts see through them.

#include "ScriptApi/CoreServicesInternalCalls.h"

#include "Platform/Foundation/UserDefaults.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Runtime/IosPlayerGlue/LocalNotifications.h"
#include "Runtime/IosPlayerGlue/PlayerPrefs.h"
#include "Runtime/IosPlayerGlue/tests/TouchTestSupport.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/Math/Random.h"
#include "Runtime/PlatformServices/PreferencesStore.h"
#include "Runtime/PlayerAndLoading/InputManager.h"
#include "Runtime/PlayerAndLoading/Player/ScreenshotWriter.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"
#include "ScriptApi/tests/InternalCallTestSupport.h"

#include <gc.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers' allocator statistics: bytes of native heap in use.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
// The allocation test further down compiles only where this macro is defined, because the heap
// byte count it reads comes from the sanitizer runtime. A build without one of the two sanitizers
// has no such symbol to link against.
#define ORVEX_CORE_SERVICES_COUNT_ALLOCATIONS 1
#endif

namespace
{
// Fills the registry with all seven groups. Several fixtures call this from SetUp, so within one
// process the same names are registered many times, and each group's registration has to tolerate
// that.
void RegisterCoreServicesCalls()
{
    RegisterApplicationInternalCalls();
    RegisterTimeInternalCalls();
    RegisterRandomInternalCalls();
    RegisterDebugInternalCalls();
    RegisterInputInternalCalls();
    RegisterDeviceServicesInternalCalls();
    RegisterDisplayInternalCalls();
}

// Every name this group owns, with the native it must resolve to.
struct NameCase
{
    const char* name;
    InternalCallFunction function;
};

// Template deduction takes the signature from the native's address, so one helper serves natives
// of every signature. The result is fit for comparing with what the registry returns; calling
// through it would first need a cast back to the real signature.
template <typename R, typename... A>
InternalCallFunction Fn(R (*f)(A...))
{
    return reinterpret_cast<InternalCallFunction>(f);
}

// Names are written as the full class name, two colons and the method, with no parameter list. A
// new native needs a row here and a higher count in the test below.
const NameCase kNames[] = {
    {"OrvexEngine.Application::Quit", Fn(&Application_Quit)},
    {"OrvexEngine.Application::LoadLevelAsync", Fn(&Application_LoadLevelAsync)},
    {"OrvexEngine.Application::get_isPlaying", Fn(&Application_get_isPlaying)},
    {"OrvexEngine.Application::get_isEditor", Fn(&Application_get_isEditor)},
    {"OrvexEngine.Application::get_isWebPlayer", Fn(&Application_get_isWebPlayer)},
    {"OrvexEngine.Application::get_platform", Fn(&Application_get_platform)},
    {"OrvexEngine.Application::CaptureScreenshot", Fn(&Application_CaptureScreenshot)},
    {"OrvexEngine.Application::get_dataPath", Fn(&Application_get_dataPath)},
    {"OrvexEngine.Application::get_persistentDataPath", Fn(&Application_get_persistentDataPath)},
    {"OrvexEngine.Application::Internal_ExternalCall", Fn(&Application_Internal_ExternalCall)},
    {"OrvexEngine.Application::OpenURL", Fn(&Application_OpenURL)},
    {"OrvexEngine.Application::get_targetFrameRate", Fn(&Application_get_targetFrameRate)},
    {"OrvexEngine.Application::set_targetFrameRate", Fn(&Application_set_targetFrameRate)},
    {"OrvexEngine.Application::SetLogCallbackDefined", Fn(&Application_SetLogCallbackDefined)},
    {"OrvexEngine.Application::get_internetReachability", Fn(&Application_get_internetReachability)},
    {"OrvexEngine.Time::get_deltaTime", Fn(&Time_get_deltaTime)},
    {"OrvexEngine.Time::get_fixedDeltaTime", Fn(&Time_get_fixedDeltaTime)},
    {"OrvexEngine.Time::get_timeScale", Fn(&Time_get_timeScale)},
    {"OrvexEngine.Time::set_timeScale", Fn(&Time_set_timeScale)},
    {"OrvexEngine.Time::get_unscaledTime", Fn(&Time_get_unscaledTime)},
    {"OrvexEngine.Time::get_unscaledDeltaTime", Fn(&Time_get_unscaledDeltaTime)},
    {"OrvexEngine.Time::get_timeSinceLevelLoad", Fn(&Time_get_timeSinceLevelLoad)},
    {"OrvexEngine.Time::get_realtimeSinceStartup", Fn(&Time_get_realtimeSinceStartup)},
    {"OrvexEngine.Random::get_value", Fn(&Random_get_value)},
    {"OrvexEngine.Random::Range", Fn(&Random_Range)},
    {"OrvexEngine.Random::RandomRangeInt", Fn(&Random_RandomRangeInt)},
    {"OrvexEngine.Random::get_insideUnitSphere", Fn(&Random_get_insideUnitSphere)},
    {"OrvexEngine.Debug::INTERNAL_CALL_DrawLine", Fn(&Debug_INTERNAL_CALL_DrawLine)},
    {"OrvexEngine.Debug::Internal_Log", Fn(&Debug_Internal_Log)},
    {"OrvexEngine.Debug::Internal_LogException", Fn(&Debug_Internal_LogException)},
    {"OrvexEngine.Debug::get_isDebugBuild", Fn(&Debug_get_isDebugBuild)},
    {"OrvexEngine.Input::get_touchCount", Fn(&Input_get_touchCount)},
    {"OrvexEngine.Input::GetTouch", Fn(&Input_GetTouch)},
    {"OrvexEngine.Input::GetKeyDownInt", Fn(&Input_GetKeyDownInt)},
    {"OrvexEngine.Input::GetMouseButton", Fn(&Input_GetMouseButton)},
    {"OrvexEngine.Input::GetMouseButtonDown", Fn(&Input_GetMouseButtonDown)},
    {"OrvexEngine.Input::GetMouseButtonUp", Fn(&Input_GetMouseButtonUp)},
    {"OrvexEngine.Input::get_mousePosition", Fn(&Input_get_mousePosition)},
    {"OrvexEngine.Input::get_mouseScrollDelta", Fn(&Input_get_mouseScrollDelta)},
    {"OrvexEngine.Input::GetAxisRaw", Fn(&Input_GetAxisRaw)},
    {"OrvexEngine.Input::GetButtonDown", Fn(&Input_GetButtonDown)},
    {"OrvexEngine.Input::set_multiTouchEnabled", Fn(&Input_set_multiTouchEnabled)},
    {"OrvexEngine.Input::set_imeCompositionMode", Fn(&Input_set_imeCompositionMode)},
    {"OrvexEngine.Input::get_compositionString", Fn(&Input_get_compositionString)},
    {"OrvexEngine.Input::INTERNAL_set_compositionCursorPos", Fn(&Input_INTERNAL_set_compositionCursorPos)},
    {"OrvexEngine.PlayerPrefs::TrySetInt", Fn(&PlayerPrefs_TrySetInt)},
    {"OrvexEngine.PlayerPrefs::TrySetSetString", Fn(&PlayerPrefs_TrySetSetString)},
    {"OrvexEngine.PlayerPrefs::GetInt", Fn(&PlayerPrefs_GetInt)},
    {"OrvexEngine.PlayerPrefs::GetString", Fn(&PlayerPrefs_GetString)},
    {"OrvexEngine.PlayerPrefs::HasKey", Fn(&PlayerPrefs_HasKey)},
    {"OrvexEngine.PlayerPrefs::DeleteKey", Fn(&PlayerPrefs_DeleteKey)},
    {"OrvexEngine.iOS.Device::get_generation", Fn(&Device_get_generation)},
    {"OrvexEngine.iOS.LocalNotification::InitWrapper", Fn(&LocalNotification_InitWrapper)},
    {"OrvexEngine.iOS.LocalNotification::Destroy", Fn(&LocalNotification_Destroy)},
    {"OrvexEngine.iOS.LocalNotification::SetFireDate", Fn(&LocalNotification_SetFireDate)},
    {"OrvexEngine.iOS.LocalNotification::set_alertBody", Fn(&LocalNotification_set_alertBody)},
    {"OrvexEngine.iOS.LocalNotification::get_alertAction", Fn(&LocalNotification_get_alertAction)},
    {"OrvexEngine.iOS.LocalNotification::set_alertAction", Fn(&LocalNotification_set_alertAction)},
    {"OrvexEngine.iOS.LocalNotification::set_alertLaunchImage", Fn(&LocalNotification_set_alertLaunchImage)},
    {"OrvexEngine.iOS.LocalNotification::set_soundName", Fn(&LocalNotification_set_soundName)},
    {"OrvexEngine.iOS.NotificationServices::ScheduleLocalNotification",
     Fn(&NotificationServices_ScheduleLocalNotification)},
    {"OrvexEngine.iOS.NotificationServices::CancelAllLocalNotifications",
     Fn(&NotificationServices_CancelAllLocalNotifications)},
    {"OrvexEngine.Display::GetSystemExtImpl", Fn(&Display_GetSystemExtImpl)},
    {"OrvexEngine.Display::GetRenderingExtImpl", Fn(&Display_GetRenderingExtImpl)},
    {"OrvexEngine.Display::GetRenderingBuffersImpl", Fn(&Display_GetRenderingBuffersImpl)},
    {"OrvexEngine.Display::SetRenderingResolutionImpl", Fn(&Display_SetRenderingResolutionImpl)},
    {"OrvexEngine.Display::ActivateDisplayImpl", Fn(&Display_ActivateDisplayImpl)},
    {"OrvexEngine.Display::SetParamsImpl", Fn(&Display_SetParamsImpl)},
    {"OrvexEngine.Display::RelativeMouseAtImpl", Fn(&Display_RelativeMouseAtImpl)},
};

TEST(CoreServicesRegistrationTest, EveryNameResolvesToItsNative)
{
    RegisterCoreServicesCalls();
    // The loop can only check the rows that are present, so a row lost by accident would go
    // unnoticed without this fixed count.
    EXPECT_EQ(69u, std::size(kNames));
    for (const NameCase& entry : kNames)
        EXPECT_EQ(entry.function, FindInternalCall(entry.name)) << entry.name;
    // Typed resolution, with and without a parameter list.
    EXPECT_EQ(&Time_get_deltaTime, ResolveInternalCall<float()>("OrvexEngine.Time::get_deltaTime()"));
    // Two near misses, one with a letter too many and one differing only in the case of a letter.
    // Both must give null, so lookup is exact and case-sensitive and never settles for a prefix.
    EXPECT_EQ(nullptr, FindInternalCall("OrvexEngine.Time::get_deltaTimes"));
    EXPECT_EQ(nullptr, FindInternalCall("OrvexEngine.iOS.Device::get_Generation"));
}

// Logged entries: text, mode, file and line, as the message hook sees them.
struct LoggedEntry
{
    std::string message;
    // Holds the flag bits exactly as the hook received them, so tests compare the whole value and
    // an unexpected extra bit fails them.
    int mode;
    std::string file;
    int line;
    // Zero when the log call was given no object.
    int instanceID;
};

// The message hook is a plain function with no context argument, so what it records has to live in
// something global. The list outlasts each test, which is why users clear it before counting
// entries.
std::vector<LoggedEntry>& LoggedEntries()
{
    static std::vector<LoggedEntry> entries;
    return entries;
}

// Keeps copies, because the strings and the line belong to the logging call. The unnamed
// parameters, two strings and a number, are not recorded.
void RecordEntry(const std::string& message, std::string&, std::string&, int, std::string& file, int* line, int mode,
                 int instanceID)
{
    LoggedEntries().push_back({message, mode, file, *line, instanceID});
}

// Base for the time, debug and application tests, which check what a call logs as well as what it
// returns.
class LogCaptureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterCoreServicesCalls();
        // The list is emptied before the hook goes in, so a test starts from zero entries whatever
        // the one before it left behind.
        LoggedEntries().clear();
        SetLogMessageHook(&RecordEntry);
        SetPrintConsoleHook(&QuietConsole);
    }
    void TearDown() override
    {
        // Both hooks are process-wide. Left in place, they would go on recording and silencing the
        // log output of unrelated tests.
        SetLogMessageHook(nullptr);
        SetPrintConsoleHook(nullptr);
    }
};

// Random draws against the engine's one state.
class RandomCallsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterCoreServicesCalls();
        // A copy of the whole state, not a reference to it. TearDown writes it back, so reseeding
        // in these tests does not shift the sequence seen by later ones.
        m_Saved = GetGlobalRandomState();
    }
    void TearDown() override { GetGlobalRandomState() = m_Saved; }
    RandomState m_Saved;
};

TEST_F(RandomCallsTest, SeedZeroGivesTheKnownStateAndDraws)
{
    // Each state word is the one before it times 0x6C078965 plus one, in 32-bit arithmetic. From x
    // = 0 this gives y = 1, z = 0x6C078966 and w = 0x714ACB3F.
    SeedGlobalRandom(0);
    const RandomState& s = GetGlobalRandomState();
    EXPECT_EQ(0u, s.x);
    EXPECT_EQ(1u, s.y);
    EXPECT_EQ(0x6C078966u, s.z);
    EXPECT_EQ(0x714ACB3Fu, s.w);
    // These are xorshift steps: t = x ^ (x << 11), then the new w = w ^ (w >> 19) ^ t ^ (t >> 8).
    // In the first draw x is 0, so t is 0 and w becomes 0x714ACB3F ^ 0xE29 = 0x714AC516. In the
    // second x is 1, so t is 0x801 and the result is 0x714AC336.
    const uint32_t expected[] = {0x714AC516u, 0x714AC336u, 0x215638C0u, 0x06621CE6u};
    for (uint32_t draw : expected)
        EXPECT_EQ(draw, GetGlobalRandomState().Get());

    // Seeding again replays the first draw, 0x714AC516. Its low 23 bits are 0x4AC516, or 4900118,
    // and divided by 0x7FFFFF that is about 0.58414.
    SeedGlobalRandom(0);
    EXPECT_FLOAT_EQ(0.5841396f, ResolveInternalCall<float()>("OrvexEngine.Random::get_value")());
}

TEST_F(RandomCallsTest, RangeReachesBothEnds)
{
    RandomState& s = GetGlobalRandomState();
    // An all-zero state draws 0, so the fraction is 0, and the answer is the maximum. The fraction
    // therefore weights the minimum, and the range runs backwards from what one might expect.
    s = RandomState{0, 0, 0, 0};
    EXPECT_EQ(3.0f, Random_Range(1.0f, 3.0f));
    // Chosen so that the draw has all low 23 bits set: 0x007FFFF0 >> 19 is 0xF, and 0x007FFFF0 ^
    // 0xF is 0x007FFFFF. The fraction is then exactly 1 and the result is the minimum, so both
    // ends of a float range can be returned.
    s = RandomState{0, 0, 0, 0x007FFFF0u};
    EXPECT_EQ(1.0f, Random_Range(1.0f, 3.0f));
}

TEST_F(RandomCallsTest, RangeIntTable)
{
    SeedGlobalRandom(12345);
    const RandomState before = GetGlobalRandomState();
    // Equal bounds return that bound without advancing the generator. Code that replays a seeded
    // sequence depends on this, since an extra draw would shift all later values.
    EXPECT_EQ(5, Random_RandomRangeInt(5, 5));
    EXPECT_EQ(before.w, GetGlobalRandomState().w) << "an empty range draws nothing";

    struct Case
    {
        int32_t min, max, low, high;
    };
    // The first argument can be returned and the second cannot, in either order: (0, 10) gives 0
    // to 9, while (10, 0) gives 1 to 10. The last two rows span 2^32 - 1 values, which overflows a
    // signed 32-bit difference, so the width has to be computed unsigned.
    const Case cases[] = {
        {10, 0, 1, 10},
        {0, 10, 0, 9},
        {-3, 3, -3, 2},
        {INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX - 1},
        {INT32_MAX, INT32_MIN, INT32_MIN + 1, INT32_MAX},
    };
    for (const Case& c : cases)
    {
        // The draws carry on from the fixed seed above, so a failure repeats identically on the
        // next run.
        for (int i = 0; i < 200; ++i)
        {
            const int32_t v = Random_RandomRangeInt(c.min, c.max);
            ASSERT_GE(v, c.low) << c.min << " " << c.max;
            ASSERT_LE(v, c.high) << c.min << " " << c.max;
        }
    }
}

TEST_F(RandomCallsTest, InsideUnitSphereStaysInside)
{
    SeedGlobalRandom(7);
    for (int i = 0; i < 100; ++i)
    {
        Vector3f p;
        Random_get_insideUnitSphere(&p);
        // Comparing the squared length with 1 avoids a square root. The extra 0.0001 allows for
        // float rounding at points on the surface.
        ASSERT_LE(p.x * p.x + p.y * p.y + p.z * p.z, 1.0001f);
    }
}

// Puts a fresh time manager into the global manager slot that the time calls read, on top of the
// log capture, since a refused time scale shows up as a log entry.
class TimeCallsTest : public LogCaptureTest
{
protected:
    void SetUp() override
    {
        LogCaptureTest::SetUp();
        m_Time = std::make_unique<TimeManager>(kMemBaseObject, kCreateObjectDefault);
        m_Previous = ManagerPtrByIndex(kManagerIndexTimeManager);
        SetManagerPtrByIndex(kManagerIndexTimeManager, m_Time.get());
    }
    void TearDown() override
    {
        // The slot is restored before the manager is destroyed, so it never points at a dead
        // object.
        SetManagerPtrByIndex(kManagerIndexTimeManager, m_Previous);
        m_Time.reset();
        LogCaptureTest::TearDown();
    }
    std::unique_ptr<TimeManager> m_Time;
    Object* m_Previous = nullptr;
};

TEST_F(TimeCallsTest, TimeScaleRange)
{
    struct Case
    {
        float value;
        bool accepted;
    };
    // Both ends, 0 and 100, are accepted. NaN must be refused, and every ordered comparison with
    // NaN is false, so a check written as "below 0 or above 100" would let it through; the value
    // has to be shown to be inside the range.
    const Case cases[] = {{100.0f, true},  {0.0f, true},   {2.5f, true},
                          {100.5f, false}, {-0.1f, false}, {std::numeric_limits<float>::quiet_NaN(), false}};
    auto set = ResolveInternalCall<void(float)>("OrvexEngine.Time::set_timeScale");
    for (const Case& c : cases)
    {
        set(1.0f);
        // Cleared after the reset to 1, so that only what the tested value causes is counted.
        LoggedEntries().clear();
        set(c.value);
        if (c.accepted)
        {
            EXPECT_EQ(c.value, Time_get_timeScale());
            EXPECT_TRUE(LoggedEntries().empty());
        }
        else
        {
            // A refused value leaves the previous scale in place; it is not clamped to the nearest
            // limit.
            EXPECT_EQ(1.0f, Time_get_timeScale()) << c.value;
            ASSERT_EQ(1u, LoggedEntries().size());
            EXPECT_EQ("Time.timeScale is out of range. Needs to be between 0 and 100.", LoggedEntries()[0].message);
        }
    }
}

TEST_F(TimeCallsTest, ReadsTheManager)
{
    EXPECT_EQ(m_Time->GetDeltaTime(), Time_get_deltaTime());
    EXPECT_EQ(m_Time->GetFixedDeltaTime(), Time_get_fixedDeltaTime());
    // The sum is narrowed to float only after the addition. Narrowing each term first could round
    // differently and break the exact comparison.
    EXPECT_EQ(float(m_Time->GetCurTime() + m_Time->GetLevelLoadOffset()), Time_get_timeSinceLevelLoad());
}

using DebugCallsTest = LogCaptureTest;

TEST_F(DebugCallsTest, LevelsMapToScriptFlags)
{
    struct Case
    {
        int32_t level;
        int mode;
    };
    // Levels 0 and 1 have modes of their own, and every other level tried, including the negative
    // one, gets the same mode as level 2. So an out-of-range level is still logged and does not
    // raise. The 0x4000 bit is set in all of them.
    const Case cases[] = {{0, 0x4400}, {1, 0x4200}, {2, 0x4100}, {7, 0x4100}, {-1, 0x4100}};
    auto log = ResolveInternalCall<void(int32_t, ScriptingStringPtr, ScriptingObjectPtr)>(
        "OrvexEngine.Debug::Internal_Log");
    for (const Case& c : cases)
    {
        LoggedEntries().clear();
        log(c.level, ScriptingStringNew("hello"), nullptr);
        ASSERT_EQ(1u, LoggedEntries().size()) << c.level;
        const LoggedEntry& entry = LoggedEntries()[0];
        EXPECT_EQ("hello", entry.message);
        EXPECT_EQ(c.mode, entry.mode) << c.level;
        // File and line are constants supplied by the native, not the place of the script's call,
        // so these two expectations change only together with it.
        EXPECT_EQ("artifacts/generated/common/runtime/OrvexEngineDebug.gen", entry.file);
        EXPECT_EQ(56, entry.line);
        EXPECT_EQ(0, entry.instanceID);
    }
}

using ApplicationCallsTest = LogCaptureTest;

TEST_F(ApplicationCallsTest, ExternalCallIsLoggedPlain)
{
    Application_Internal_ExternalCall(ScriptingStringNew("alert(1)"));
    ASSERT_EQ(1u, LoggedEntries().size());
    EXPECT_EQ("External Call: alert(1)", LoggedEntries()[0].message);
    // Compared for equality, so the entry must carry none of the script flags that the debug log
    // calls add.
    EXPECT_EQ(int(kLogPlain), LoggedEntries()[0].mode);
}

TEST_F(ApplicationCallsTest, PlatformFacts)
{
    // The number is spelled out because scripts compare against its value; renumbering the native
    // constant would fail here.
    EXPECT_EQ(8, Application_get_platform());
    EXPECT_FALSE(Application_get_isEditor());
    EXPECT_FALSE(Application_get_isWebPlayer());
    EXPECT_TRUE(Application_get_isPlaying());
}

TEST_F(ApplicationCallsTest, ScreenshotFactorIsClamped)
{
    // Each pair is the factor asked for and the factor kept: 20 is cut to 16, -1 is raised to 0,
    // and 3 passes unchanged.
    const int32_t cases[][2] = {{20, 16}, {-1, 0}, {3, 3}};
    for (const auto& c : cases)
    {
        Application_CaptureScreenshot(ScriptingStringNew("shot.png"), c[0]);
        EXPECT_TRUE(IsScreenshotPending());
        // Each request overwrites the factor of the one still pending, so after 20 has stored 16,
        // the next call has to bring it to 0.
        EXPECT_EQ(c[1], GetPendingScreenshotFactor()) << c[0];
    }
}

TEST_F(ApplicationCallsTest, UnknownLevelGivesNull)
{
    // A level that cannot be found is reported through the log and a null result, not by raising,
    // so a script has to check what it gets back.
    EXPECT_EQ(nullptr, Application_LoadLevelAsync(ScriptingStringNew("NoSuchLevel"), -1, false, false));
    ASSERT_FALSE(LoggedEntries().empty());
}

// The input manager of each test is its own.
class InputCallsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterCoreServicesCalls();
        m_Input = std::make_unique<InputManager>(kMemBaseObject, kCreateObjectDefault);
        m_Previous = ManagerPtrByIndex(kManagerIndexInputManager);
        SetManagerPtrByIndex(kManagerIndexInputManager, m_Input.get());
    }
    // The manager itself is destroyed with the fixture object, which happens after TearDown, so
    // the slot has already been restored by then.
    void TearDown() override { SetManagerPtrByIndex(kManagerIndexInputManager, m_Previous); }
    std::unique_ptr<InputManager> m_Input;
    Object* m_Previous = nullptr;
};

TEST_F(InputCallsTest, KeyCodeTable)
{
    m_Input->SetJoystickState(1, true);
    // Joystick state and key codes share one index space as GetKeyDownInt reads it. Index 569 is
    // the highest valid code, which makes it the one to set for the upper edge.
    m_Input->SetJoystickState(569, true);
    struct Case
    {
        int32_t key;
        bool raises;
        bool down;
    };
    // Codes 0 to 569 are accepted and 570 and -1 raise. A valid code that was never pressed, such
    // as 100, simply reads false.
    const Case cases[] = {{0, false, false}, {1, false, true}, {569, false, true}, {570, true, false},
                          {-1, true, false}, {100, false, false}};
    auto call = ResolveInternalCall<bool(int32_t)>("OrvexEngine.Input::GetKeyDownInt");
    for (const Case& c : cases)
    {
        bool down = false;
        // When the call raises, the assignment inside the lambda never takes place, so the flag is
        // examined only in the cases that return.
        const Raised r = CatchRaise([&] { down = call(c.key); });
        EXPECT_EQ(c.raises, r.raised) << c.key;
        if (c.raises)
        {
            EXPECT_EQ("ArgumentException", r.className);
            EXPECT_EQ("Invalid KeyCode enum.", r.message);
        }
        else
            EXPECT_EQ(c.down, down) << c.key;
    }
}

TEST_F(InputCallsTest, MouseButtonTable)
{
    m_Input->SetMouseButtonState(0, true);
    m_Input->SetMouseButtonState(6, true);
    using Reader = bool (*)(int32_t);
    // All three readers must apply the same index check: 0 to 6 pass, 7 and -1 raise.
    const Reader readers[] = {&Input_GetMouseButton, &Input_GetMouseButtonDown, &Input_GetMouseButtonUp};
    struct Case
    {
        int32_t button;
        bool raises;
    };
    const Case cases[] = {{0, false}, {6, false}, {7, true}, {-1, true}};
    for (Reader read : readers)
    {
        for (const Case& c : cases)
        {
            const Raised r = CatchRaise([&] { read(c.button); });
            EXPECT_EQ(c.raises, r.raised) << c.button;
            if (c.raises)
            {
                EXPECT_EQ("Invalid mouse button index.", r.message);
            }
        }
    }
    // A single state change to pressed is visible both as held and as pressed down, here shown on
    // buttons 0 and 6, while an untouched button reads false.
    EXPECT_TRUE(Input_GetMouseButton(0));
    EXPECT_TRUE(Input_GetMouseButtonDown(6));
    EXPECT_FALSE(Input_GetMouseButton(1));
}

TEST_F(InputCallsTest, MouseAndComposition)
{
    m_Input->SetMousePosition(Vector2f(3.0f, 4.0f));
    // Scrolling travels in the third and fourth components of the mouse delta, so those become the
    // x and y that scripts read.
    m_Input->SetMouseDelta(Vector4f(0.0f, 0.0f, 1.5f, -2.0f));
    // Starts from nines so that the zero in z proves the native writes all three components,
    // although the mouse has only two.
    Vector3f position(9.0f, 9.0f, 9.0f);
    Input_get_mousePosition(&position);
    EXPECT_EQ(3.0f, position.x);
    EXPECT_EQ(4.0f, position.y);
    EXPECT_EQ(0.0f, position.z);
    Vector2f scroll;
    Input_get_mouseScrollDelta(&scroll);
    EXPECT_EQ(1.5f, scroll.x);
    EXPECT_EQ(-2.0f, scroll.y);

    Input_set_imeCompositionMode(2);
    EXPECT_EQ(2, m_Input->GetIMECompositionMode());
    Vector2f cursor(5.0f, 6.0f);
    Input_INTERNAL_set_compositionCursorPos(&cursor);
    EXPECT_EQ(5.0f, m_Input->GetCompositionCursorPos().x);
    m_Input->SetCompositionString("kana");
    EXPECT_EQ("kana", ScriptingStringToCpp(Input_get_compositionString()));
}

// Touches through the scripts' calls, driven by platform events as the touch table's tests do.
class TouchCallsTest : public TouchTest
{
};

TEST_F(TouchCallsTest, TwoFingersInSlotOrder)
{
    Began(0, 10.0f, 20.0f);
    Began(1, 100.0f, 200.0f);
    // The platform events alone are not enough: the tests run this step before reading, and it
    // settles which touches the scripts see and in which phase.
    UpdateTouchTablePhases();
    EXPECT_EQ(2, Input_get_touchCount());

    ScriptTouch second{};
    // The second argument is a position in the current list of touches, not a finger id. The two
    // agree here because fingers 0 and 1 went down in that order.
    Input_GetTouch(&second, 1);
    EXPECT_EQ(1, second.m_FingerId);
    EXPECT_EQ(int32_t(kTouchPhaseBegan), second.m_Phase);

    ScriptTouch record;
    // A nonzero fill makes every byte the native writes visible. A caller that catches the
    // exception must not count on the record still holding its old contents.
    std::memset(&record, 0x7F, sizeof(record));
    const Raised r = CatchRaise([&] { Input_GetTouch(&record, 2); });
    EXPECT_TRUE(r.raised);
    EXPECT_EQ("ArgumentException", r.className);
    EXPECT_EQ("Index out of bounds.", r.message);
    // Bytes 4 to 27 were cleared before the check; the rest is as it was.
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&record);
    for (size_t i = 0; i < sizeof(record); ++i)
        EXPECT_EQ((i >= 4 && i < 28) ? 0u : 0x7Fu, bytes[i]) << i;
    EXPECT_TRUE(CatchRaise([&] { Input_GetTouch(&record, -1); }).raised);
}

TEST_F(TouchCallsTest, OnlyTouchesOfTheLastStepCount)
{
    Began(0, 10.0f, 20.0f);
    UpdateTouchTablePhases();
    EXPECT_EQ(1, Input_get_touchCount());
    // A lifted finger is still counted in the step that reports its end, so scripts get to see
    // that phase. Only the following step drops it, which gives counts of 1, 1 and 0, and index 0
    // is then out of bounds.
    Ended(0);
    UpdateTouchTablePhases();
    EXPECT_EQ(1, Input_get_touchCount());
    UpdateTouchTablePhases();
    EXPECT_EQ(0, Input_get_touchCount());
    ScriptTouch record{};
    EXPECT_EQ("Index out of bounds.", CatchRaise([&] { Input_GetTouch(&record, 0); }).message);
}

#if defined(ORVEX_CORE_SERVICES_COUNT_ALLOCATIONS)
// The per-frame reads of the game's input and movement code, warm: no managed allocation (the
// collector's byte total) and no native heap kept (the sanitizer's bytes in use).
TEST_F(TouchCallsTest, WarmFrameReadsAllocateNothing)
{
    RegisterCoreServicesCalls();
    InputManager input(kMemBaseObject, kCreateObjectDefault);
    TimeManager time(kMemBaseObject, kCreateObjectDefault);
    Object* previousInput = ManagerPtrByIndex(kManagerIndexInputManager);
    Object* previousTime = ManagerPtrByIndex(kManagerIndexTimeManager);
    SetManagerPtrByIndex(kManagerIndexInputManager, &input);
    SetManagerPtrByIndex(kManagerIndexTimeManager, &time);
    Began(0, 10.0f, 20.0f);
    UpdateTouchTablePhases();

    // Returns a sum built from the calls so that their results are used. Nothing in it builds a
    // string or a container, so allocations counted around it come from the natives.
    auto frame = [] {
        float sum = Time_get_deltaTime() + Time_get_unscaledDeltaTime() + Time_get_timeScale();
        sum += Random_get_value() + Random_Range(1.0f, 2.0f) + float(Random_RandomRangeInt(0, 10));
        ScriptTouch touch{};
        for (int32_t i = 0; i < Input_get_touchCount(); ++i)
            Input_GetTouch(&touch, i);
        sum += touch.m_Position[0];
        sum += Input_GetKeyDownInt(32) ? 1.0f : 0.0f;
        sum += Input_GetMouseButton(0) ? 1.0f : 0.0f;
        Vector3f mouse;
        Input_get_mousePosition(&mouse);
        return sum + mouse.x;
    };
    // One uncounted run first, so that anything set up on first use is not charged to the measured
    // frames.
    frame();
    // The managed counter moves for managed allocations at all. Small objects come from the
    // thread's free lists, which the counter sees only when one is refilled, so how many it takes
    // depends on what earlier tests left there.
    const size_t probeBefore = GC_get_total_bytes();
    // The limit ends the loop if the counter never moves, and the assertion after it then fails
    // instead of the test hanging.
    for (int i = 0; i < 100000 && GC_get_total_bytes() == probeBefore; ++i)
        ScriptingStringNew("probe");
    ASSERT_GT(GC_get_total_bytes(), probeBefore);

    const size_t managedBefore = GC_get_total_bytes();
    const size_t nativeBefore = __sanitizer_get_current_allocated_bytes();
    float sum = 0.0f;
    for (int i = 0; i < 10; ++i)
        sum += frame();
    EXPECT_EQ(managedBefore, GC_get_total_bytes());
    EXPECT_EQ(nativeBefore, __sanitizer_get_current_allocated_bytes());
    EXPECT_FALSE(std::isnan(sum));

    SetManagerPtrByIndex(kManagerIndexInputManager, previousInput);
    SetManagerPtrByIndex(kManagerIndexTimeManager, previousTime);
}
#endif

// Preferences go to a user defaults file of each test's own.
class PreferenceCallsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place, so this has to be a writable array and
        // not a pointer to a literal. The folder name is copied from it afterwards.
        char pattern[] = "/tmp/orvex-coreprefs-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_Folder = pattern;
        m_Defaults = std::make_unique<Foundation::UserDefaults>(m_Folder + "/standard.defaults");
        Foundation::UserDefaults::SetStandardForTesting(m_Defaults.get());
    }
    void TearDown() override
    {
        // The preferences store and the standard defaults are both detached before the defaults
        // object is destroyed, so neither global is left referring to it. The folder goes last,
        // once nothing is using the file in it.
        SetPreferencesStore(nullptr);
        Foundation::UserDefaults::SetStandardForTesting(nullptr);
        m_Defaults.reset();
        const std::string command = "rm -rf '" + m_Folder + "'";
        EXPECT_EQ(0, std::system(command.c_str()));
    }
    std::string m_Folder;
    std::unique_ptr<Foundation::UserDefaults> m_Defaults;
};

TEST_F(PreferenceCallsTest, AtSignAndUnderscoreNameOneValue)
{
    RegisterCoreServicesCalls();
    auto setInt = ResolveInternalCall<bool(ScriptingStringPtr, int)>("OrvexEngine.PlayerPrefs::TrySetInt");
    auto getInt = ResolveInternalCall<int(ScriptingStringPtr, int)>("OrvexEngine.PlayerPrefs::GetInt");
    auto setString =
        ResolveInternalCall<bool(ScriptingStringPtr, ScriptingStringPtr)>("OrvexEngine.PlayerPrefs::TrySetSetString");
    EXPECT_TRUE(setInt(ScriptingStringNew("a@b"), 42));
    // The two characters are treated as the same in a key, so "a@b" and "a_b" overwrite each
    // other. The default of -1 tells a found value from a missing one.
    EXPECT_EQ(42, getInt(ScriptingStringNew("a_b"), -1));
    EXPECT_TRUE(setString(ScriptingStringNew("s"), ScriptingStringNew("text")));
    // Reading a stored string as an integer gives the caller's default, not 0 and not an
    // exception.
    EXPECT_EQ(-1, getInt(ScriptingStringNew("s"), -1));
}

TEST(DisplayCallsTest, NoSecondDisplay)
{
    // Preset to 5 so that the zeros below show the native writes both outputs even when it returns
    // 0.
    int32_t x = 5;
    int32_t y = 5;
    EXPECT_EQ(0, Display_RelativeMouseAtImpl(1, 2, &x, &y));
    EXPECT_EQ(0, x);
    EXPECT_EQ(0, y);
    // A null display handle is accepted by these calls and answered with 0, so no display has to
    // exist for the test to run.
    EXPECT_EQ(0, Display_ActivateDisplayImpl(nullptr, 1, 1, 60));
    EXPECT_EQ(0, Display_SetParamsImpl(nullptr, 1, 1, 0, 0));
}
} // namespace
