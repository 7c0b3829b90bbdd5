// The managed Coroutine object is finalised on the collector's thread while its record belongs to
// the main thread: the finalizer only posts the release, and the frame start runs it.

#include "Runtime/Mono/tests/BridgeTestEnvironment.h"
#include "Runtime/Mono/tests/CoroutineTestSupport.h"

#include "Platform/ManagedRuntime/ManagedThread.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace CoroutineTestSupport;
using RecordingScripts::RecordingWorld;

constexpr int kCoroutines = 32;

Managed::ObjectHeader* YieldShortWait()
{
    return OrvexEngine::WaitForSeconds::New(0.03f);
}

// Starts the coroutines from a frame of its own so that no pointer to their managed objects stays
// on the test's stack.
[[gnu::noinline]] void StartAndDrop(MonoBehaviour& behaviour, int steps)
{
    for (int i = 0; i < kCoroutines; ++i)
        behaviour.StartCoroutineManaged(YieldSteps("c" + std::to_string(i), &YieldShortWait, steps).Object());
}

void CollectAndFinalize()
{
    for (int i = 0; i < 2; ++i)
    {
        Managed::GarbageCollect();
        Managed::WaitForPendingFinalizers();
    }
}

struct DropCase
{
    const char* name;
    int steps;            // waits before the coroutine ends
    int framesBeforeDrop; // frames run before the collection
};

class CoroutineThreadsTest : public ::testing::TestWithParam<DropCase>
{
};

// Waiting: the release only clears the ownership and the coroutine ends later. Finished: the
// release frees the kept record. Either way every record goes exactly once (ASan and TSan watch).
TEST_P(CoroutineThreadsTest, DroppedCoroutineHandleIsReleasedOnTheMainThread)
{
    const DropCase& drop = GetParam();
    // The Coroutine's finalizer releases through its internal call.
    RegisterCoroutineInternalCalls();
    const int baseline = Coroutine::GetLiveRecordCount();
    {
        RecordingWorld world;
        MonoBehaviour& behaviour =
            world.AddBehaviour(world.MakeGameObject("A"), CoroutineScriptClass(), "A");
        StartAndDrop(behaviour, drop.steps);
        world.Driver().RunFrames(drop.framesBeforeDrop);
        CollectAndFinalize();
        world.Driver().RunFrames(6);
        for (int i = 0; i < kCoroutines; ++i)
            EXPECT_TRUE(LogHas("c" + std::to_string(i) + ".end")) << i;
        EXPECT_TRUE(behaviour.GetActiveCoroutines().Empty());
        // Conservative scanning may keep a few objects; most must have gone with their records.
        EXPECT_LT(Coroutine::GetLiveRecordCount() - baseline, kCoroutines / 2);
    }
    // Whatever was kept goes with later collections, on the main thread's drain.
    CollectAndFinalize();
    ScriptingDrainMainThreadReleases();
}

const DropCase kDropCases[] = {
    {"WhileWaiting", 2, 0},
    {"AfterItEnded", 1, 4},
};
INSTANTIATE_TEST_SUITE_P(Drops, CoroutineThreadsTest, ::testing::ValuesIn(kDropCases),
                         [](const ::testing::TestParamInfo<DropCase>& info) { return info.param.name; });
} // namespace
