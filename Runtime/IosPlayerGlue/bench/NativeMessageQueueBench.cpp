// 10,000 native script messages queued from 1 and from 4 threads and delivered to a script method
// that does nothing, against the same three strings pushed into a mutex-guarded vector and handed
// to a native function that does nothing. Queueing alone is measured apart from delivery, which
// pays for the object lookup, the managed string and the script call.

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Runtime/IosPlayerGlue/NativeMessageQueue.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingRuntimeStart.h"
#include "Runtime/Mono/tests/RecordingScripts.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr int kMessages = 10000;

struct BenchMessageReceiver : OrvexEngine::MonoBehaviour
{
    void OnMessage(Managed::StringObject*) {}
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<BenchMessageReceiver>(RecordingScripts::kRecordingImage, "", "BenchMessageReceiver",
                                                    Managed::ClassOf<OrvexEngine::MonoBehaviour>())
            .Method<&BenchMessageReceiver::OnMessage>("OnMessage")
            .Done();
    }
};

// One receiver game object for the whole program.
void EnsureReceiver()
{
    static std::optional<RecordingScripts::RecordingWorld> world;
    if (world)
        return;
    InitializeMainThreadAllocators();
    CreateScriptingRootDomain();
    world.emplace();
    world->AddBehaviour(world->MakeGameObject("BenchReceiver"), Managed::ClassOf<BenchMessageReceiver>());
}

// Runs `send(thread, first, count)` on `threads` threads, kMessages split between them.
template <class Send> void SendFromThreads(int threads, Send send)
{
    std::vector<std::thread> senders;
    const int each = kMessages / threads;
    for (int t = 0; t < threads; ++t)
        senders.emplace_back([t, each, &send] { send(t, t * each, each); });
    for (std::thread& sender : senders)
        sender.join();
}

void EnqueueRange(int, int first, int count)
{
    char text[16];
    for (int i = first; i < first + count; ++i)
    {
        std::snprintf(text, sizeof text, "%d", i);
        NativeMessageQueue::Enqueue("BenchReceiver", "OnMessage", text);
    }
}

void BM_QueueAndDeliverToAScript(benchmark::State& state)
{
    EnsureReceiver();
    const int threads = int(state.range(0));
    for (auto _ : state)
    {
        SendFromThreads(threads, &EnqueueRange);
        GetNativeMessageQueue().Deliver();
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_QueueAndDeliverToAScript)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_QueueOnly(benchmark::State& state)
{
    EnsureReceiver();
    const int threads = int(state.range(0));
    for (auto _ : state)
    {
        SendFromThreads(threads, &EnqueueRange);
        state.PauseTiming();
        GetNativeMessageQueue().Deliver();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_QueueOnly)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// The baseline: three strings under a mutex, drained to a function that does nothing.
struct Triple
{
    std::string objectName;
    std::string methodName;
    std::string text;
};
std::mutex g_BaselineLock;
std::vector<Triple> g_Baseline;

__attribute__((noinline)) void ReceiveNothing(const Triple& triple)
{
    benchmark::DoNotOptimize(triple.text.data());
}

void PushRange(int, int first, int count)
{
    char text[16];
    for (int i = first; i < first + count; ++i)
    {
        std::snprintf(text, sizeof text, "%d", i);
        Triple triple{"BenchReceiver", "OnMessage", text};
        std::lock_guard<std::mutex> lock(g_BaselineLock);
        g_Baseline.push_back(std::move(triple));
    }
}

void BM_MutexVectorBaseline(benchmark::State& state)
{
    const int threads = int(state.range(0));
    for (auto _ : state)
    {
        SendFromThreads(threads, &PushRange);
        std::lock_guard<std::mutex> lock(g_BaselineLock);
        for (const Triple& triple : g_Baseline)
            ReceiveNothing(triple);
        g_Baseline.clear();
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_MutexVectorBaseline)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
