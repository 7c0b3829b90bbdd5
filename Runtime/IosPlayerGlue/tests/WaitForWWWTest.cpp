// The once-a-frame wait for a web request: a coroutine waiting on a request goes on in the first
// frame in which the request is done, and the wait gives back everything it held.

#include "Runtime/Mono/tests/BridgeTestEnvironment.h"
#include "Runtime/Mono/tests/CoroutineTestSupport.h"
#include "Runtime/Mono/tests/FrameDriverTestSupport.h"
#include "Runtime/Mono/tests/RecordingScripts.h"
#include "Runtime/PlayerAndLoading/Player/WWW.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using namespace CoroutineTestSupport;
using RecordingScripts::RecordingWorld;

// A request whose end the test decides.
class FakeRequest final : public WWW
{
public:
    FakeRequest() : WWW(false, nullptr, 0) {}
    // Transfer, download and progress all follow this flag, so the request ends exactly when a
    // test sets it.
    bool done = false;
    const uint8_t* GetData() override { return nullptr; }
    const uint8_t* GetPartialData() override { return nullptr; }
    size_t GetSize() override { return 0; }
    size_t GetPartialSize() override { return 0; }
    double GetETA() override { return 0.0; }
    void LockPartialData() override {}
    void UnlockPartialData() override {}
    void Cancel() override {}
    float GetProgress() override { return done ? 1.0f : 0.0f; }
    float GetUploadProgress() override { return 1.0f; }
    const char* GetUrl() override { return "http://127.0.0.1/fake"; }
    bool IsTransferDone() override { return done; }
    int GetRequestKind() override { return 1; }
    bool IsDownloadFinished() override { return done; }
    uint32_t GetExpectedSize() override { return 0; }
};

Managed::ObjectHeader* YieldForever()
{
    // A wait of a million seconds does not run out in the few frames a test drives, so a coroutine
    // that goes on was continued by the request.
    return OrvexEngine::WaitForSeconds::New(1.0e6f);
}

// Handed over as the raw user pointer, so it has to outlive the wait. A callFrame of -1 means the
// callback has not run.
struct Recorded
{
    int calls = 0;
    int callFrame = -1;
    int cleanups = 0;
    FrameDriver* driver = nullptr;
};

class WaitForWWWTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_World = std::make_unique<RecordingWorld>();
        m_World->Driver().SetPhaseLog(&CallLog());
    }
    void TearDown() override { m_World.reset(); }
    std::unique_ptr<RecordingWorld> m_World;
};

TEST_F(WaitForWWWTest, CallbackRunsOnceInTheFirstFrameTheRequestIsDone)
{
    GameObject& target = m_World->MakeGameObject("Waiter");
    FakeRequest* request = new FakeRequest();
    Recorded recorded;
    recorded.driver = &m_World->Driver();
    WaitForWWW(
        request,
        [](Object*, void* user) {
            Recorded& r = *static_cast<Recorded*>(user);
            ++r.calls;
            r.callFrame = r.driver->GetFrameCount();
        },
        &target, &recorded, [](void* user) { ++static_cast<Recorded*>(user)->cleanups; });
    // One reference is the test's own from new, the other is held by the wait; the count falls
    // back to 1 when the wait ends.
    EXPECT_EQ(request->GetRefCount(), 2);

    m_World->Driver().RunFrames(3);
    EXPECT_EQ(recorded.calls, 0);
    request->done = true;
    // The flag is set between frames, so the next frame is the first to see it: with a count of 3
    // here, the callback must run in frame 4. The two frames after that would reveal a second
    // call.
    const int doneFrame = m_World->Driver().GetFrameCount() + 1;
    m_World->Driver().RunFrames(3);
    EXPECT_EQ(recorded.calls, 1);
    EXPECT_EQ(recorded.callFrame, doneFrame);
    EXPECT_EQ(recorded.cleanups, 1);
    EXPECT_EQ(request->GetRefCount(), 1);
    // Nothing may stay queued after the callback, or a request the wait has already given back
    // would be polled again.
    EXPECT_EQ(m_World->Driver().GetDelayedCalls().GetPendingCallCount(), 0u);
    request->Release();
}

TEST_F(WaitForWWWTest, WaitingCoroutineResumesInTheFrameTheRequestEnds)
{
    InstallWWWCoroutineWaits();
    MonoBehaviour& behaviour =
        m_World->AddBehaviour(m_World->MakeGameObject("A"), CoroutineScriptClass(), "A");
    Coroutine* record = behaviour.StartCoroutine(YieldOnce("c", &YieldForever).Object(), ScriptMethod("Run"), false);
    ASSERT_NE(record, nullptr);
    // What a yielded script request does: the coroutine's continuation is the request's wait.
    FakeRequest* request = new FakeRequest();
    // The wait gets a reference of its own to the record, taken before the handover;
    // CleanupCallback goes along as the matching cleanup.
    record->Retain();
    WaitForWWW(request, &Coroutine::ContinueCallback, &behaviour, record, &Coroutine::CleanupCallback);

    m_World->Driver().RunFrames(2);
    EXPECT_FALSE(LogHas("c.after"));
    request->done = true;
    const int doneFrame = m_World->Driver().GetFrameCount() + 1;
    m_World->Driver().RunFrames(2);
    EXPECT_TRUE(LogHas("c.after"));
    // The frame is compared too, because two frames were run and the entry's presence alone would
    // also allow a resume one frame late.
    EXPECT_EQ(FindInLog(CallLog(), "c.after").frame, doneFrame);
    EXPECT_EQ(request->GetRefCount(), 1);
    request->Release();
}

// A stopped coroutine cancels its download poll, which gives back the request it held.
TEST_F(WaitForWWWTest, StoppingTheCoroutineCancelsTheWait)
{
    InstallWWWCoroutineWaits();
    MonoBehaviour& behaviour =
        m_World->AddBehaviour(m_World->MakeGameObject("B"), CoroutineScriptClass(), "B");
    Coroutine* record = behaviour.StartCoroutine(YieldOnce("d", &YieldForever).Object(), ScriptMethod("Run"), false);
    ASSERT_NE(record, nullptr);
    FakeRequest* request = new FakeRequest();
    record->Retain();
    WaitForWWW(request, &Coroutine::ContinueCallback, &behaviour, record, &Coroutine::CleanupCallback);
    EXPECT_EQ(request->GetRefCount(), 2);
    behaviour.StopAllCoroutines();
    // Read before another frame runs: stopping has to give the request back itself and not leave
    // that to a later poll.
    EXPECT_EQ(request->GetRefCount(), 1);
    // Ending the request after the stop shows that no leftover poll continues the coroutine.
    request->done = true;
    m_World->Driver().RunFrames(2);
    EXPECT_FALSE(LogHas("d.after"));
    request->Release();
}

TEST(ReleaseHeldWWW, ReleasesAndClearsTheSlot)
{
    WWW* slot = new FakeRequest();
    // The second reference keeps the object alive through the release, so its count can still be
    // read through the other pointer. The first call takes it from 2 to 1 and nulls the slot,
    // which leaves the repeated call nothing to release.
    slot->Retain();
    WWW* other = slot;
    ReleaseHeldWWW(slot);
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(other->GetRefCount(), 1);
    ReleaseHeldWWW(slot); // an empty slot stays empty
    other->Release();
}
} // namespace
