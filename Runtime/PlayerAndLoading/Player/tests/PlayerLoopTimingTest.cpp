// The scripts' timing on the real player loop: where in the frame each kind of coroutine yield
// resumes, and how Invoke's repeat rate plays out over frames of 0.02 s. Phase markers come from
// the points right before each pass: the delayed-call passes themselves, the audio module's
// fixed-step call (right before the fixed behaviours), WindPreUpdate (right before Update) and
// ParticlesPreLateUpdate (right before LateUpdate).
#include "Runtime/PlayerAndLoading/Player/tests/PlayerLoopTestSupport.h"

#include "Runtime/Mono/tests/CoroutineTestSupport.h"

#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/PlayerAndLoading/AsyncOperation.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>

namespace
{
using namespace PlayerLoopTestSupport;
using namespace CoroutineTestSupport;
using RecordingScripts::RecordingWorld;

// An action that runs once, when both the frame number and the marker text match. A phase that is
// never marked leaves it waiting without an error.
struct TimedAction
{
    int frame;
    std::string phase;
    std::function<void()> run;
};

// Counts as the frame number grows in RunFrames. While latePass is false, the next dynamic pass is
// the first of its frame.
struct TimingState
{
    int frame = 0;
    bool latePass = false;
    bool logging = true;
    std::vector<TimedAction> actions;
};
// Static because the hooks are plain functions and cannot carry a pointer to the fixture; SetUp
// replaces the whole state for each test.
TimingState& Timing()
{
    static TimingState state;
    return state;
}

// Logs the marker, then runs the actions due at it.
void Phase(const std::string& marker)
{
    TimingState& state = Timing();
    if (state.logging)
        Mark(marker);
    // An action must not call At, since growing the vector would invalidate this loop.
    for (TimedAction& action : state.actions)
        if (action.run && action.frame == state.frame && action.phase == marker)
        {
            // The function is moved out and its slot emptied before the call, so it cannot run
            // again even if the same marker comes up while it is running.
            auto run = std::move(action.run);
            action.run = nullptr;
            run();
        }
}

class MarkingDelayedCalls : public DelayedCallManager
{
public:
    MarkingDelayedCalls() : DelayedCallManager(kMemBaseObject, kCreateObjectDefault) {}
    void Update(int mask) override
    {
        // This mask can come more than once in a frame. The first pass is marked "pass2" and later
        // ones "pass2late", until RunFrames clears the flag; other masks are named by their
        // number, such as "pass32".
        if (mask == kRunDynamicFrameRate)
        {
            Phase(Timing().latePass ? "pass2late" : "pass2");
            Timing().latePass = true;
        }
        else
            Phase("pass" + std::to_string(mask));
        // The marker comes first, so whatever this pass resumes is logged after it.
        DelayedCallManager::Update(mask);
    }
};

class MarkingAudio : public AudioModuleStandIn
{
public:
    void FixedUpdate() override { Phase("fixed"); }
};

class PlayerLoopTimingTest : public PlayerLoopFixture
{
protected:
    void SetUp() override
    {
        PlayerLoopFixture::SetUp();
        Timing() = TimingState();
        m_World = std::make_unique<RecordingWorld>();
        // Taken once the world exists, so records that were already alive are not blamed on the
        // test.
        m_Baseline = Coroutine::GetLiveRecordCount();
        // The base fixture has already saved the original tables, so its recorders can be replaced
        // by empty ones here and its TearDown still restores the originals.
        PlayerLoopHooks = PlayerLoopHookTable();
        PlayerLoopHooks.WindPreUpdate = [] { Phase("update"); };
        PlayerLoopHooks.ParticlesPreLateUpdate = [] { Phase("late"); };
        GetPlayerLoopNeighbours() = PlayerLoopNeighbours();
        NeighbourStandIn::SetStandInCallLog(nullptr);
        SetAudioModule(&m_Audio);
        m_Marking = new MarkingDelayedCalls();
        // The base fixture's m_Delayed stays alive outside its slot until TearDown puts it back.
        SetManagerPtrByIndex(kManagerIndexDelayedCallManager, m_Marking);
        m_Time->InstallAsTimeSource();
        // Two frames bring the time manager to its nominal frames: one fixed step per 0.02 s.
        Timing().logging = false;
        WarmUp();
        Timing().logging = true;
        // Drops what the warm-up left, so the log starts at frame 1.
        CallLog().clear();
    }
    void TearDown() override
    {
        // The world goes first, while the marking manager is still installed. The count is
        // compared only afterwards, because records of living behaviours would be included before
        // that.
        m_World.reset();
        DropMadeOperations();
        EXPECT_EQ(Coroutine::GetLiveRecordCount(), m_Baseline) << "a record outlived its world";
        // The slot must stop pointing at m_Marking before it is deleted.
        SetManagerPtrByIndex(kManagerIndexDelayedCallManager, m_Delayed);
        m_Marking->ClearAll();
        delete m_Marking;
        PlayerLoopFixture::TearDown();
    }

    void RunFrames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            TimingState& state = Timing();
            // Raised before the frame runs, so numbering starts at 1, and a second call to
            // RunFrames carries on from the last number.
            ++state.frame;
            state.latePass = false;
            if (state.logging)
                Mark("frame " + std::to_string(state.frame));
            Frame(0.02);
        }
    }
    // Runs `action` right before `phase` of frame `frame` (frames count from 1).
    void At(int frame, const char* phase, std::function<void()> action)
    {
        Timing().actions.push_back({frame, phase, std::move(action)});
    }
    MonoBehaviour& MakeBehaviour(const char* tag = "A")
    {
        return m_World->AddBehaviour(m_World->MakeGameObject(tag), CoroutineScriptClass(), tag);
    }
    int LiveRecords() const { return Coroutine::GetLiveRecordCount() - m_Baseline; }

    std::unique_ptr<RecordingWorld> m_World;
    MarkingDelayedCalls* m_Marking = nullptr;
    MarkingAudio m_Audio;
    int m_Baseline = 0;
};


