/*
 * Drives a TimeManager from a fake real-time clock and checks its frame, fixed and unscaled
 * clocks, its limits on settings and its stored form. A test moves s_Now, calls Update and then
 * drains StepFixedTime; this order matters, and the first two updates after construction or a
 * level-load reset do not measure the gap as later ones do. Log text arrives through a callback in
 * a shared list that SetUp empties. Loading tests send raw bytes through a stream reader, then
 * call CheckConsistency and AfterLoad before looking at a value.
 */
#include "Runtime/PlayerAndLoading/TimeManager.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/EngineClassTable.h"

#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ObjectSerialization.h"
#include "Runtime/ObjectModel/TimeSource.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/PlayerAndLoading/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadSwappedTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteSwappedTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTree.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTreeTransfer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr const char* kScaleError = "Time.timeScale is out of range. Needs to be between 0 and 100.";
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The real clock the managers of these tests sample.
double s_Now = 0.0;
double FakeNow()
{
    return s_Now;
}

std::vector<std::string>& LoggedMessages()
{
    static std::vector<std::string> messages;
    return messages;
}
void CaptureTimeLog(const std::string& message, const std::string&, int)
{
    LoggedMessages().push_back(message);
}

// Three settings as stored: the manager's serialized form is exactly these floats in order.
std::vector<uint8_t> StoredSettings(float step, float maximum, float scale)
{
    // Three 4-byte floats at offsets 0, 4 and 8. Copying the bits keeps a NaN or an infinity
    // intact, which the consistency test needs.
    std::vector<uint8_t> bytes(12);
    std::memcpy(&bytes[0], &step, 4);
    std::memcpy(&bytes[4], &maximum, 4);
    std::memcpy(&bytes[8], &scale, 4);
    return bytes;
}

class TimeManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The clock must be set and installed before a manager is made, since unscaled time counts
        // from there. Starting at 1000 exposes a clock that returns raw real time: after a 5 s
        // frame unscaled time has to be 5, not 1005.
        s_Now = 1000.0;
        TimeManager::SetRealTimeFunction(&FakeNow);
        LoggedMessages().clear();
        SetLogCallback(&CaptureTimeLog, true);
    }
    void TearDown() override
    {
        SetLogCallback(nullptr, true);
        TimeManager::SetRealTimeFunction(nullptr);
    }

    static std::unique_ptr<TimeManager> MakeManager()
    {
        return std::make_unique<TimeManager>(kMemBaseObject, kCreateObjectDefault);
    }

    // The first two updates (sample, then a nominal frame of 0.02 s) and the fixed steps they allow.
    static void WarmUp(TimeManager& time)
    {
        // Afterwards frame time is 0.02 and the fixed clock has run its steps at 0 and 0.02, so
        // none is due. Tests that measure an advance start from this state.
        time.Update();
        s_Now += 0.02;
        time.Update();
        RunFixedSteps(time);
    }

    // Advances the fake clock and updates.
    static void Frame(TimeManager& time, double seconds)
    {
        s_Now += seconds;
        time.Update();
    }

    // Runs every fixed step due now; gives up (and fails) past a bound no sane setting reaches.
    static int RunFixedSteps(TimeManager& time)
    {
        // The count includes the step at time zero if the manager has not stepped yet. The call
        // that returns false also takes the manager out of fixed mode, so the loop should run to
        // its end.
        int steps = 0;
        while (time.StepFixedTime())
        {
            if (++steps > 100000)
            {
                ADD_FAILURE() << "StepFixedTime does not stop";
                break;
            }
        }
        return steps;
    }

    // Reads stored bytes into a new manager as the loading code does.
    static std::unique_ptr<TimeManager> Load(std::vector<uint8_t> bytes, bool swapped)
    {
        std::unique_ptr<TimeManager> time = MakeManager();
        const size_t length = bytes.size();
        // The buffer gets 256 spare bytes, but the reader is given the real length, so EndRead
        // shows that the settings used up exactly the stored data. The pointer is taken after the
        // resize, which may move the storage.
        bytes.resize(length + 256);
        uint8_t* block = bytes.data();
        MemoryCacherReadBlocks cacher(&block, length, bytes.size());
        if (swapped)
        {
            StreamReadSwappedTransfer reader(kSwapEndianess);
            reader.SetupRead(cacher, 0, length);
            time->TransferStreamReadSwapped(reader);
            EXPECT_EQ(length, reader.EndRead());
        }
        else
        {
            StreamReadTransfer reader(0);
            reader.SetupRead(cacher, 0, length);
            time->TransferStreamRead(reader);
            EXPECT_EQ(length, reader.EndRead());
        }
        // The settings must be read before these calls can repair them and bring the fixed clock
        // into line with the new step.
        time->CheckConsistency();
        time->AfterLoad(0);
        return time;
    }

    // Objects are written in native order only; swapped data comes from the other platform.
    static std::vector<uint8_t> Write(TimeManager& time)
    {
        BlockMemoryCacheWriter memory(kMemSerialization);
        StreamWriteTransfer writer(0);
        writer.SetupWrite(memory);
        time.TransferStreamWrite(writer);
        // Writing is completed before the length is read. The output lies in fixed-size blocks, so
        // byte i is found by dividing by the block size.
        EXPECT_TRUE(writer.CompleteWriting());
        std::vector<uint8_t> bytes(memory.FileLength());
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = memory.GetBlocks()[i / BlockMemoryCacheWriter::kBlockSize]
                                         [i % BlockMemoryCacheWriter::kBlockSize];
        return bytes;
    }
};

