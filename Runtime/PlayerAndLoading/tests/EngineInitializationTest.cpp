/*
 * Checks engine start-up without graphics and the collection of scene game objects. Start-up is
 * observed from inside its three hooks: each notes its name, and the first two also test which
 * services exist at that moment. Those checks run in a child process, so they report through a
 * flag that becomes the exit code.
 */
#include "Runtime/PlayerAndLoading/EngineInitialization.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/MessageHandler.h"
#include "Runtime/ObjectModel/ModuleCallbackTable.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/PlatformServices/Files/AsyncReadManager.h"
#include "Runtime/PlatformServices/Thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> s_Steps;
bool s_StateSeenInOrder = true;

// Prints the failed condition and carries on, so one run lists every broken expectation. The
// parent process sees only the exit code, which the flag decides.
void Expect(bool condition, const char* what)
{
    if (!condition)
    {
        std::fprintf(stderr, "not so: %s\n", what);
        s_StateSeenInOrder = false;
    }
}

void CreateTempBufferPool()
{
    s_Steps.push_back("temp buffers");
    Expect(ClassInfoById(1) != nullptr, "classes registered before the buffer pool");
    Expect(GetAsyncReadManager() != nullptr, "read manager before the buffer pool");
    Expect(GetMessageHandlerPtr() != nullptr, "message handlers before the buffer pool");
    // Still false here and true in the next hook, so the module callbacks must run between the
    // two.
    Expect(!GetGlobalCallbackTable().done, "module callbacks after the buffer pool");
}
void CreateScreenManager()
{
    s_Steps.push_back("screen manager");
    Expect(GetGlobalCallbackTable().done, "module callbacks before the screen manager");
}
void CreateGUIEventManager()
{
    s_Steps.push_back("gui events");
}

// Engine start changes process-wide state (threads, the class table, the module table), so it runs
// in a child process of its own.
void StartEngineAndCheck()
{
    // A local is enough for the hooks, because this function ends the process and never returns.
    const EngineInitializationHooks hooks = {&CreateTempBufferPool, &CreateScreenManager, &CreateGUIEventManager};
    SetEngineInitializationHooks(&hooks);
    Expect(!IsEngineInitialized(), "not started before");
    Expect(InitializeEngineNoGraphics() == 1, "returns 1");
    Expect(InitializeEngineNoGraphics() == 1, "a second call returns 1");
    Expect(IsEngineInitialized(), "started");
    // Three entries after two calls also prove that the second call ran no hook again.
    Expect(s_Steps == std::vector<std::string>{"temp buffers", "screen manager", "gui events"},
           "hooks once, in order");
    Expect(pthread_equal(GetMainThreadID(), CurrentThreadID()) != 0, "the caller is the main thread");
    Expect(IsBatchDeleteThreadRunning(), "the batch-delete thread runs");
    // The thread is stopped first so that it is not still running while exit tears down static
    // objects.
    StopBatchDeleteThread();
    std::exit(s_StateSeenInOrder ? 0 : 1);
}
} // namespace

TEST(EngineInitializationTest, StartsTheCoreServicesOnceInOrder)
{
    // The threadsafe style starts the test program afresh for the child, so state left by other
    // tests cannot make the engine look started.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(StartEngineAndCheck(), ::testing::ExitedWithCode(0), "");
}

TEST(EngineInitializationTest, SceneGameObjectsLeaveOutPersistentAndHiddenOnes)
{
    ObjectRegistryStaticInitialize();
    if (ClassInfoById(1) == nullptr)
    {
        RegisterBuildClasses();
        RegisterAllClasses();
    }
    Object* plain = ProduceObject(1, 0, kMemBaseObject, kCreateObjectDefault);
    Object* persistent = ProduceObject(1, 0, kMemBaseObject, kCreateObjectDefault);
    Object* hidden = ProduceObject(1, 0, kMemBaseObject, kCreateObjectDefault);
    Object* otherHide = ProduceObject(1, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(nullptr, plain);
    Object::SetPersistentFlag(persistent, true);
    // Hide flag 4 keeps an object out of the result, while flag 2 on the next object does not.
    hidden->SetHideFlags(4);
    otherHide->SetHideFlags(2);

    // The leading value must survive, which shows that results are appended to the caller's list.
    std::vector<int32_t> collected = {-77};
    CollectSceneGameObjects(collected);
    // Tests for membership and not for an exact list, as the process may hold other game objects.
    auto has = [&](Object* o)
    { return std::find(collected.begin(), collected.end(), o->GetInstanceID()) != collected.end(); };
    EXPECT_EQ(-77, collected[0]);
    EXPECT_TRUE(has(plain));
    EXPECT_TRUE(has(otherHide));
    EXPECT_FALSE(has(persistent));
    EXPECT_FALSE(has(hidden));

    // The flag is taken back before all four objects are destroyed in the same way.
    Object::SetPersistentFlag(persistent, false);
    for (Object* o : {plain, persistent, hidden, otherHide})
        DestroySingleObject(o);
}
