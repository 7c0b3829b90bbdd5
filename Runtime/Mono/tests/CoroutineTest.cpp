// Coroutines through the frame driver: when each yield resumes, waiting for other coroutines and
// for asynchronous operations, the ways of stopping, and the reference counts behind them.

#include "Runtime/Mono/tests/BridgeTestEnvironment.h"
#include "Runtime/Mono/tests/CoroutineTestSupport.h"

#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/ManagedThread.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "Runtime/PlayerAndLoading/AsyncOperation.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace
{
using namespace CoroutineTestSupport;
using RecordingScripts::LogCapture;
using RecordingScripts::RecordingWorld;

// The exact log text expected when a continuation arrives with an object that does not own the
// record.
constexpr const char* kContinueFailure = "Coroutine continue failure";

// Gives each test a fresh world, a log of phases and script calls, and a list of actions tied to a
// frame and phase. After each test it checks that no coroutine record is left over.
class CoroutineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_World = std::make_unique<RecordingWorld>();
        // The live count belongs to the whole process, so tests compare against this starting
        // value rather than against zero.
        m_Baseline = Coroutine::GetLiveRecordCount();
        // Phase names go into the same log as the script marks, which lets a test find the frame
        // and phase of a mark. Tests that compare or count plain calls switch this off again.
        Driver().SetPhaseLog(&CallLog());
        // Runs the matching actions. The function is moved out and the entry cleared before the
        // call, so an action fires once even if its phase comes round again in that frame. An
        // action must not call At, because growing m_Actions would invalidate this loop.
        Driver().SetPhaseHook([this](FramePhase phase) {
            for (auto& action : m_Actions)
                if (action.phase == phase && action.frame == Driver().GetFrameCount() && action.run)
                {
                    auto run = std::move(action.run);
                    action.run = nullptr;
                    run();
                }
        });
    }
    void TearDown() override
    {
        // The world goes first, so its behaviours drop their coroutines and the references these
        // hold on operations. Only then are the operations dropped and the records counted.
        m_World.reset();
        DropMadeOperations();
        EXPECT_EQ(Coroutine::GetLiveRecordCount(), m_Baseline) << "a record outlived its world";
    }

    FrameDriver& Driver() { return m_World->Driver(); }
    // The tag names the game object and prefixes the script's log entries and actions: method Ping
    // on tag A appears as "A.Ping".
    MonoBehaviour& MakeBehaviour(const char* tag = "A")
    {
        return m_World->AddBehaviour(m_World->MakeGameObject(tag), CoroutineScriptClass(), tag);
    }
    // Runs `action` just before `phase` of frame `frame` (frames count from 1).
    void At(int frame, FramePhase phase, std::function<void()> action)
    {
        // The frame is the driver's absolute count, not an offset from now: after RunFrames(2),
        // frame 3 is the next one to run.
        m_Actions.push_back({frame, phase, std::move(action)});
    }
    int LiveRecords() const { return Coroutine::GetLiveRecordCount() - m_Baseline; }

    struct TimedAction
    {
        int frame;
        FramePhase phase;
        std::function<void()> run;
    };
    // Held by pointer so that TearDown can destroy the world before it counts the records.
    std::unique_ptr<RecordingWorld> m_World;
    std::vector<TimedAction> m_Actions;
    int m_Baseline = 0;
};

// Starts the coroutine without a managed Coroutine object. Null means that it was refused or
// already ended in its first step. The record is freed when the coroutine ends, so a test must not
// use the pointer after that. The method is what a stop by name compares.
Coroutine* Start(MonoBehaviour& behaviour, Managed::Enumerator body, ScriptingMethodPtr method = nullptr)
{
    return behaviour.StartCoroutine(body.Object(), method, false);
}

// What the finalizer of a dropped managed Coroutine does, done now: the object lets go of its
// record and the release runs (here on the main thread directly instead of through the queue).
void DropManagedCoroutine(Managed::GCHandle handle)
{
    // The target is fetched before the handle is freed, as the handle cannot be asked afterwards.
    auto* object = static_cast<OrvexEngine::Coroutine*>(Managed::GCHandleGetTarget(handle));
    Managed::GCHandleFree(handle);
    if (object == nullptr || object->m_Ptr == nullptr)
        return;
    void* record = object->m_Ptr;
    // Cleared before the release, so that the object's real finalizer later finds no record and
    // does not release it a second time.
    object->m_Ptr = nullptr;
    Coroutine::ReleaseFromManaged(record);
}


// When each kind of yield resumes and how Invoke's rate decides are tested on the real player
// loop (the player runtime's tests).

// ---- Starting.

template <typename T> void Finalize(T* object);