struct YieldCase
{
    const char* name;
    YieldMaker make;
    int frame;
    const char* phase;
};

const YieldCase kYieldCases[] = {
    {"Null", &YieldNull, 2, "pass2"},
    {"WaitForSecondsZero", &YieldSecondsZero, 2, "pass2"},
    {"WaitForSecondsLater",
     [] { return static_cast<Managed::ObjectHeader*>(OrvexEngine::WaitForSeconds::New(0.05f)); }, 4, "pass2"},
    {"WaitForFixedUpdate", &YieldFixedUpdate, 2, "pass1"},
    {"WaitForEndOfFrame", &YieldEndOfFrame, 1, "pass32"},
    {"AnyOtherObject", [] { return static_cast<Managed::ObjectHeader*>(Managed::StringNew("tick")); }, 2,
     "pass2"},
    {"DoneAsyncOperation", &WrapDoneOperation, 2, "pass2"},
};

class PlayerLoopYieldTest : public PlayerLoopTimingTest, public ::testing::WithParamInterface<YieldCase>
{
};

TEST_P(PlayerLoopYieldTest, ResumesAtItsPointOfTheFrame)
{
    const YieldCase& yield = GetParam();
    MonoBehaviour& behaviour = MakeBehaviour();
    Coroutine* record = nullptr;
    // The lambda refers to locals of the test, which is fine because RunFrames below calls it
    // before they go out of scope.
    At(1, "update",
       [&] { record = behaviour.StartCoroutine(YieldOnce("c", yield.make).Object(), nullptr, false); });
    // The slowest row resumes in frame 4, so five frames let every coroutine finish before the
    // checks for leftovers.
    RunFrames(5);

    // The pointer is only compared with null, not followed: by now the finished coroutine's record
    // should be gone, as LiveRecords checks.
    EXPECT_NE(record, nullptr);
    EXPECT_EQ(FindInLog(CallLog(), "c.before"), (LogPosition{1, "update"}));
    EXPECT_EQ(FindInLog(CallLog(), "c.after"), (LogPosition{yield.frame, yield.phase}));
    EXPECT_EQ(LiveRecords(), 0);
    EXPECT_TRUE(behaviour.GetActiveCoroutines().Empty());
}

// The row's name becomes part of the test name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Yields, PlayerLoopYieldTest, ::testing::ValuesIn(kYieldCases),
                         [](const ::testing::TestParamInfo<YieldCase>& info) { return info.param.name; });

TEST_F(PlayerLoopTimingTest, ScriptUpdatesRunInTheirPhases)
{
    MakeBehaviour();
    // The coroutine script has no Update; the lifecycle script shows the passes around it.
    m_World->AddBehaviour(m_World->MakeGameObject("B"), RecordingScripts::RecordingBehaviourClass(), "B");
    RunFrames(2);
    EXPECT_EQ(FindInLog(CallLog(), "B.FixedUpdate"), (LogPosition{1, "fixed"}));
    EXPECT_EQ(FindInLog(CallLog(), "B.Update"), (LogPosition{1, "update"}));
    EXPECT_EQ(FindInLog(CallLog(), "B.LateUpdate"), (LogPosition{1, "late"}));
}

struct RateCase
{
    const char* name;
    float rate;
    bool raises;
    int callsInTenFrames; // invoked at time 0.01 from now, frames of 0.02 s
};

// With a rate of 0.04, calls are due at 0.01, 0.05, 0.09, 0.13 and 0.17 s. Frames end 0.02 s
// apart, so they run in frames 1, 3, 5, 7 and 9: five calls. A rate of 0 is accepted and gives one
// call, while 0.00001 is the limit itself and raises.
const RateCase kRateCases[] = {
    {"Zero", 0.0f, false, 1},
    {"TooSmall", 0.00001f, true, 0},
    {"Negative", -1.0f, true, 0},
    {"NaN", std::numeric_limits<float>::quiet_NaN(), true, 0},
    {"EveryTwoFrames", 0.04f, false, 5},
};

class PlayerLoopInvokeRateTest : public PlayerLoopTimingTest, public ::testing::WithParamInterface<RateCase>
{
};

TEST_P(PlayerLoopInvokeRateTest, RateDecidesRaiseOnceOrRepeat)
{
    const RateCase& rate = GetParam();
    MonoBehaviour& behaviour = MakeBehaviour();
    // Stays empty when nothing is thrown, so one comparison covers both outcomes.
    std::string raised;
    try
    {
        behaviour.InvokeRepeating("Ping", 0.01f, rate.rate);
    }
    catch (const Managed::ManagedException& e)
    {
        Managed::ExceptionObject* exception = e.Get();
        raised = std::string(exception->m_Class->m_Name) + ": " + Managed::StringToUTF8(exception->m_Message);
    }
    EXPECT_EQ(raised,
              rate.raises ? "OrvexException: Invoke repeat rate has to be larger than 0.00001F)" : "");
    // Without markers the log holds just the script's own entries; "A" in "A.Ping" is the default
    // tag of MakeBehaviour.
    Timing().logging = false;
    RunFrames(10);
    EXPECT_EQ(std::count(CallLog().begin(), CallLog().end(), std::string("A.Ping")), rate.callsInTenFrames);
}

INSTANTIATE_TEST_SUITE_P(Rates, PlayerLoopInvokeRateTest, ::testing::ValuesIn(kRateCases),
                         [](const ::testing::TestParamInfo<RateCase>& info) { return info.param.name; });
} // namespace