TEST_F(TimeManagerTest, FirstUpdateOnlySamplesThenANominalFrame)
{
    std::unique_ptr<TimeManager> time = MakeManager();
    Frame(*time, 5.0);
    EXPECT_EQ(1, time->GetFrameCount());
    EXPECT_EQ(1, time->GetRenderFrameCount());
    EXPECT_EQ(0.0, time->GetFrameTime());
    EXPECT_EQ(0.0, time->GetCurTime());
    EXPECT_DOUBLE_EQ(5.0, time->GetUnscaledTime());

    // However long the gap, the second frame is a nominal one and resets the smoothing.
    Frame(*time, 3.0);
    EXPECT_EQ(2, time->GetFrameCount());
    EXPECT_DOUBLE_EQ(0.02, time->GetFrameTime());
    EXPECT_FLOAT_EQ(0.02f, time->GetDeltaTime());
    EXPECT_FLOAT_EQ(50.0f, time->GetInvDeltaTime());
    EXPECT_FLOAT_EQ(0.02f, time->GetSmoothDeltaTime());
    EXPECT_DOUBLE_EQ(3.0, time->GetUnscaledDeltaTime());

    // The third measures the real clock.
    Frame(*time, 0.05);
    EXPECT_NEAR(0.07, time->GetFrameTime(), 1e-9);
    EXPECT_NEAR(0.05, time->GetDeltaTime(), 1e-6);
}

TEST_F(TimeManagerTest, FirstFixedStepRunsAtZeroWithoutAdvancing)
{
    std::unique_ptr<TimeManager> time = MakeManager();
    // No frame has passed, so only the step at 0 is due. The next would be at 0.02, beyond the
    // frame time, so the second call returns false and leaves fixed mode.
    ASSERT_TRUE(time->StepFixedTime());
    EXPECT_EQ(0.0, time->GetFixedTime());
    EXPECT_TRUE(time->IsUsingFixedTimeStep());
    EXPECT_FLOAT_EQ(0.02f, time->GetDeltaTime());
    EXPECT_FALSE(time->StepFixedTime());
    EXPECT_FALSE(time->IsUsingFixedTimeStep());
}

// A frame of 2 s is clamped to the maximum step (a third of a second); the fixed steps follow.
TEST_F(TimeManagerTest, LongFrameIsClampedAndRunsItsFixedSteps)
{
    struct Case
    {
        double frameBefore; // a frame that leaves the fixed clock behind the frame clock
        int expectedSteps;
    };
    // The clamp lets the long frame add 0.3333. In the first case the frame clock goes from 0.02
    // to 0.3533 and the fixed clock from 0.02 to 0.34, which is 16 steps. In the second the frame
    // clock starts at 0.059 but the fixed clock at 0.04; they end at 0.3923 and 0.38, which is 17
    // steps.
    for (const Case& c : {Case{0.0, 16}, Case{0.039, 17}})
    {
        SCOPED_TRACE(c.frameBefore);
        std::unique_ptr<TimeManager> time = MakeManager();
        WarmUp(*time);
        if (c.frameBefore > 0)
        {
            Frame(*time, c.frameBefore);
            RunFixedSteps(*time);
        }
        const double before = time->GetFrameTime();
        Frame(*time, 2.0);
        EXPECT_NEAR(double(1.0f / 3.0f), time->GetFrameTime() - before, 1e-9);
        EXPECT_EQ(c.expectedSteps, RunFixedSteps(*time));
        EXPECT_LE(time->GetFixedTime(), time->GetFrameTime());
        // The dropped time stays dropped: the next frame measures from here.
        Frame(*time, 0.05);
        EXPECT_NEAR(0.05, time->GetDeltaTime(), 1e-6);
    }
}