TEST_F(CoroutineTest, CoroutineThatEndsInItsFirstStepReturnsNullAndLeavesNoRecord)
{
    MonoBehaviour& behaviour = MakeBehaviour();
    // With zero yields the body runs to its end inside StartCoroutine, so there is never a
    // continuation to hold a record.
    EXPECT_EQ(Start(behaviour, YieldSteps("c", &YieldNull, 0)), nullptr);
    EXPECT_TRUE(LogHas("c.end"));
    EXPECT_EQ(LiveRecords(), 0);
    EXPECT_TRUE(behaviour.GetActiveCoroutines().Empty());
}

// A script still gets the Coroutine of one that ended at once (a waiter resumes at once): the
// finished record stays, out of the behaviour's list, until the object is finalized.
TEST_F(CoroutineTest, AScriptKeepsTheFinishedRecordOfACoroutineThatEndedAtOnce)
{
    RegisterCoroutineInternalCalls();
    MonoBehaviour& behaviour = MakeBehaviour();
    // Empties the queue of releases left by earlier tests, so that the count of 1 checked below is
    // this coroutine's alone.
    ScriptingDrainMainThreadReleases();
    auto* coroutine = static_cast<OrvexEngine::Coroutine*>(
        behaviour.StartCoroutineManaged(YieldSteps("d", &YieldNull, 0).Object()));
    ASSERT_NE(coroutine, nullptr);
    ASSERT_NE(coroutine->m_Ptr, nullptr);
    EXPECT_TRUE(static_cast<Coroutine*>(coroutine->m_Ptr)->m_IsFinished);
    EXPECT_TRUE(behaviour.GetActiveCoroutines().Empty());
    EXPECT_EQ(LiveRecords(), 1);
    // The finalizer only posts the release; the record is freed by the drain on the next line,
    // which returns how many releases it ran.
    Finalize(coroutine);
    EXPECT_EQ(ScriptingDrainMainThreadReleases(), 1);
    EXPECT_EQ(LiveRecords(), 0);
}

TEST_F(CoroutineTest, StartedCoroutineIsListedInStartOrder)
{
    MonoBehaviour& behaviour = MakeBehaviour();
    Coroutine* first = Start(behaviour, YieldSteps("a", &YieldNull, 2));
    Coroutine* second = Start(behaviour, YieldSteps("b", &YieldNull, 2));
    EXPECT_EQ(ListedRecords(behaviour), (std::vector<Coroutine*>{first, second}));
    // Without a managed object the pending continuation is the only owner, so the record goes away
    // with the last step.
    EXPECT_EQ(first->GetRefCount(), 1); // the pending continuation's
    Driver().RunFrames(4);
    EXPECT_TRUE(LogHas("a.end"));
    EXPECT_TRUE(LogHas("b.end"));
    EXPECT_EQ(LiveRecords(), 0);
}

TEST_F(CoroutineTest, ObjectThatIsNotAnEnumeratorIsRefusedWithAPlainLog)
{
    MonoBehaviour& behaviour = MakeBehaviour();
    LogCapture capture;
    Managed::ObjectHeader* notEnumerator = Managed::StringNew("x");
    EXPECT_EQ(behaviour.StartCoroutine(notEnumerator, nullptr, false), nullptr);
    // A null enumerator with a known method puts the method's name in the message; without a
    // method the message has no name.
    EXPECT_EQ(behaviour.StartCoroutine(nullptr, ScriptMethod("Run"), false), nullptr);
    EXPECT_EQ(LogCapture::Messages(kLogTypeLog),
              (std::vector<std::string>{"Coroutine couldn't be started!", "Coroutine 'Run' couldn't be started!"}));
    EXPECT_EQ(LiveRecords(), 0);
}

TEST_F(CoroutineTest, StartingOnAnInactiveGameObjectIsRefused)
{
    GameObject& gameObject = m_World->MakeGameObject("Off", false);
    MonoBehaviour& behaviour = m_World->AddBehaviour(gameObject, CoroutineScriptClass(), "Off");
    LogCapture capture;
    // Both ways of starting are checked, since the start by name reports the method and the other
    // has none to report.
    EXPECT_EQ(behaviour.StartCoroutineManaged(YieldSteps("c", &YieldNull, 1).Object()), nullptr);
    EXPECT_EQ(behaviour.StartCoroutineByName("Run", nullptr), nullptr);
    EXPECT_EQ(LogCapture::Messages(kLogTypeError),
              (std::vector<std::string>{
                  "Coroutine couldn't be started because the the game object 'Off' is inactive!",
                  "Coroutine 'Run' couldn't be started because the the game object 'Off' is inactive!"}));
    // Creating the enumerator does not run its body. The missing first mark shows that the refusal
    // comes before any step.
    EXPECT_FALSE(LogHas("c.step0"));
}

