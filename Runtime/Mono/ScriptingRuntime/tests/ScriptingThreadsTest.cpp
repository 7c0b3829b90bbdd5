/*
 * Checks that a thread which the runtime did not start can attach, create a string and pass it to
 * the main thread through a GC handle. This program has its own small environment, which only
 * creates the root domain before the tests and cleans up after them.
 */
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingDomain.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingRuntimeStart.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace
{
class ScriptingThreadsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { CreateScriptingRootDomain(); }
    void TearDown() override { CleanupScriptingRuntime(); }
};

[[maybe_unused]] ::testing::Environment* const g_Environment =
    ::testing::AddGlobalTestEnvironment(new ScriptingThreadsEnvironment);

TEST(ScriptingThreadsTest, AWorkerAttachesAndHandsAnObjectOverThroughAHandle)
{
    ScriptingGCHandle handle = 0;
    // Both flags start opposite to the expected result, so a worker that did nothing would fail
    // the test.
    bool attachedBefore = true;
    bool attachedDuring = false;
    std::string readOnWorker;
    std::thread worker([&] {
        attachedBefore = ScriptingThreadCurrent() != nullptr;
        ScriptingThreadPtr self = ScriptingThreadAttach();
        attachedDuring = self != nullptr && ScriptingThreadCurrent() == self;
        handle = ScriptingGCHandleNew(ScriptingStringNew("made on a worker"));
        // The conversion's scratch buffer comes from the worker's temporary allocation.
        ScriptingStringToCpp(readOnWorker, static_cast<ScriptingStringPtr>(ScriptingGCHandleGetTarget(handle)));
        // Detaching comes last, after all use of managed objects on this thread.
        ScriptingThreadDetach(self);
    });
    // The worker writes to this function's locals by reference, so they may be read only after the
    // join.
    worker.join();

    EXPECT_FALSE(attachedBefore);
    EXPECT_TRUE(attachedDuring);
    EXPECT_EQ("made on a worker", readOnWorker);
    // The worker is gone by now, so the handle is what must keep the string alive through the
    // collection.
    Managed::GarbageCollect();
    EXPECT_EQ("made on a worker",
              ScriptingStringToCpp(static_cast<ScriptingStringPtr>(ScriptingGCHandleGetTarget(handle))));
    ScriptingGCHandleFree(handle);
}
} // namespace
