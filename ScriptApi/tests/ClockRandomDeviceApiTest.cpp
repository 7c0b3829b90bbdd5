// Time, Random and SystemInfo as scripts call them: each member through its slot to the native,
// with the engine's state (time manager, generator, graphics capabilities) set by the test.

#include "Runtime/Mono/tests/BridgeTestEnvironment.h"

#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/IosPlayerGlue/ShellServices.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/Math/Random.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/CoroutineClasses.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/Random.h"
#include "ScriptApi/SystemInfo.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/tests/InternalCallTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The function-local static gives the plain hook function and the test bodies one shared list, so
// a message logged deep inside a native is still there when the test compares it.
std::vector<std::string>& ServiceLog()
{
    static std::vector<std::string> messages;
    return messages;
}
// Keeps the message text and drops the other arguments, so a test can compare the whole log with a
// list of exact strings.
void RecordServiceLog(const std::string& message, std::string&, std::string&, int, std::string&, int*, int, int)
{
    ServiceLog().push_back(message);
}

// The services' natives registered, the log kept off the console and recorded.
class ServicesApiTest : public ::testing::Test
{
protected:
    // The log outlives a single test, so it is emptied before the hook starts recording; otherwise
    // the exact comparisons would also see the messages of the test before.
    void SetUp() override
    {
        RegisterTimeInternalCalls();
        RegisterRandomInternalCalls();
        RegisterSystemInfoInternalCalls();
        RegisterCoroutineInternalCalls();
        ServiceLog().clear();
        SetLogMessageHook(&RecordServiceLog);
        SetPrintConsoleHook(&QuietConsole);
    }
    // Both hooks are process-wide, so they are taken out again and later tests do not log through
    // this fixture.
    void TearDown() override
    {
        SetLogMessageHook(nullptr);
        SetPrintConsoleHook(nullptr);
    }
};

TEST_F(ServicesApiTest, TheTenNewNamesAreRegistered)
{
    for (const char* name :
         {"OrvexEngine.SystemInfo::get_operatingSystem", "OrvexEngine.SystemInfo::get_deviceModel",
          "OrvexEngine.SystemInfo::get_deviceType", "OrvexEngine.SystemInfo::get_graphicsDeviceID",
          "OrvexEngine.SystemInfo::get_graphicsShaderLevel", "OrvexEngine.SystemInfo::get_supportsRenderTextures",
          "OrvexEngine.SystemInfo::get_supportsImageEffects", "OrvexEngine.SystemInfo::get_supportsComputeShaders",
          "OrvexEngine.SystemInfo::SupportsRenderTextureFormat", "OrvexEngine.Coroutine::ReleaseCoroutine"})
        EXPECT_NE(nullptr, FindInternalCall(name)) << name;
}

// --- Random, from a known state (put back afterwards).

class RandomApiTest : public ServicesApiTest
{
protected:
    // The state is saved before the seed overwrites it. The fixed seed makes the draws below the
    // same on every run.
    void SetUp() override
    {
        ServicesApiTest::SetUp();
        m_Saved = GetGlobalRandomState();
        GetGlobalRandomState().SetSeed(20161216u);
    }
    void TearDown() override
    {
        GetGlobalRandomState() = m_Saved;
        ServicesApiTest::TearDown();
    }
    RandomState m_Saved;
};