TEST_F(CoroutineTest, StartByNameRunsTheMethodAndStartsItsEnumerator)
{
    MonoBehaviour& behaviour = MakeBehaviour();
    // Stands in for the script's Run method: StartCoroutineByName calls it and starts the
    // enumerator that it returns.
    RecordingScripts::SetAction("A.Run", [](RecordingScripts::RecordingCall&) -> Managed::ObjectHeader* {
        return YieldSteps("run", &YieldNull, 1).Object();
    });
    LogCapture capture;
    Coroutine* record = behaviour.StartCoroutineByName("Run", nullptr);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_CoroutineMethod, ScriptMethod("Run"));
    // An unknown method is logged as an error, unlike the object that is no enumerator, which gets
    // a plain log.
    EXPECT_EQ(behaviour.StartCoroutineByName("Missing", nullptr), nullptr);
    EXPECT_EQ(LogCapture::Messages(kLogTypeError), (std::vector<std::string>{"Coroutine 'Missing' couldn't be started!"}));
    Driver().RunFrames(2);
    EXPECT_TRUE(LogHas("run.end"));
}

// ---- Waiting for other coroutines and for operations.

TEST_F(CoroutineTest, YieldingAFinishedCoroutineContinuesInTheSameStep)
{
    MonoBehaviour& behaviour = MakeBehaviour();
    // The handle keeps the managed Coroutine alive across frames and is what the later coroutine
    // yields.
    Managed::GCHandle finished = Managed::GCHandleNew(behaviour.StartCoroutineManaged(YieldSteps("b", &YieldNull, 1).Object()));
    Driver().RunFrames(2);
    ASSERT_TRUE(LogHas("b.end"));
    ASSERT_TRUE(GetCoroutineFromManaged(Managed::GCHandleGetTarget(finished))->IsFinished());

    // Started inside frame 3, so a wait for another phase or frame would show up in the log
    // position of "a.after".
    At(3, FramePhase::kUpdate, [&] { Start(behaviour, YieldHeld("a", finished)); });
    Driver().RunFrame();
    const LogPosition before = FindInLog(CallLog(), "a.before");
    const LogPosition after = FindInLog(CallLog(), "a.after");
    EXPECT_EQ(after, (LogPosition{3, "update"}));
    // Neighbouring entries prove that nothing ran between the two marks, not even a phase change.
    EXPECT_EQ(after.index, before.index + 1);
    DropManagedCoroutine(finished);
}

TEST_F(CoroutineTest, WaiterResumesInTheStepInWhichTheOtherEnds)
{
    MonoBehaviour& behaviour = MakeBehaviour();
    Managed::GCHandle other = Managed::GCHandleNew(behaviour.StartCoroutineManaged(YieldSteps("b", &YieldNull, 2).Object()));
    Start(behaviour, YieldHeld("a", other));
    Driver().RunFrames(4);
    const LogPosition end = FindInLog(CallLog(), "b.end");
    const LogPosition after = FindInLog(CallLog(), "a.after");
    // "b" yields twice: step 0 runs at the start, step 1 in frame 1, and the end comes in frame 2.
    EXPECT_EQ(end.frame, 2);
    // Equality of positions covers frame and phase but not the index; the next line checks that
    // the waiter's mark follows directly.
    EXPECT_EQ(after, end);
    EXPECT_EQ(after.index, end.index + 1);
    DropManagedCoroutine(other);
}

TEST_F(CoroutineTest, SecondWaiterOnOneCoroutineIsRefusedAndEnds)
{
    MonoBehaviour& behaviour = MakeBehaviour();
    Managed::GCHandle other = Managed::GCHandleNew(behaviour.StartCoroutineManaged(YieldSteps("b", &YieldNull, 2).Object()));
    LogCapture capture;
    Start(behaviour, YieldHeld("first", other));
    // A record has room for one waiter. The refused coroutine ends at its first yield, so Start
    // returns null as for any coroutine that is over at once.
    EXPECT_EQ(Start(behaviour, YieldHeld("second", other)), nullptr);
    EXPECT_EQ(LogCapture::Messages(kLogTypeLog),
              (std::vector<std::string>{"Another coroutine is already waiting for this coroutine!\nCurrently only "
                                        "one coroutine can wait for another coroutine!"}));
    Driver().RunFrames(4);
    EXPECT_TRUE(LogHas("first.after"));
    EXPECT_FALSE(LogHas("second.after"));
    DropManagedCoroutine(other);
}

