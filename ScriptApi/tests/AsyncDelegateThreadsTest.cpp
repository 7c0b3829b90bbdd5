// Delegates called asynchronously: BeginInvoke runs the subscriber on a worker, EndInvoke waits
// for it and rethrows on the caller's thread what the subscriber threw.
#include "Platform/ManagedRuntime/AsyncDelegate.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "ScriptApi/AudioClasses.h"
#include "ScriptApi/Display.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace
{
// The worker writes these and the test's thread reads them, hence the atomics. g_OnMainThread
// starts as true, so a delegate that never ran fails the check for a worker instead of passing it
// by accident.
std::atomic<int> g_Calls{0};
std::atomic<int> g_LastValue{0};
std::atomic<bool> g_OnMainThread{true};
// A plain variable is enough: SetUp writes it before the test starts a worker, and workers only
// read it.
std::thread::id g_MainThread;

// The count is raised last, so a thread that sees the new count also sees the value and the thread
// flag stored before it.
void Record(int32_t value)
{
    g_OnMainThread = std::this_thread::get_id() == g_MainThread;
    g_LastValue = value;
    ++g_Calls;
}

// Has no argument to report, so it records -1, which differs from the 0 that SetUp stores.
void CountCall()
{
    Record(-1);
}
void TakePosition(int32_t position)
{
    Record(position);
}
void TakeDeviceChange(bool changed)
{
    Record(changed ? 1 : 0);
}
// Element i becomes i * 0.5, so the last of 8 elements, index 7, holds 3.5. The length is recorded
// only after the whole buffer is filled.
void FillBuffer(Managed::Array<float>* data)
{
    for (int i = 0; i < data->m_Length; ++i)
        (*data)[i] = float(i) * 0.5f;
    Record(data->m_Length);
}
// Raises without calling Record, so g_Calls stays unchanged.
void ThrowFromWorker(int32_t)
{
    Managed::RaiseFromName("System", "InvalidOperationException", "thrown by the worker");
}

std::atomic<int> g_CallbackCalls{0};
// Not atomic: it is written before g_CallbackCalls is raised, and the test reads it only after no
// call is in flight any more.
Managed::ObjectHeader* g_CallbackState = nullptr;
std::atomic<bool> g_CallbackSawCompleted{false};
// Runs as the completion callback. It notes whether the result already counts as completed at that
// moment, which cannot be found out afterwards.
void OnCompleted(Managed::AsyncResultObject* result)
{
    g_CallbackSawCompleted = result->get_IsCompleted();
    g_CallbackState = result->get_AsyncState();
    ++g_CallbackCalls;
}

// A managed class without data of its own. It gives the free functions above method records, which
// the delegates need as their targets.
struct AsyncProbe : Managed::ObjectHeader
{
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<AsyncProbe>("AsyncProbe.dll", "", "AsyncProbe")
            .Method<&CountCall>("CountCall")
            .Method<&TakePosition>("TakePosition")
            .Method<&TakeDeviceChange>("TakeDeviceChange")
            .Method<&FillBuffer>("FillBuffer")
            .Method<&ThrowFromWorker>("ThrowFromWorker")
            .Method<&OnCompleted>("OnCompleted")
            .Done();
    }
};

// Finds a probe method by name and parameter count; the count must match the function registered
// under that name.
const Managed::MethodRecord* Probe(const char* name, int params)
{
    return ScriptingClassFindMethod(Managed::ClassOf<AsyncProbe>(), name, params);
}

// Gives the class name of the managed exception that the call raises, or an empty string if it
// raises none, so a missing refusal shows up as a failed comparison. It takes a plain function
// pointer, which a lambda with captures cannot become; the tests therefore keep their delegates
// and results in static variables.
std::string ClassNameOfRaise(void (*call)())
{
    try
    {
        call();
    }
    catch (const Managed::ManagedException& e)
    {
        return Managed::ObjectGetClass(e.Get())->m_Name;
    }
    return "";
}

class AsyncDelegateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Managed::RuntimeEnsureReady();
        g_MainThread = std::this_thread::get_id();
        g_Calls = 0;
        g_LastValue = 0;
        g_OnMainThread = true;
        g_CallbackCalls = 0;
        g_CallbackState = nullptr;
    }
    // No worker outlives its test (a callback or the worker's own end may still be running).
    void TearDown() override
    {
        // The counters are global, so a worker still running here could change them after the next
        // SetUp has reset them.
        while (Managed::AsyncCallsInFlight() != 0)
            std::this_thread::yield();
    }
};

TEST_F(AsyncDelegateTest, DisplaysUpdatedRunsOnAWorkerAndEndInvokeWaits)
{
    using OrvexEngine::DisplaysUpdatedDelegate;
    // The null target fits a method that takes no instance, as with the other delegates in these
    // tests.
    DisplaysUpdatedDelegate* d = DisplaysUpdatedDelegate::New(nullptr, Probe("CountCall", 0));
    Managed::AsyncResultObject* result = d->BeginInvoke(nullptr, nullptr);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->get_AsyncDelegate(), d);
    // The counters may be read only after this call, because until it returns the worker may not
    // have run yet.
    d->EndInvoke(result);
    EXPECT_TRUE(result->get_IsCompleted());
    EXPECT_EQ(g_Calls, 1);
    EXPECT_FALSE(g_OnMainThread) << "the call runs on a worker";

    // Registered for scripts, as the delegate's usual members.
    Managed::ClassRecord* c = Managed::ClassOf<DisplaysUpdatedDelegate>();
    // BeginInvoke takes the delegate's own parameters plus the callback and the state: 0 + 2 = 2
    // here, and 1 + 2 = 3 for the audio delegates below. EndInvoke takes just the result.
    EXPECT_NE(ScriptingClassFindMethod(c, "BeginInvoke", 2), nullptr);
    EXPECT_NE(ScriptingClassFindMethod(c, "EndInvoke", 1), nullptr);
}

TEST_F(AsyncDelegateTest, AudioDelegatesPassTheirArgumentToTheWorker)
{
    using namespace OrvexEngine;
    PCMSetPositionCallback* position = PCMSetPositionCallback::New(nullptr, Probe("TakePosition", 1));
    Managed::AsyncResultObject* r1 = position->BeginInvoke(4410, nullptr, nullptr);
    position->EndInvoke(r1);
    EXPECT_EQ(g_LastValue, 4410);

    AudioConfigurationChangeHandler* change =
        AudioConfigurationChangeHandler::New(nullptr, Probe("TakeDeviceChange", 1));
    Managed::AsyncResultObject* r2 = change->BeginInvoke(true, nullptr, nullptr);
    change->EndInvoke(r2);
    // TakeDeviceChange records true as 1.
    EXPECT_EQ(g_LastValue, 1);

    // The worker gets the array itself and not a copy, so its writes must be visible in this
    // object after EndInvoke.
    auto* buffer = static_cast<Managed::Array<float>*>(Managed::ArrayNew(Managed::Corlib().m_Single, 8));
    PCMReaderCallback* reader = PCMReaderCallback::New(nullptr, Probe("FillBuffer", 1));
    Managed::AsyncResultObject* r3 = reader->BeginInvoke(buffer, nullptr, nullptr);
    reader->EndInvoke(r3);
    EXPECT_EQ(g_LastValue, 8);
    EXPECT_EQ((*buffer)[7], 3.5f) << "the worker filled the caller's buffer";
    // Each call was ended before the next one began, so the three calls give exactly 3.
    EXPECT_EQ(g_Calls, 3);
    EXPECT_FALSE(g_OnMainThread);

    for (Managed::ClassRecord* c :
         {Managed::ClassOf<PCMReaderCallback>(), Managed::ClassOf<PCMSetPositionCallback>(),
          Managed::ClassOf<AudioConfigurationChangeHandler>()})
    {
        EXPECT_NE(ScriptingClassFindMethod(c, "BeginInvoke", 3), nullptr) << c->m_Name;
        EXPECT_NE(ScriptingClassFindMethod(c, "EndInvoke", 1), nullptr) << c->m_Name;
    }
}

