// Coroutines and delayed calls through the MonoBehaviour members, stepped by the frame driver.

#include "Runtime/Mono/tests/BridgeTestEnvironment.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/Mono/tests/RecordingScripts.h"
#include "Runtime/Mono/tests/ScriptComponentTestSupport.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/TimeSource.h"
#include "ScriptApi/CoreObjectInternalCalls.h"
#include "ScriptApi/CoroutineClasses.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/tests/InternalCallTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Checks in which frame coroutines and delayed calls of a script run. The probe's enumerators and
// its Ping method write through Step into one static log, and the tests compare that log with the
// exact entries and order they expect. The fixture builds a new recording world for each test and
// clears the log before and after, because the list outlives the test. Frames advance when a test
// runs the driver, so "@0" marks work done before the first frame.
std::vector<std::string>& StepLog()
{
    static std::vector<std::string> log;
    return log;
}

// What happened, with the frame it happened in.
void Step(const std::string& what)
{
    StepLog().push_back(what + "@" + std::to_string(GetTimeSource().GetFrameCount()));
}

struct CoroutineProbe : OrvexEngine::MonoBehaviour
{
    // Tells the calls of two probes apart: label 2 in frame 1 logs "Ping 2@1".
    int32_t m_Label = 0;

    Managed::Enumerator EndsAtOnce()
    {
        Step("ended");
        // With no co_yield in the body, this statement is what makes the function a coroutine.
        co_return;
    }
    Managed::Enumerator WaitsFor(OrvexEngine::Coroutine* other)
    {
        co_yield other;
        Step("after other");
    }
    Managed::Enumerator YieldsNull()
    {
        co_yield nullptr;
        Step("after null");
    }
    Managed::Enumerator WaitsNoSeconds()
    {
        co_yield OrvexEngine::WaitForSeconds::New(0.0f);
        Step("after 0 s");
    }
    void Ping() { Step("Ping " + std::to_string(m_Label)); }

    static void RegisterManagedClass()
    {
        // The tests schedule Ping by its text, so the name registered here has to match the string
        // they pass.
        Managed::ClassBuilder<CoroutineProbe>(RecordingScripts::kRecordingImage, "", "CoroutineProbe",
                                              Managed::ClassOf<OrvexEngine::MonoBehaviour>())
            .Field("m_Label", &CoroutineProbe::m_Label)
            .Method<&CoroutineProbe::Ping>("Ping", Managed::kMethodPrivate)
            .Done();
    }
};

class BehaviourApiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Managed::ClassOf<CoroutineProbe>();
        ScriptComponentTest::EnsureLoadedManager();
        RegisterObjectInternalCalls();
        RegisterBehaviourInternalCalls();
        RegisterCoroutineInternalCalls();
        m_World = std::make_unique<RecordingScripts::RecordingWorld>();
        StepLog().clear();
    }
    void TearDown() override
    {
        // The world goes first, so anything logged while it is torn down is cleared as well.
        m_World.reset();
        StepLog().clear();
    }

    CoroutineProbe* MakeProbe(int32_t label)
    {
        GameObject& gameObject = m_World->MakeGameObject("Probe");
        ::MonoBehaviour& behaviour = m_World->AddBehaviour(gameObject, Managed::ClassOf<CoroutineProbe>());
        auto* probe = static_cast<CoroutineProbe*>(ScriptingWrapperFor(&behaviour));
        probe->m_Label = label;
        return probe;
    }
    FrameDriver& Driver() { return m_World->Driver(); }

    std::unique_ptr<RecordingScripts::RecordingWorld> m_World;
};

TEST_F(BehaviourApiTest, AFinishedCoroutineResumesItsWaiterAtOnce)
{
    CoroutineProbe* probe = MakeProbe(1);
    // The body runs inside StartCoroutine up to its first yield; this one has none, so it is
    // finished when the call returns.
    OrvexEngine::Coroutine* ended = probe->StartCoroutine(probe->EndsAtOnce());
    ASSERT_NE(nullptr, ended);
    EXPECT_EQ(std::vector<std::string>{"ended@0"}, StepLog());
    probe->StartCoroutine(probe->WaitsFor(ended));
    EXPECT_EQ((std::vector<std::string>{"ended@0", "after other@0"}), StepLog());
}

TEST_F(BehaviourApiTest, NullAndNoSecondsResumeInTheNextFrame)
{
    CoroutineProbe* probe = MakeProbe(1);
    // Moves the count to 1 before the start, so a resume in the next frame reads 2.
    Driver().RunFrame();
    probe->StartCoroutine(probe->YieldsNull());
    probe->StartCoroutine(probe->WaitsNoSeconds());
    EXPECT_TRUE(StepLog().empty());
    // One frame more than needed: a late or repeated resume would show up as an entry for frame 3.
    Driver().RunFrames(2);
    EXPECT_EQ((std::vector<std::string>{"after null@2", "after 0 s@2"}), StepLog());
}

TEST_F(BehaviourApiTest, RepeatRateZeroRunsOnceAndATinyRateRaises)
{
    CoroutineProbe* probe = MakeProbe(7);
    probe->InvokeRepeating(Managed::StringNew("Ping"), 0.0f, 0.0f);
    // Four frames but one entry: a rate of 0 means a single call, and a delay of 0 still waits for
    // the next frame.
    Driver().RunFrames(4);
    EXPECT_EQ(std::vector<std::string>{"Ping 7@1"}, StepLog());

    // 1e-6 is above 0, so it is not the run-once case, yet below the limit of 0.00001.
    const Raised raised = CatchRaise([probe] { probe->InvokeRepeating(Managed::StringNew("Ping"), 0.0f, 1e-6f); });
    EXPECT_TRUE(raised.raised);
    EXPECT_EQ("OrvexException", raised.className);
    EXPECT_EQ("Invoke repeat rate has to be larger than 0.00001F)", raised.message);
    StepLog().clear();
    Driver().RunFrames(2);
    EXPECT_TRUE(StepLog().empty()) << "nothing was scheduled";
}

TEST_F(BehaviourApiTest, CancelInvokeLeavesAnotherBehavioursCalls)
{
    CoroutineProbe* first = MakeProbe(1);
    CoroutineProbe* second = MakeProbe(2);
    first->Invoke(Managed::StringNew("Ping"), 0.0f);
    second->Invoke(Managed::StringNew("Ping"), 0.0f);
    // Both pending calls have the same method name, so only the owner can tell them apart.
    first->CancelInvoke();
    Driver().RunFrames(2);
    EXPECT_EQ(std::vector<std::string>{"Ping 2@1"}, StepLog());
}

TEST_F(BehaviourApiTest, ACoroutineWithoutRecordIsFinalizedWithoutHarm)
{
    auto* made = static_cast<OrvexEngine::Coroutine*>(
        Managed::ObjectNewConstructed(Managed::ClassOf<OrvexEngine::Coroutine>()));
    ASSERT_NE(nullptr, made);
    // The precondition of the test: an object made directly, not by StartCoroutine, has no native
    // record.
    ASSERT_EQ(nullptr, made->m_Ptr);
    // What the collector's finalizer runs; then the main thread drains what it posted.
    made->~Coroutine();
    Driver().RunFrame();
    // Getting this far is the check; there is no state to compare.
    SUCCEED();
}
} // namespace