TEST_F(CoroutineTest, OperationYieldedTwiceLogsAndTheSecondResumesNextFrame)
{
    MonoBehaviour& behaviour = MakeBehaviour();
    Managed::GCHandle operation = Managed::GCHandleNew(WrapNewOperation(false));
    // A borrowed pointer: the wrapper's reference keeps the operation alive, and the handle keeps
    // the wrapper alive.
    AsyncOperation* native = static_cast<AsyncOperation*>(
        static_cast<OrvexEngine::AsyncOperation*>(Managed::GCHandleGetTarget(operation))->m_Ptr);
    LogCapture capture;
    Start(behaviour, YieldHeld("first", operation));
    EXPECT_TRUE(native->HasCompletionCallback());
    EXPECT_EQ(native->GetReferenceCount(), 2); // the wrapper's and the waiting record's
    // The operation has one completion callback, already taken by "first". This one logs the error
    // and falls back to resuming like a null yield, in frame 1.
    Start(behaviour, YieldHeld("second", operation));
    EXPECT_EQ(LogCapture::Messages(kLogTypeError),
              (std::vector<std::string>{"This asynchronous operation is already being yielded from another "
                                        "coroutine. An asynchronous operation can only be yielded once."}));

    // Completing the operation resumes its waiter within the call, so "first.after" lands in the
    // same frame and phase.
    At(3, FramePhase::kLateUpdate, [&] { native->SetDone(); });
    Driver().RunFrames(4);
    EXPECT_EQ(FindInLog(CallLog(), "second.after"), (LogPosition{1, "pass2"}));
    EXPECT_EQ(FindInLog(CallLog(), "first.after"), (LogPosition{3, "late"}));
    // The waiting record has given its reference back; only the wrapper's is left.
    EXPECT_EQ(native->GetReferenceCount(), 1);
    EXPECT_EQ(LiveRecords(), 0);
    Managed::GCHandleFree(operation);
}

TEST_F(CoroutineTest, ExceptionEndsTheCoroutineAndItsWaiter)
{
    MonoBehaviour& behaviour = MakeBehaviour();
    // A local struct, because a function body cannot define a coroutine function directly.
    struct Local
    {
        static Managed::Enumerator Throws()
        {
            Mark("t.before");
            co_yield nullptr;
            // Runs in the second step, in frame 1, when "w" is already waiting on this coroutine.
            RecordingScripts::ThrowFromScript("boom");
            Mark("t.after");
        }
    };
    LogCapture capture;
    Managed::GCHandle thrower = Managed::GCHandleNew(behaviour.StartCoroutineManaged(Local::Throws().Object()));
    Start(behaviour, YieldHeld("w", thrower));
    Driver().RunFrames(3);
    EXPECT_FALSE(LogHas("t.after"));
    EXPECT_FALSE(LogHas("w.after"));
    const std::vector<std::string> exceptions = LogCapture::Messages(kLogTypeException);
    // Exactly one entry: the waiter is ended silently and does not report the exception again.
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_NE(exceptions[0].find("boom"), std::string::npos);
    EXPECT_TRUE(behaviour.GetActiveCoroutines().Empty());
    DropManagedCoroutine(thrower);
}

// ---- Stopping.

enum class StopKind
{
    kByName,
    kByEnumerator,
    kByRecord,
    kAll,
};

struct StopCase
{
    const char* name;
    StopKind kind;
};

// A web-download wait as the web-request code would register one: a poll that continues the
// record, holding a reference that its clean-up gives back.
struct FakeDownload
{
    // Counted by hand: whoever schedules the poll calls Retain, and FakeDownloadCleanup gives that
    // reference back.
    Coroutine* record;
    int polls = 0;
};
void FakePoll(Object* behaviour, void* wait)
{
    FakeDownload* download = static_cast<FakeDownload*>(wait);
    // Counted before the continuation, so a poll that arrives too late is seen even if the record
    // refuses to continue.
    ++download->polls;
    Coroutine::ContinueCallback(behaviour, download->record);
}
void FakeDownloadCleanup(void* wait)
{
    static_cast<FakeDownload*>(wait)->record->Release();
}
// Lets the stopping code find the polls that belong to the record being stopped, as one behaviour
// may have several downloads.
bool FakeWaitsFor(void* wait, void* record)
{
    return static_cast<FakeDownload*>(wait)->record == record;
}
// Installed by address for the length of a test, so it needs static storage.
const CoroutineDownloadWaits kFakeDownloads{nullptr, &FakePoll, &FakeWaitsFor};

class CoroutineStopTest : public CoroutineTest, public ::testing::WithParamInterface<StopCase>
{
protected:
    void SetUp() override
    {
        CoroutineTest::SetUp();
        SetCoroutineDownloadWaits(&kFakeDownloads);
    }
    void TearDown() override
    {
        // The world is destroyed while the download hooks are still installed, since ending its
        // coroutines may need them. They are cleared afterwards so that later tests run without
        // them.
        CoroutineTest::TearDown();
        SetCoroutineDownloadWaits(nullptr);
    }

    // A stop by name ignores the record and looks for "Run", so the coroutine under test must be
    // started with that method.
    void Stop(MonoBehaviour& behaviour, StopKind kind, Coroutine* record)
    {
        switch (kind)
        {
        case StopKind::kByName: behaviour.StopCoroutineByName("Run"); break;
        case StopKind::kByEnumerator: behaviour.StopCoroutineByEnumerator(record->m_CoroutineEnumerator); break;
        case StopKind::kByRecord: behaviour.StopCoroutineRecord(record); break;
        case StopKind::kAll: behaviour.StopAllCoroutines(); break;
        }
    }
};