// Advance by frame gap and scale: tiny gaps get the minimum advance, a scale near 1 is 1.
TEST_F(TimeManagerTest, FrameAdvanceFollowsGapAndScale)
{
    struct Case
    {
        float scale;
        double gap;
        double expectedAdvance;
    };
    // The limits apply to the real gap, and the scale comes after them: 0.000005 is raised to
    // 0.00001 and then halved or doubled, and 1 s is cut to 1/3 and then doubled. Multiplying by
    // 1.0000005 would add about 0.00000002, which the tolerance of 1e-9 catches.
    const Case cases[] = {
        {1.0f, 0.000005, 0.00001},
        {0.5f, 0.000005, 0.000005},
        {2.0f, 0.000005, 0.00002},
        {1.0f, 0.05, 0.05},
        {1.5f, 0.05, 0.075},
        {1.0000005f, 0.05, 0.05},
        {2.0f, 1.0, 2.0 * double(1.0f / 3.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " gap " << c.gap);
        std::unique_ptr<TimeManager> time = MakeManager();
        WarmUp(*time);
        time->SetTimeScale(c.scale);
        const double before = time->GetFrameTime();
        Frame(*time, c.gap);
        EXPECT_NEAR(c.expectedAdvance, time->GetFrameTime() - before, 1e-9);
    }
}

// A scale that counts as 1 takes the measured time itself, not cur + dt.
TEST_F(TimeManagerTest, ScaleNearOneJumpsToTheMeasuredTimeExactly)
{
    std::unique_ptr<TimeManager> time = MakeManager();
    time->SetTimeScale(1.0000005f);
    // The clock values are multiples of 1/16, which a double holds exactly, so they bring no
    // rounding of their own into the exact comparison at the end.
    s_Now = 1024.0;
    time->Update();
    s_Now = 1024.0625;
    time->Update(); // nominal frame: zero time becomes 1024.0625 - 0.02 * scale
    const double zero = 1024.0625 - time->GetFrameTime();
    s_Now = 1024.125;
    time->Update();
    EXPECT_EQ(s_Now - zero, time->GetFrameTime());
}

TEST_F(TimeManagerTest, SetTimeScaleRefusesValuesOutsideTheRange)
{
    struct Case
    {
        float value;
        bool accepted;
    };
    // Both ends of the range are accepted. NaN needs its own row because it fails every ordered
    // comparison, so a test for "below 0 or above 100" would let it through.
    const Case cases[] = {
        {0.0f, true},   {100.0f, true}, {0.5f, true},       {100.5f, false},
        {-0.1f, false}, {kNaN, false},  {kInfinity, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        std::unique_ptr<TimeManager> time = MakeManager();
        // 3 is neither the default nor one of the tested values, so a refused call can be seen to
        // keep the old scale. Clearing the log afterwards limits the count to the call under test.
        time->SetTimeScale(3.0f);
        LoggedMessages().clear();
        time->SetTimeScale(c.value);
        if (c.accepted)
        {
            EXPECT_EQ(c.value, time->GetTimeScale());
            EXPECT_TRUE(LoggedMessages().empty());
        }
        else
        {
            EXPECT_EQ(3.0f, time->GetTimeScale());
            ASSERT_EQ(1u, LoggedMessages().size());
            EXPECT_EQ(kScaleError, LoggedMessages()[0]);
        }
    }
}

TEST_F(TimeManagerTest, ScaleZeroStopsTheFrameClockButNotRealTime)
{
    std::unique_ptr<TimeManager> time = MakeManager();
    WarmUp(*time);
    time->SetTimeScale(0.0f);
    const double frozen = time->GetFrameTime();
    const double unscaledBefore = time->GetUnscaledTime();
    const double realBefore = time->GetRealtimeSinceStartup();
    for (int i = 0; i < 3; ++i)
    {
        Frame(*time, 0.1);
        EXPECT_EQ(frozen, time->GetFrameTime());
        EXPECT_EQ(0.0f, time->GetDeltaTime());
        // The inverse of a zero delta is defined as 1, so callers that multiply by it never meet
        // an infinity.
        EXPECT_EQ(1.0f, time->GetInvDeltaTime());
        EXPECT_EQ(0, RunFixedSteps(*time));
    }
    EXPECT_NEAR(unscaledBefore + 0.3, time->GetUnscaledTime(), 1e-9);
    EXPECT_NEAR(realBefore + 0.3, time->GetRealtimeSinceStartup(), 1e-9);
    EXPECT_NEAR(0.1, time->GetUnscaledDeltaTime(), 1e-9);
}

TEST_F(TimeManagerTest, TimeSinceLevelLoadRestartsAfterTheReset)
{
    std::unique_ptr<TimeManager> time = MakeManager();
    WarmUp(*time);
    Frame(*time, 0.25);
    ASSERT_GT(time->GetTimeSinceLevelLoad(), 0.2f);
    // The reset brings back the start-up sequence: 8 s pass on the real clock, yet the first frame
    // adds nothing and the second adds 0.02.
    time->ResetTimeSinceLevelLoad();
    Frame(*time, 4.0); // the load's own frame: only sampled
    EXPECT_EQ(0.0f, time->GetTimeSinceLevelLoad());
    Frame(*time, 4.0); // then a nominal frame
    EXPECT_FLOAT_EQ(0.02f, time->GetTimeSinceLevelLoad());
    EXPECT_FLOAT_EQ(0.02f, time->GetDeltaTime());
}

// Stored settings are made usable, NaN and huge scales included, and a frame then runs a bounded
// number of fixed steps.
TEST_F(TimeManagerTest, StoredSettingsAreMadeConsistent)
{
    struct Case
    {
        const char* name;
        float step, maximum, scale;
        float expectedStep, expectedMaximum, expectedScale;
    };
    const float third = 1.0f / 3.0f;
    // In these rows a step that is not finite goes back to 0.02, while 0 and 20 are clamped to
    // 0.0001 and 10. A maximum that is not finite becomes 1/3, and one below the step is raised to
    // the step. A scale that is NaN or out of range becomes 1 and is not clamped.
    const Case cases[] = {
        {"defaults kept", 0.02f, third, 1.0f, 0.02f, third, 1.0f},
        {"step 0", 0.0f, third, 1.0f, 0.0001f, third, 1.0f},
        {"step too large", 20.0f, 30.0f, 1.0f, 10.0f, 30.0f, 1.0f},
        {"maximum below step", 0.05f, 0.01f, 1.0f, 0.05f, 0.05f, 1.0f},
        {"NaN step", kNaN, third, 1.0f, 0.02f, third, 1.0f},
        {"infinite step", kInfinity, third, 1.0f, 0.02f, third, 1.0f},
        {"NaN maximum", 0.02f, kNaN, 1.0f, 0.02f, third, 1.0f},
        {"infinite maximum", 0.02f, kInfinity, 1.0f, 0.02f, third, 1.0f},
        {"NaN scale", 0.02f, third, kNaN, 0.02f, third, 1.0f},
        {"huge scale", 0.02f, third, 1e9f, 0.02f, third, 1.0f},
        {"negative scale", 0.02f, third, -1.0f, 0.02f, third, 1.0f},
        {"scale 100 kept", 0.02f, third, 100.0f, 0.02f, third, 100.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TimeManager> time = Load(StoredSettings(c.step, c.maximum, c.scale), false);
        EXPECT_EQ(c.expectedStep, time->GetFixedDeltaTime());
        EXPECT_EQ(c.expectedMaximum, time->GetMaximumDeltaTime());
        EXPECT_EQ(c.expectedScale, time->GetTimeScale());
        // The fixed clock holds values derived from the step, and they must follow the repaired
        // step, not the stored one.
        EXPECT_FLOAT_EQ(1.0f / c.expectedStep, time->GetFixedClock().invDeltaTime);
        EXPECT_EQ(c.expectedStep, time->GetFixedClock().smoothDeltaTime);

        WarmUp(*time);
        Frame(*time, 2.0);
        // A frame advances by at most maximum * scale, so floor(advance / step) steps fit, plus
        // one for a fixed clock that lags behind. The defaults give floor(16.67) + 1 = 17, and a
        // step of 0.0001 gives 3334.
        const int bound = int(std::floor(double(c.expectedMaximum) * c.expectedScale / c.expectedStep)) + 1;
        EXPECT_LE(RunFixedSteps(*time), bound);
    }
}

// Native data round-trips; byte-swapped data reads each setting as a swapped 32-bit value.
TEST_F(TimeManagerTest, TransferRoundTripsInBothByteOrders)
{
    // These values are within the accepted ranges, so the repair in Load leaves them alone and the
    // written bytes can be compared with the originals.
    const std::vector<uint8_t> native = StoredSettings(0.025f, 0.5f, 2.5f);
    std::vector<uint8_t> swappedBytes = native;
    for (size_t at = 0; at < swappedBytes.size(); at += 4)
    {
        std::swap(swappedBytes[at], swappedBytes[at + 3]);
        std::swap(swappedBytes[at + 1], swappedBytes[at + 2]);
    }
    for (bool swapped : {false, true})
    {
        SCOPED_TRACE(swapped);
        std::unique_ptr<TimeManager> read = Load(swapped ? swappedBytes : native, swapped);
        EXPECT_EQ(0.025f, read->GetFixedDeltaTime());
        EXPECT_EQ(0.5f, read->GetMaximumDeltaTime());
        EXPECT_EQ(2.5f, read->GetTimeScale());
        EXPECT_EQ(native, Write(*read));
    }
}

TEST_F(TimeManagerTest, TypeTreeNamesTheThreeSettings)
{
    std::unique_ptr<TimeManager> time = MakeManager();
    TypeTree tree;
    GenerateTypeTree(static_cast<Object&>(*time), tree, 0);
    EXPECT_STREQ("TimeManager", tree.Root().Type());
    const char* names[] = {"Fixed Timestep", "Maximum Allowed Timestep", "m_TimeScale"};
    // Siblings are walked in stored order, so a setting added, removed or moved in the manager
    // fails here. The null check after the loop rules out a fourth field.
    TypeTreeIterator field = tree.Root().FirstChild();
    for (const char* name : names)
    {
        ASSERT_FALSE(field.IsNull());
        EXPECT_STREQ(name, field.Name());
        EXPECT_STREQ("float", field.Type());
        EXPECT_EQ(0x800u, field.Node().m_MetaFlag & 0x800u);
        field = field.NextSibling();
    }
    EXPECT_TRUE(field.IsNull());
}

// The object model reads the installed manager's clocks, and never a destroyed one.
TEST_F(TimeManagerTest, InstalledManagerIsTheObjectModelsTimeSource)
{
    {
        // The manager dies with this scope, and the source reference with it. The checks after the
        // scope therefore call GetTimeSource again.
        std::unique_ptr<TimeManager> time = MakeManager();
        time->InstallAsTimeSource();
        WarmUp(*time);
        Frame(*time, 0.05);
        const TimeSource& source = GetTimeSource();
        EXPECT_EQ(&source, static_cast<const TimeSource*>(time.get()));
        EXPECT_EQ(time->GetFrameTime(), source.GetFrameTime());
        EXPECT_EQ(3, source.GetFrameCount());
        // Within a fixed step the current time is the fixed time, here 0.04, while frame time
        // stays at 0.07. Without the step the last two checks could not tell the clocks apart.
        ASSERT_TRUE(time->StepFixedTime());
        EXPECT_EQ(time->GetFixedTime(), source.GetCurrentTime());
        EXPECT_NE(source.GetFrameTime(), source.GetCurrentTime());
    }
    EXPECT_EQ(0, GetTimeSource().GetFrameCount());
    EXPECT_EQ(0.0, GetTimeSource().GetFrameTime());
}
// Slot 7 of the manager table answers only when it holds the real manager.
TEST_F(TimeManagerTest, GetTimeManagerReadsItsTableSlot)
{
    std::unique_ptr<TimeManager> time = MakeManager();
    // The table outlives this test, so the previous entry is kept and put back at the end, and no
    // pointer to the local manager is left behind.
    Object* const previous = ManagerPtrByIndex(kManagerIndexTimeManager);
    SetManagerPtrByIndex(kManagerIndexTimeManager, time.get());
    EXPECT_EQ(time.get(), GetTimeManagerPtr());
    EXPECT_EQ(time.get(), &GetTimeManager());
    SetManagerPtrByIndex(kManagerIndexTimeManager, nullptr);
    EXPECT_EQ(nullptr, GetTimeManagerPtr());
    SetManagerPtrByIndex(kManagerIndexTimeManager, previous);
}
} // namespace