// Compares all four words of the generator, because a single draw may leave some of them holding
// values the state had before.
bool SameState(const RandomState& a, const RandomState& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

// Checks the ends of the integer overload: the lower one can be returned, the upper one cannot,
// except that equal ends return that value.
TEST_F(RandomApiTest, IntegerRangeEnds)
{
    const RandomState before = GetGlobalRandomState();
    EXPECT_EQ(5, OrvexEngine::Random::Range(5, 5));
    EXPECT_TRUE(SameState(before, GetGlobalRandomState())) << "an empty range draws nothing";

    // With the upper end excluded, 0 is the one value in the range 0 to 1, so a single 1 in a
    // thousand draws would turn the flag off for good.
    bool onlyZero = true;
    for (int i = 0; i < 1000; ++i)
        onlyZero = onlyZero && OrvexEngine::Random::Range(0, 1) == 0;
    EXPECT_TRUE(onlyZero);

    // The extremes start at the wrong ends, lowest at 3000 and highest at 0, so the first value
    // drawn replaces both and the checks below speak of real draws.
    int lowest = 3000;
    int highest = 0;
    for (int i = 0; i < 10000; ++i)
    {
        const int value = OrvexEngine::Random::Range(500, 3000);
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
    }
    EXPECT_GE(lowest, 500);
    EXPECT_LT(highest, 3000);
}

TEST_F(RandomApiTest, FloatRangeWithMinAboveMaxStaysBetweenThem)
{
    // Starting lowest at 2 and highest at 1 lets the first draw set both. A draw of 1.4, for
    // example, gives 1.4 and 1.4, and later draws can only widen the span.
    float lowest = 2.0f;
    float highest = 1.0f;
    for (int i = 0; i < 10000; ++i)
    {
        const float value = OrvexEngine::Random::Range(2.0f, 1.0f);
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
    }
    EXPECT_GE(lowest, 1.0f);
    EXPECT_LE(highest, 2.0f);
    EXPECT_LT(highest - lowest, 1.0f + 1e-6f);
}

// The int overload of Range has to go through the slot of RandomRangeInt. The walk covers the
// whole slot list and expects no slot under the name Range with two ints, since no native would
// answer to it.
TEST_F(RandomApiTest, BothIntegerMembersShareOneSlot)
{
    int rangeInt = 0;
    InternalCallSlotBase* shared = nullptr;
    for (InternalCallSlotBase* slot = InternalCallSlotBase::First(); slot != nullptr; slot = slot->Next())
    {
        const char* text = slot->GetText();
        EXPECT_NE(0, std::strcmp(text, "OrvexEngine.Random::Range(System.Int32,System.Int32)"));
        if (std::strcmp(text, "OrvexEngine.Random::RandomRangeInt(System.Int32,System.Int32)") == 0)
        {
            ++rangeInt;
            shared = slot;
        }
    }
    // Exactly one match also means that shared is set, so it can be dereferenced below.
    ASSERT_EQ(1, rangeInt);
    // The call goes first so that the slot has been used once. PeekFunction must then hold the
    // same native that a lookup by name finds.
    OrvexEngine::Random::Range(1, 10);
    EXPECT_EQ(FindInternalCall("OrvexEngine.Random::RandomRangeInt"), shared->PeekFunction());
}

// --- Time, on a time manager of the test with a clock it moves.

double g_ServicesClock = 0.0;
// The time manager takes a plain function pointer, which cannot carry state, so the time it
// returns lives in a global that the fixture moves.
double ServicesClock()
{
    return g_ServicesClock;
}

class TimeApiTest : public ServicesApiTest
{
protected:
    // The clock is set and installed before the manager is constructed, so a time read during
    // construction already comes from the test. The manager in place is remembered before it is
    // replaced.
    void SetUp() override
    {
        ServicesApiTest::SetUp();
        g_ServicesClock = 1.0;
        TimeManager::SetRealTimeFunction(&ServicesClock);
        m_Time = std::make_unique<TimeManager>(kMemBaseObject, kCreateObjectDefault);
        m_Previous = ManagerPtrByIndex(kManagerIndexTimeManager);
        SetManagerPtrByIndex(kManagerIndexTimeManager, m_Time.get());
    }
    // Undoes SetUp backwards. The previous manager goes back into the context before the test's
    // own is freed, so the context never points to a dead object.
    void TearDown() override
    {
        SetManagerPtrByIndex(kManagerIndexTimeManager, m_Previous);
        m_Time.reset();
        TimeManager::SetRealTimeFunction(nullptr);
        ServicesApiTest::TearDown();
    }
    // The clock has to move before Update, which is where the manager takes in the new time; the
    // other way round each frame would lag one step behind.
    void NextFrame(double seconds)
    {
        g_ServicesClock += seconds;
        m_Time->Update();
    }
    std::unique_ptr<TimeManager> m_Time;
    Object* m_Previous = nullptr;
};

TEST_F(TimeApiTest, AScaleOutOfRangeIsLoggedAndKeepsTheOldOne)
{
    // A starting scale of 1 makes the refusal visible: 150 lies above the limit of 100, and the
    // getter must still answer 1 afterwards.
    ASSERT_EQ(1.0f, OrvexEngine::Time::get_timeScale());
    OrvexEngine::Time::set_timeScale(150.0f);
    EXPECT_EQ(1.0f, OrvexEngine::Time::get_timeScale());
    EXPECT_EQ(std::vector<std::string>{"Time.timeScale is out of range. Needs to be between 0 and 100."}, ServiceLog());
}

// The same getter has two sources: the fixed time while a fixed step is running and the frame time
// otherwise.
TEST_F(TimeApiTest, TimeSinceLevelLoadInsideAFixedStepIsTheFixedStepsTime)
{
    m_Time->ResetTimeSinceLevelLoad();
    NextFrame(0.02);
    NextFrame(0.02);
    // A long frame, 0.1 after two of 0.02, puts the frame clock well ahead of the first fixed
    // step. The assertion further down demands a gap of more than 0.01, without which the two
    // sources could not be told apart.
    NextFrame(0.1);
    // The first fixed step of the frame runs behind the frame clock.
    ASSERT_TRUE(m_Time->StepFixedTime());
    ASSERT_TRUE(m_Time->IsUsingFixedTimeStep());
    const double fixed = m_Time->GetFixedTime();
    const double frame = m_Time->GetFrameTime();
    ASSERT_LT(fixed + 0.01, frame);
    // The sum is made in double and narrowed once, so exact equality holds only if the getter
    // arrives at the same rounded value.
    EXPECT_EQ(float(fixed + m_Time->GetLevelLoadOffset()), OrvexEngine::Time::get_timeSinceLevelLoad());

    // Outside the fixed steps it is the frame's.
    while (m_Time->StepFixedTime())
    {
    }
    EXPECT_EQ(float(frame + m_Time->GetLevelLoadOffset()), OrvexEngine::Time::get_timeSinceLevelLoad());
}

// The frames before the change give a delta above zero, so the zero after it comes from the scale.
// The last frame still moves the clock by 0.02, which the real and unscaled times must show.
TEST_F(TimeApiTest, ScaleZeroStopsGameTimeButNotTheRealClock)
{
    NextFrame(0.02);
    NextFrame(0.02);
    EXPECT_GT(OrvexEngine::Time::get_deltaTime(), 0.0f);
    OrvexEngine::Time::set_timeScale(0.0f);
    const float realBefore = OrvexEngine::Time::get_realtimeSinceStartup();
    const float unscaledBefore = OrvexEngine::Time::get_unscaledTime();
    NextFrame(0.02);
    EXPECT_EQ(0.0f, OrvexEngine::Time::get_deltaTime());
    EXPECT_GT(OrvexEngine::Time::get_realtimeSinceStartup(), realBefore);
    EXPECT_GT(OrvexEngine::Time::get_unscaledTime(), unscaledBefore);
}

// --- SystemInfo, on capabilities the test sets (put back afterwards).

class SystemInfoApiTest : public ServicesApiTest
{
protected:
    // The capabilities are global, so they are reset for the tests that follow.
    void TearDown() override
    {
        ResetGraphicsCaps();
        ServicesApiTest::TearDown();
    }
    // Opens every condition the render texture queries are tested on: the general flag, the
    // support for sizes that are not powers of two, and each entry of the format table.
    static void RenderTexturesOn()
    {
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.hasRenderToTexture = true;
        caps.npotRenderTextureSupport = 1;
        for (bool& supported : caps.supportsRenderTextureFormat)
            supported = true;
    }
};

TEST_F(SystemInfoApiTest, DeviceFacts)
{
    EXPECT_EQ(OrvexEngine::DeviceType::Handheld, OrvexEngine::SystemInfo::get_deviceType());
    GetGraphicsCaps().rendererID = 4242;
    EXPECT_EQ(4242, OrvexEngine::SystemInfo::get_graphicsDeviceID());
    const char* name = QuerySystemName();
    const char* version = QuerySystemVersion();
    // The expected text is built from the same two queries, with a null read as empty, so the test
    // does not depend on the system it runs on. The space stays even if one part is missing.
    const std::string expected = std::string(name != nullptr ? name : "") + " " + (version != nullptr ? version : "");
    EXPECT_EQ(expected, Managed::StringToUTF8(OrvexEngine::SystemInfo::get_operatingSystem()));
    EXPECT_FALSE(OrvexEngine::SystemInfo::get_supportsComputeShaders());
}

struct FormatCase
{
    // A plain integer, so that a case can hold numbers outside the enum, such as -1 and 22; the
    // cast happens at the call.
    int32_t format;
    bool refused; // not a RenderTextureFormat: logged, and false
    bool supported;
};

class RenderTextureFormatApiTest : public SystemInfoApiTest, public ::testing::WithParamInterface<FormatCase>
{
};

// The whole table is set to true first, so a false answer for 22 or -1 can only come from the
// range check.
TEST_P(RenderTextureFormatApiTest, AnswersWithinTheTableAndLogsOutsideTheNumbers)
{
    RenderTexturesOn();
    const FormatCase c = GetParam();
    // Starts as true, so the refused cases pass only if the call really returned false.
    bool answer = true;
    const Raised raised = CatchRaise(
        [&] { answer = OrvexEngine::SystemInfo::SupportsRenderTextureFormat(OrvexEngine::RenderTextureFormat(c.format)); });
    EXPECT_FALSE(raised.raised) << raised.className << ": " << raised.message;
    EXPECT_EQ(c.supported, answer);
    if (c.refused)
        EXPECT_EQ(std::vector<std::string>{"Failed SupportsRenderTextureFormat; format is not a valid RenderTextureFormat"},
                  ServiceLog());
    else
        EXPECT_TRUE(ServiceLog().empty());
}

// 20 and 21, the last valid numbers, are read from the capabilities' table like the others.
INSTANTIATE_TEST_SUITE_P(Formats, RenderTextureFormatApiTest,
                         ::testing::Values(FormatCase{0, false, true}, FormatCase{19, false, true},
                                           FormatCase{20, false, true}, FormatCase{21, false, true},
                                           FormatCase{22, true, false}, FormatCase{-1, true, false}));

// The table and the size support say yes, but hasRenderToTexture is not switched on. That flag
// alone must turn every answer to false, even for Depth, which is a valid format and so logs
// nothing.
TEST_F(SystemInfoApiTest, WithoutRenderTexturesNothingIsSupportedAndNothingLogged)
{
    GetGraphicsCaps().npotRenderTextureSupport = 1;
    for (bool& supported : GetGraphicsCaps().supportsRenderTextureFormat)
        supported = true;
    EXPECT_FALSE(OrvexEngine::SystemInfo::get_supportsRenderTextures());
    EXPECT_FALSE(OrvexEngine::SystemInfo::SupportsRenderTextureFormat(OrvexEngine::RenderTextureFormat::Depth));
    EXPECT_FALSE(OrvexEngine::SystemInfo::get_supportsImageEffects());
    EXPECT_TRUE(ServiceLog().empty());

    RenderTexturesOn();
    EXPECT_TRUE(OrvexEngine::SystemInfo::get_supportsImageEffects());
    // With the flag on, image effects still need the size support: setting it back to 0 is enough
    // to lose them.
    GetGraphicsCaps().npotRenderTextureSupport = 0;
    EXPECT_FALSE(OrvexEngine::SystemInfo::get_supportsImageEffects());
}
} // namespace