// Every stop ends the coroutine, gives back every reference and cancels its download poll too, so
// no continuation reaches the stopped record afterwards.
TEST_P(CoroutineStopTest, StoppedCoroutineNeverStepsAgain)
{
    MonoBehaviour& behaviour = MakeBehaviour();
    Coroutine* record = Start(behaviour, YieldSteps("c", &YieldSecondsZero, 5), ScriptMethod("Run"));
    ASSERT_NE(record, nullptr);
    FakeDownload download{record};
    // Pays for the Release in FakeDownloadCleanup. Without it the clean-up would give back a
    // reference that it never held.
    record->Retain();
    // Scheduled without delay, so a poll that survived the stop would have its chance within the
    // three frames run below.
    Driver().GetDelayedCalls().CallDelayed(&FakePoll, &behaviour, 0.0f, &download, 0.0f, &FakeDownloadCleanup, 10);

    LogCapture capture;
    Stop(behaviour, GetParam().kind, record);
    // Checked before any frame runs: the stop itself must free the record, not a later frame. From
    // here on the record pointer is dangling.
    EXPECT_EQ(LiveRecords(), 0);
    EXPECT_TRUE(behaviour.GetActiveCoroutines().Empty());
    Driver().RunFrames(3);
    EXPECT_FALSE(LogHas("c.step1"));
    EXPECT_EQ(download.polls, 0);
    EXPECT_TRUE(LogCapture::Messages(kLogTypeError).empty());
    // Zero pending calls means that both the coroutine's own continuation and the download poll
    // were cancelled.
    EXPECT_EQ(Driver().GetDelayedCalls().GetPendingCallCount(), 0u);
}

// A new StopKind needs a row here as well as a case in Stop, or it is never exercised.
const StopCase kStopCases[] = {
    {"ByName", StopKind::kByName},
    {"ByEnumerator", StopKind::kByEnumerator},
    {"ByRecord", StopKind::kByRecord},
    {"All", StopKind::kAll},
};
// The lambda supplies the last part of each test's name, so the names must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Stops, CoroutineStopTest, ::testing::ValuesIn(kStopCases),
                         [](const ::testing::TestParamInfo<StopCase>& info) { return info.param.name; });

TEST_F(CoroutineTest, StopByNameEndsEveryPendingOneOfThatNameAndNoOther)
{
    MonoBehaviour& behaviour = MakeBehaviour();
    Start(behaviour, YieldSteps("run1", &YieldSecondsZero, 5), ScriptMethod("Run"));
    // Yields another kind of value than run1, so the stop has to find pending calls of both kinds.
    Start(behaviour, YieldSteps("run2", &YieldNull, 5), ScriptMethod("Run"));
    Coroutine* other = Start(behaviour, YieldSteps("other", &YieldNull, 3), ScriptMethod("Other"));
    Coroutine* loose = Start(behaviour, YieldSteps("loose", &YieldNull, 3));
    ASSERT_EQ(LiveRecords(), 4);

    behaviour.StopCoroutineByName("Run");
    EXPECT_EQ(LiveRecords(), 2);
    // The two survivors keep their start order. "loose" has no method at all and so matches no
    // name.
    EXPECT_EQ(ListedRecords(behaviour), (std::vector<Coroutine*>{other, loose}));
    Driver().RunFrames(4);
    EXPECT_FALSE(LogHas("run1.step1"));
    EXPECT_FALSE(LogHas("run2.step1"));
    EXPECT_TRUE(LogHas("other.end"));
    EXPECT_TRUE(LogHas("loose.end"));
}

// The first of the name is stopped; a later one that waits for a coroutine has no delayed call
// to cancel and goes on.
TEST_F(CoroutineTest, StopByNameLeavesALaterOneThatWaitsForACoroutine)
{
    MonoBehaviour& behaviour = MakeBehaviour();
    Managed::GCHandle awaited =
        Managed::GCHandleNew(behaviour.StartCoroutineManaged(YieldSteps("b", &YieldNull, 2).Object()));
    Start(behaviour, YieldSteps("first", &YieldNull, 3), ScriptMethod("Run"));
    // Has to be started after "first": the stop treats the first record of the name differently
    // from later ones.
    Coroutine* waiter = Start(behaviour, YieldHeld("waiter", awaited), ScriptMethod("Run"));
    ASSERT_NE(waiter, nullptr);

    behaviour.StopCoroutineByName("Run");
    Driver().RunFrames(4);
    EXPECT_FALSE(LogHas("first.step1"));
    // "b" ends in frame 2 and resumes its waiter, which the stop by name left in place.
    EXPECT_TRUE(LogHas("waiter.after"));
    DropManagedCoroutine(awaited);
}

