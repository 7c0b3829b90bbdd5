/*
 * Checks that the scope attaches a thread the script runtime does not know, detaches it again at
 * the end, and leaves alone a thread that was attached before. The tests compare the current
 * script thread around and inside the scope. Those that start threads store what they see in
 * locals or atomics and check them after join, which makes the values complete and free of races.
 */
#include "Runtime/IosPlayerGlue/EngineLayerHelpers.h"

#include "Runtime/Mono/ScriptingRuntime/ScriptingDomain.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

TEST(ScriptingThreadAttachScopeTest, DoesNothingOnTheMainThread)
{
    ScriptingThreadPtr before = ScriptingThreadCurrent();
    {
        ScriptingThreadAttachScope scope(ScriptingGetRootDomain());
        EXPECT_EQ(before, ScriptingThreadCurrent());
    }
    // A scope that detached here would leave the main thread without the runtime for the tests
    // that follow.
    EXPECT_EQ(before, ScriptingThreadCurrent());
}

TEST(ScriptingThreadAttachScopeTest, AttachesAPlatformThreadForTheScope)
{
    // The three flags start opposite to the expected values, so a step that never ran fails the
    // test.
    bool attachedBefore = true;
    bool attachedInside = false;
    bool attachedAfter = true;
    std::string madeInside;
    std::thread platform(
        [&]
        {
            attachedBefore = ScriptingThreadCurrent() != nullptr;
            {
                ScriptingThreadAttachScope scope(ScriptingGetRootDomain());
                attachedInside = ScriptingThreadCurrent() != nullptr;
                // Making and reading managed objects shows that the attachment is usable, not just
                // that a current thread is reported.
                ScriptingArrayPtr array = StringVectorToScriptingArray({"from", "a platform thread"});
                madeInside = ScriptingStringToCpp(static_cast<ScriptingStringPtr>(ScriptingArrayGetElement(array, 1)));
            }
            // Read after the inner block because the scope's destructor is what detaches.
            attachedAfter = ScriptingThreadCurrent() != nullptr;
        });
    platform.join();
    EXPECT_FALSE(attachedBefore);
    EXPECT_TRUE(attachedInside);
    EXPECT_EQ("a platform thread", madeInside);
    EXPECT_FALSE(attachedAfter);
}

TEST(ScriptingThreadAttachScopeTest, LeavesAThreadItsOwnerAttachedAttached)
{
    bool sameInside = false;
    bool stillAttached = false;
    std::thread worker(
        [&]
        {
            // The thread attaches itself first, so the scope finds it attached and has nothing of
            // its own to undo.
            ScriptingThreadPtr own = ScriptingThreadAttach();
            {
                ScriptingThreadAttachScope scope(ScriptingGetRootDomain());
                sameInside = ScriptingThreadCurrent() == own;
            }
            // Must come before the thread's own detach; a scope that detached regardless would
            // already have changed the current thread here.
            stillAttached = ScriptingThreadCurrent() == own;
            ScriptingThreadDetach(own);
        });
    worker.join();
    EXPECT_TRUE(sameInside);
    EXPECT_TRUE(stillAttached);
}

// Five platform threads (the kit's mixer, stream and loader threads, say) call scripts at once:
// each scope attaches its own thread, however many others hold one.
TEST(ScriptingThreadAttachScopeTest, FiveThreadsAtOnceAreEachAttached)
{
    constexpr int kThreads = 5;
    std::atomic<int> inside{0};
    std::atomic<int> attached{0};
    std::atomic<int> made{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&]
            {
                ScriptingThreadAttachScope scope(ScriptingGetRootDomain());
                // Every thread holds its scope while the others take theirs.
                inside.fetch_add(1);
                // The count never falls, so no thread can miss the moment it reaches 5. Without
                // this wait an early thread could finish before the next one starts, and the
                // scopes would never overlap.
                while (inside.load() < kThreads)
                    std::this_thread::yield();
                attached.fetch_add(ScriptingThreadCurrent() != nullptr ? 1 : 0);
                ScriptingArrayPtr array = StringVectorToScriptingArray({"kit", "thread"});
                if (ScriptingStringToCpp(static_cast<ScriptingStringPtr>(ScriptingArrayGetElement(array, 1))) ==
                    "thread")
                    made.fetch_add(1);
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(attached.load(), kThreads);
    EXPECT_EQ(made.load(), kThreads);
}