TEST_F(AsyncDelegateTest, EndInvokeRethrowsTheWorkersException)
{
    static Managed::AsyncResultObject* s_Result;
    static OrvexEngine::PCMSetPositionCallback* s_Delegate;
    s_Delegate = OrvexEngine::PCMSetPositionCallback::New(nullptr, Probe("ThrowFromWorker", 1));
    s_Result = s_Delegate->BeginInvoke(1, nullptr, nullptr);
    EXPECT_EQ(ClassNameOfRaise([] { s_Delegate->EndInvoke(s_Result); }), "InvalidOperationException");
    // A call that ended with an exception still counts as completed.
    EXPECT_TRUE(s_Result->get_IsCompleted());
    // A second EndInvoke is refused rather than waiting again.
    EXPECT_EQ(ClassNameOfRaise([] { s_Delegate->EndInvoke(s_Result); }), "InvalidOperationException");
}

TEST_F(AsyncDelegateTest, CallbackGetsTheFinishedResultAndTheState)
{
    using OrvexEngine::DisplaysUpdatedDelegate;
    DisplaysUpdatedDelegate* d = DisplaysUpdatedDelegate::New(nullptr, Probe("CountCall", 0));
    auto* callback = static_cast<Managed::AsyncCallbackObject*>(Managed::DelegateNew(
        Managed::ClassOf<Managed::AsyncCallbackObject>(), nullptr, Probe("OnCompleted", 1)));
    // The state may be any managed object. Only its identity matters: the result and the callback
    // must both give back this same pointer.
    Managed::ObjectHeader* state = Managed::ObjectNew(Managed::ClassOf<AsyncProbe>());
    Managed::AsyncResultObject* result = d->BeginInvoke(callback, state);
    EXPECT_EQ(result->get_AsyncState(), state);
    // EndInvoke waits for the delegate and not for its callback, so the callback's globals cannot
    // be checked right after it.
    d->EndInvoke(result);
    // The callback runs after completion; the worker's end is what this waits for.
    while (Managed::AsyncCallsInFlight() != 0)
        std::this_thread::yield();
    EXPECT_EQ(g_CallbackCalls, 1);
    EXPECT_TRUE(g_CallbackSawCompleted);
    EXPECT_EQ(g_CallbackState, state);
}

TEST_F(AsyncDelegateTest, MismatchedNullAndMulticastAreRefused)
{
    using OrvexEngine::DisplaysUpdatedDelegate;
    static DisplaysUpdatedDelegate* s_A;
    static DisplaysUpdatedDelegate* s_B;
    static Managed::AsyncResultObject* s_Result;
    // Both delegates call the same method, so only their identity as objects tells them apart.
    s_A = DisplaysUpdatedDelegate::New(nullptr, Probe("CountCall", 0));
    s_B = DisplaysUpdatedDelegate::New(nullptr, Probe("CountCall", 0));
    s_Result = s_A->BeginInvoke(nullptr, nullptr);
    // A result belongs to the delegate that began it. The refused attempt does not use the result
    // up: ending it on s_A further down still works.
    EXPECT_EQ(ClassNameOfRaise([] { s_B->EndInvoke(s_Result); }), "InvalidOperationException");
    EXPECT_EQ(ClassNameOfRaise([] { s_A->EndInvoke(nullptr); }), "ArgumentNullException");
    s_A->EndInvoke(s_Result);

    static DisplaysUpdatedDelegate* s_Both;
    // The combined delegate has two subscribers, and BeginInvoke can start only one.
    s_Both = static_cast<DisplaysUpdatedDelegate*>(Managed::DelegateCombine(s_A, s_B));
    EXPECT_EQ(ClassNameOfRaise([] { s_Both->BeginInvoke(nullptr, nullptr); }), "ArgumentException");
    // The single call is the one s_A began on its own; the refused multicast call ran neither
    // subscriber.
    EXPECT_EQ(g_Calls, 1);
}
} // namespace