TEST_F(CoroutineTest, DeactivationStopsEveryCoroutine)
{
    GameObject& gameObject = m_World->MakeGameObject("A");
    MonoBehaviour& behaviour = m_World->AddBehaviour(gameObject, CoroutineScriptClass(), "A");
    Managed::GCHandle awaited =
        Managed::GCHandleNew(behaviour.StartCoroutineManaged(YieldSteps("b", &YieldNull, 3).Object()));
    Managed::GCHandle operation = Managed::GCHandleNew(WrapNewOperation(false));
    AsyncOperation* native = static_cast<AsyncOperation*>(
        static_cast<OrvexEngine::AsyncOperation*>(Managed::GCHandleGetTarget(operation))->m_Ptr);
    Start(behaviour, YieldSteps("null", &YieldNull, 3));
    Start(behaviour, YieldSteps("seconds", &YieldSecondsZero, 3));
    Start(behaviour, YieldSteps("end", &YieldEndOfFrame, 3));
    Start(behaviour, YieldHeld("waiter", awaited));
    Start(behaviour, YieldHeld("op", operation));
    // The awaited "b" counts too: b, null, seconds, end, waiter and op make six, one for each way
    // a coroutine can be suspended here.
    ASSERT_EQ(ListedRecords(behaviour).size(), 6u);

    gameObject.Deactivate();
    EXPECT_TRUE(behaviour.GetActiveCoroutines().Empty());
    // The stop must take back the completion callback and its reference, or SetDone below would
    // continue a freed record.
    EXPECT_FALSE(native->HasCompletionCallback());
    EXPECT_EQ(native->GetReferenceCount(), 1);
    // Completing the operation and activating the object again are the two events that could wake
    // a stopped coroutine; neither may.
    native->SetDone();
    gameObject.Activate();
    Driver().RunFrames(3);
    for (const char* entry : {"null.step1", "seconds.step1", "end.step1", "waiter.after", "op.after", "b.step1"})
        EXPECT_FALSE(LogHas(entry)) << entry;
    DropManagedCoroutine(awaited);
    Managed::GCHandleFree(operation);
}

// A coroutine that stops itself from its own step ends after that step.
TEST_F(CoroutineTest, CoroutineMayStopItselfDuringItsStep)
{
    MonoBehaviour& behaviour = MakeBehaviour();
    struct Local
    {
        static Managed::Enumerator StopsItself(MonoBehaviour* self)
        {
            Mark("s.step0");
            co_yield nullptr;
            // Stops the coroutine while its own step is running. The body still goes on to its
            // next yield, so "s.stopped" is logged, but no continuation is made for that yield.
            self->StopCoroutineByName("Run");
            Mark("s.stopped");
            co_yield nullptr;
            Mark("s.after");
        }
    };
    Start(behaviour, Local::StopsItself(&behaviour), ScriptMethod("Run"));
    Driver().RunFrames(3);
    EXPECT_TRUE(LogHas("s.stopped"));
    EXPECT_FALSE(LogHas("s.after"));
    // The record must outlive the running step and be freed right after it.
    EXPECT_EQ(LiveRecords(), 0);
}

TEST_F(CoroutineTest, ContinuationForAnotherObjectIsRefused)
{
    MonoBehaviour& behaviour = MakeBehaviour();
    MonoBehaviour& stranger = MakeBehaviour("B");
    Coroutine* record = Start(behaviour, YieldSteps("c", &YieldNull, 2));
    ASSERT_NE(record, nullptr);
    LogCapture capture;
    // Calls the continuation by hand with the wrong owner. The record belongs to "A", so passing
    // "B" must log the failure and must not step the body.
    Coroutine::ContinueCallback(&stranger, record);
    EXPECT_EQ(LogCapture::Messages(kLogTypeError), (std::vector<std::string>{kContinueFailure}));
    EXPECT_FALSE(LogHas("c.step1"));
}

// ---- The managed Coroutine object and its finalizer's release.

TEST_F(CoroutineTest, ManagedCoroutineKeepsAFinishedRecordUntilItsRelease)
{
    MonoBehaviour& behaviour = MakeBehaviour();
    Managed::ObjectHeader* object = behaviour.StartCoroutineManaged(YieldSteps("c", &YieldNull, 1).Object());
    Coroutine* record = GetCoroutineFromManaged(object);
    ASSERT_NE(record, nullptr);
    Driver().RunFrames(2);
    EXPECT_TRUE(record->IsFinished());
    // The coroutine is over, but the managed object still refers to the record. Freeing it now
    // would leave m_Ptr dangling.
    EXPECT_EQ(LiveRecords(), 1);
    // What the finalizer posts, run here directly (the object lets go as its finalizer would).
    static_cast<OrvexEngine::Coroutine*>(object)->m_Ptr = nullptr;
    // With the coroutine finished, the managed side was the last holder, so this call frees the
    // record.
    Coroutine::ReleaseFromManaged(record);
    EXPECT_EQ(LiveRecords(), 0);
}

