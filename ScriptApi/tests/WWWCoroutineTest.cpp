// A script request yielded from a coroutine, with frames stepped by the bridge's frame driver and
// the main run loop pumped between them as the player does: the coroutine goes on in the first
// frame in which the request is done, a Dispose while it waits ends the wait cleanly, and the
// finalizer's release reaches the main thread.

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/URLConnection.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/ManagedThread.h"
#include "Runtime/IosPlayerGlue/iPhoneWWW.h"
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"
#include "Runtime/Mono/tests/CoroutineTestSupport.h"
#include "Runtime/Mono/tests/FrameDriverTestSupport.h"
#include "Runtime/Mono/tests/RecordingScripts.h"
#include "Runtime/PlatformServices/TestWebServer/LoopbackHttpServer.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/WWW.h"
#include "ScriptApi/WWWInternalCalls.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace WWWCoroutineTests
{
using namespace CoroutineTestSupport;
using OrvexEngine::WWW;
using RecordingScripts::RecordingWorld;

class WWWCoroutineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterWWWInternalCalls();
        InstallIPhoneWWW();
        m_World = std::make_unique<RecordingWorld>();
        m_World->Driver().SetPhaseLog(&CallLog());
        LoopbackHttpServer::Route held;
        held.body = std::vector<uint8_t>(64, 'w');
        held.holdAt = 8;
        m_Server.Serve("/held", held);
    }
    void TearDown() override
    {
        m_Server.ReleaseHold();
        m_World.reset();
        EXPECT_TRUE(RunLoopUntil([] { return Foundation::URLConnection::ActiveCount() == 0; }));
    }

    template <typename Predicate>
    static bool RunLoopUntil(Predicate done)
    {
        for (int i = 0; i < 4000 && !done(); ++i)
            Foundation::RunLoop::Main().RunOnce(0.005);
        return done();
    }

    // One player frame: the run loop's events first, then the frame.
    void Frame()
    {
        Foundation::RunLoop::Main().RunOnce(0.002);
        m_World->Driver().RunFrames(1);
    }

    // A behaviour whose coroutine yields the request held by `handle`.
    void StartWaiting(Managed::GCHandle handle)
    {
        MonoBehaviour& behaviour =
            m_World->AddBehaviour(m_World->MakeGameObject("Waiter"), CoroutineScriptClass(), "W");
        ASSERT_NE(behaviour.StartCoroutine(YieldHeld("c", handle).Object(), ScriptMethod("Run"), false), nullptr);
        EXPECT_TRUE(LogHas("c.before"));
    }

    LoopbackHttpServer m_Server;
    std::unique_ptr<RecordingWorld> m_World;
};

TEST_F(WWWCoroutineTest, AYieldedRequestResumesInTheFirstFrameItIsDone)
{
    WWW* request = WWW::New(Managed::StringNew(m_Server.Url("/held").c_str()));
    const Managed::GCHandle handle = Managed::GCHandleNew(request);
    StartWaiting(handle);
    ASSERT_TRUE(RunLoopUntil([&] { return !m_Server.Requests().empty(); }));
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_FALSE(request->get_isDone());
    EXPECT_FALSE(LogHas("c.after")) << "resumed before the server let the request end";

    m_Server.ReleaseHold();
    int doneFrame = -1;
    for (int i = 0; i < 4000 && !LogHas("c.after"); ++i)
    {
        Foundation::RunLoop::Main().RunOnce(0.002);
        if (doneFrame < 0 && request->get_isDone())
            doneFrame = m_World->Driver().GetFrameCount() + 1;
        m_World->Driver().RunFrames(1);
        if (doneFrame < 0)
        {
            ASSERT_FALSE(LogHas("c.after"));
        }
    }
    ASSERT_TRUE(LogHas("c.after"));
    EXPECT_EQ(FindInLog(CallLog(), "c.after").frame, doneFrame);
    EXPECT_EQ(request->get_error(), nullptr);
    EXPECT_EQ(request->get_bytes()->m_Length, 64);
    request->Dispose();
    Managed::GCHandleFree(handle);
}

TEST_F(WWWCoroutineTest, DisposeWhileTheCoroutineWaitsEndsTheWait)
{
    WWW* request = WWW::New(Managed::StringNew(m_Server.Url("/held").c_str()));
    const Managed::GCHandle handle = Managed::GCHandleNew(request);
    StartWaiting(handle);
    ASSERT_TRUE(RunLoopUntil([&] { return !m_Server.Requests().empty(); }));
    Frame();
    Frame();
    ASSERT_FALSE(LogHas("c.after"));

    // The wait holds its own reference: the request outlives the script's handle, cancelled.
    request->Dispose();
    EXPECT_EQ(request->m_Ptr, nullptr);
    for (int i = 0; i < 3 && !LogHas("c.after"); ++i)
        Frame();
    EXPECT_TRUE(LogHas("c.after"));
    EXPECT_EQ(m_World->Driver().GetDelayedCalls().GetPendingCallCount(), 0u) << "the wait is over";
    EXPECT_TRUE(RunLoopUntil([] { return Foundation::URLConnection::ActiveCount() == 0; }));
    Managed::GCHandleFree(handle);
}

TEST_F(WWWCoroutineTest, TheFinalizerPostsItsReleaseToTheMainThread)
{
    WWW* request = WWW::New(Managed::StringNew(m_Server.Url("/held").c_str()));
    ASSERT_TRUE(RunLoopUntil([&] { return !m_Server.Requests().empty(); }));
    ASSERT_EQ(Foundation::URLConnection::ActiveCount(), 1);
    // What the collector's thread runs for an unreachable request.
    request->~WWW();
    EXPECT_EQ(request->m_Ptr, nullptr);
    EXPECT_EQ(Foundation::URLConnection::ActiveCount(), 1) << "released off the main thread";
    EXPECT_GE(Managed::DrainMainThreadReleases(), 1);
    EXPECT_TRUE(RunLoopUntil([] { return Foundation::URLConnection::ActiveCount() == 0; }));
}
} // namespace WWWCoroutineTests