TEST_F(CoroutineTest, ReleaseFromManagedOfAPendingRecordLeavesItToTheLastRelease)
{
    MonoBehaviour& behaviour = MakeBehaviour();
    Managed::ObjectHeader* object = behaviour.StartCoroutineManaged(YieldSteps("c", &YieldNull, 2).Object());
    Coroutine* record = GetCoroutineFromManaged(object);
    static_cast<OrvexEngine::Coroutine*>(object)->m_Ptr = nullptr;
    // The continuation still holds the record here. The call only ends the managed side's claim,
    // and the record is freed when the coroutine finishes.
    Coroutine::ReleaseFromManaged(record);
    EXPECT_EQ(LiveRecords(), 1);
    Driver().RunFrames(3);
    EXPECT_TRUE(LogHas("c.end"));
    EXPECT_EQ(LiveRecords(), 0);
}

// A released record that is somehow still listed is logged and unlinked before it is freed, so
// the behaviour's list never holds freed memory.
TEST_F(CoroutineTest, ReleaseFromManagedUnlinksARecordStillInAList)
{
    MonoBehaviour& behaviour = MakeBehaviour();
    // Made by hand and never started, to reach a state that the normal start and stop paths do not
    // leave behind.
    Coroutine* record = new Coroutine();
    // Marks the record as held by a managed object, which is the state that a finalizer's release
    // expects.
    record->m_IsReferencedByMono = true;
    behaviour.GetActiveCoroutines().PushBack(record->m_ListNode);
    LogCapture capture;
    // Frees the record, so only the list and the live count are examined afterwards.
    Coroutine::ReleaseFromManaged(record);
    EXPECT_EQ(LogCapture::Messages(kLogTypeError), (std::vector<std::string>{"coroutine->IsInList()"}));
    EXPECT_TRUE(behaviour.GetActiveCoroutines().Empty());
    EXPECT_EQ(LiveRecords(), 0);
}

// Runs the object's finalizer (its destructor) now and rebuilds it empty, as a fresh instance,
// so that its real finalisation later releases nothing.
template <typename T>
void Finalize(T* object)
{
    // Saved because constructing a new T resets the header, which ties the object to its managed
    // class.
    const Managed::ObjectHeader header = *object;
    // Here the destructor posts the release for whatever m_Ptr still refers to.
    object->~T();
    new (object) T;
    // Copies the header part only; the members stay as the new, empty object has them.
    static_cast<Managed::ObjectHeader&>(*object) = header;
}

// The finalizers of both managed faces only post their release; the main thread's drain runs it.
TEST_F(CoroutineTest, ManagedFinalizersReleaseThroughTheMainThreadQueue)
{
    struct CountedOperation : AsyncOperation
    {
        explicit CountedOperation(int* deleted) : m_Deleted(deleted) {}
        // Counts through a pointer to the test's local variable, so the operation has to be
        // deleted before the test returns; the drain below does that.
        ~CountedOperation() override { ++*m_Deleted; }
        int* m_Deleted;
    };
    // The Coroutine's finalizer releases through its internal call.
    RegisterCoroutineInternalCalls();
    MonoBehaviour& behaviour = MakeBehaviour();
    // Clears releases queued by earlier tests, which would otherwise add to the two expected
    // below.
    ScriptingDrainMainThreadReleases();
    auto* coroutine = static_cast<OrvexEngine::Coroutine*>(
        behaviour.StartCoroutineManaged(YieldSteps("c", &YieldNull, 1).Object()));
    int deleted = 0;
    CountedOperation* operation = new CountedOperation(&deleted);
    auto* wrapper = OrvexEngine::AsyncOperation::Wrap(operation);
    // Gives up the test's own reference. The wrapper then holds the last one, so its finalizer's
    // release is what deletes the operation.
    operation->Release();
    Driver().RunFrames(2);
    ASSERT_EQ(LiveRecords(), 1); // finished, kept for its managed object

    // What the collector's thread runs.
    Finalize(coroutine);
    Finalize(wrapper);
    // Nothing may be freed yet, because finalizers can run on another thread while records and
    // operations belong to the main thread.
    EXPECT_EQ(LiveRecords(), 1);
    EXPECT_EQ(deleted, 0);
    // One release from the Coroutine and one from the AsyncOperation wrapper.
    EXPECT_EQ(ScriptingDrainMainThreadReleases(), 2);
    EXPECT_EQ(LiveRecords(), 0);
    EXPECT_EQ(deleted, 1);
}

// ---- Collection.

struct CollectProbe : Managed::ObjectHeader
{
    // Counts for the whole process, so the test compares it with an earlier value and not with
    // zero.
    static inline int s_Finalized = 0;
    int32_t m_Tag = 0;
    ~CollectProbe() { ++s_Finalized; }
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<CollectProbe>("Assembly-CSharp.dll", "", "CoroutineCollectProbe")
            .Field("m_Tag", &CollectProbe::m_Tag)
            .Done();
    }
};

Managed::Enumerator HoldsALocal()
{
    // While the body is suspended, this pointer lives only in the coroutine's frame. The probe
    // survives just if the collector can see into that frame.
    CollectProbe* local = static_cast<CollectProbe*>(Managed::ObjectNew(Managed::ClassOf<CollectProbe>()));
    local->m_Tag = 41;
    co_yield OrvexEngine::WaitForSeconds::New(0.03f);
    // Reads the object after the collection: 41 + 1 gives the "local=42" that the test looks for,
    // so the content survived as well.
    Mark("local=" + std::to_string(local->m_Tag + 1));
}

// Kept out of line so that pointers left by the start are less likely to remain in the test's own
// stack frame, where they could keep the probe alive and hide a failure.
[[gnu::noinline]] void StartHoldingALocal(MonoBehaviour& behaviour)
{
    behaviour.StartCoroutine(HoldsALocal().Object(), nullptr, false);
}

TEST_F(CoroutineTest, LocalOfASuspendedCoroutineSurvivesAFullCollection)
{
    MonoBehaviour& behaviour = MakeBehaviour();
    Managed::ClassOf<CollectProbe>();
    StartHoldingALocal(behaviour);
    const int finalizedBefore = CollectProbe::s_Finalized;
    // Each round waits for the finalizers, so the counter is up to date when compared. The second
    // round gives an object that outlasted the first another chance to be collected.
    for (int i = 0; i < 2; ++i)
    {
        Managed::GarbageCollect();
        Managed::WaitForPendingFinalizers();
    }
    EXPECT_EQ(CollectProbe::s_Finalized, finalizedBefore);
    Driver().RunFrames(3);
    EXPECT_TRUE(LogHas("local=42"));
}

// ---- Invoke and InvokeRepeating.

TEST_F(CoroutineTest, InvokeCallsOnlyParameterlessMethodsOfThatName)
{
    MonoBehaviour& behaviour = MakeBehaviour();
    behaviour.Invoke("Take", 0.0f);
    behaviour.Invoke("Missing", 0.0f);
    behaviour.Invoke("Ping", 0.0f);
    // With phase names off, the log holds script calls only and can be compared as a whole.
    Driver().SetPhaseLog(nullptr);
    Driver().RunFrames(2);
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"A.Ping"}));
    // Refused names must not leave a delayed call behind, and the accepted one must be gone after
    // its single run.
    EXPECT_EQ(Driver().GetDelayedCalls().GetPendingCallCount(), 0u);
}

TEST_F(CoroutineTest, InvokedExceptionIsLoggedAndTheRepeatGoesOn)
{
    MonoBehaviour& behaviour = MakeBehaviour();
    RecordingScripts::SetAction("A.Ping", [](RecordingScripts::RecordingCall&) -> Managed::ObjectHeader* {
        // Throws instead of returning, so the lambda needs no return value after it.
        RecordingScripts::ThrowFromScript("ping failed");
    });
    LogCapture capture;
    behaviour.InvokeRepeating("Ping", 0.0f, 0.02f);
    Driver().SetPhaseLog(nullptr);
    Driver().RunFrames(3);
    // A lower bound, because the number of repeats per frame depends on how the frame time
    // compares with the 0.02 rate.
    EXPECT_GE(std::count(CallLog().begin(), CallLog().end(), std::string("A.Ping")), 3);
    // One logged exception for each call, whatever the number of calls was.
    EXPECT_EQ(LogCapture::Messages(kLogTypeException).size(),
              size_t(std::count(CallLog().begin(), CallLog().end(), std::string("A.Ping"))));
}

TEST_F(CoroutineTest, CancelInvokeAllStopsTheRepeatsAndKeepsCoroutines)
{
    MonoBehaviour& behaviour = MakeBehaviour();
    behaviour.InvokeRepeating("Ping", 0.0f, 0.02f);
    Start(behaviour, YieldSteps("c", &YieldNull, 3));
    Driver().SetPhaseLog(nullptr);
    Driver().RunFrame();
    // The number of pings so far is recorded rather than assumed, then checked to be above zero so
    // that the comparison after the cancel means something.
    const auto pings = std::count(CallLog().begin(), CallLog().end(), std::string("A.Ping"));
    EXPECT_GT(pings, 0);
    behaviour.CancelInvokeAll();
    Driver().RunFrames(4);
    EXPECT_EQ(std::count(CallLog().begin(), CallLog().end(), std::string("A.Ping")), pings);
    // Coroutine continuations and invokes are both delayed calls of the same behaviour; the cancel
    // must pick out only the invokes.
    EXPECT_TRUE(LogHas("c.end"));
}
} // namespace
