// One Update over 10,000 pending calls that are all due and repeat every frame: the delayed-call
// manager (pooled records) against the same schedule kept in a default-allocated std::multimap,
// in the same run.

#include "Runtime/ObjectModel/DelayedCallManager.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/TimeSource.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>

namespace
{
// The calls' target; another bench file registers 290.
class DelayedCallBenchTarget : public Object
{
    ORVEX_OBJECT_CLASS(DelayedCallBenchTarget, Object, 291, false)
public:
    DelayedCallBenchTarget(MemLabelIdentifier label, ObjectCreationMode mode) : Object(label, mode) {}
};
} // namespace

ORVEX_IMPLEMENT_OBJECT_CLASS(DelayedCallBenchTarget)

namespace
{
constexpr int kCallCount = 10000;
constexpr float kRepeatRate = 0.01f;

class BenchClock final : public TimeSource
{
public:
    double GetFixedTime() const override { return time; }
    double GetFrameTime() const override { return time; }
    double GetCurrentTime() const override { return time; }
    int32_t GetFrameCount() const override { return frame; }

    void NextFrame()
    {
        ++frame;
        time += kRepeatRate;
    }

    double time = 1.0;
    int32_t frame = 1;
};

int64_t gCallsRun = 0;
void CountCall(Object*, void*)
{
    ++gCallsRun;
}

Object& Target()
{
    static Object* target = [] {
        InitializeMainThreadAllocators();
        ObjectRegistryStaticInitialize();
        DelayedCallBenchTarget::RegisterClass();
        return ProduceObject(DelayedCallBenchTarget::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    }();
    return *target;
}

void BM_DelayedCallManagerUpdate(benchmark::State& state)
{
    Object& target = Target();
    BenchClock clock;
    TimeSource* previous = SetTimeSource(&clock);
    {
        DelayedCallManager manager(kMemBaseObject, kCreateObjectDefault);
        for (int i = 0; i < kCallCount; ++i)
            manager.CallDelayed(&CountCall, &target, 0.0f, nullptr, kRepeatRate, nullptr, kRunDynamicFrameRate);
        gCallsRun = 0;
        for (auto _ : state)
        {
            clock.NextFrame();
            manager.Update(kRunDynamicFrameRate);
        }
        if (gCallsRun < int64_t(state.iterations()) * kCallCount)
            state.SkipWithError("not every call ran each frame");
        manager.ClearAll();
    }
    SetTimeSource(previous);
    state.SetItemsProcessed(int64_t(state.iterations()) * kCallCount);
}

// The same schedule as a multimap keyed by due time: run what is due, then re-insert each call at
// its next interval, as the manager does.
struct PlainCall
{
    int32_t target;
    float repeatRate;
    DelayedCallFunction call;
};

void BM_StdMultimapUpdate(benchmark::State& state)
{
    Object& target = Target();
    const int32_t targetID = target.GetInstanceID();
    std::multimap<double, PlainCall> calls;
    double time = 1.0;
    for (int i = 0; i < kCallCount; ++i)
        calls.emplace(time, PlainCall{targetID, kRepeatRate, &CountCall});
    gCallsRun = 0;
    for (auto _ : state)
    {
        time += kRepeatRate;
        // Re-inserted calls are due after `time`, so the walk stops before them.
        for (auto it = calls.begin(); it != calls.end() && it->first <= time;)
        {
            PlainCall call = it->second;
            const double next = it->first + call.repeatRate;
            it = calls.erase(it);
            if (Object* object = PPtrDereference(call.target))
                call.call(object, nullptr);
            calls.emplace(next > time ? next : time + call.repeatRate, call);
        }
    }
    if (gCallsRun < int64_t(state.iterations()) * kCallCount)
        state.SkipWithError("not every call ran each frame");
    state.SetItemsProcessed(int64_t(state.iterations()) * kCallCount);
}
} // namespace

BENCHMARK(BM_DelayedCallManagerUpdate);
BENCHMARK(BM_StdMultimapUpdate);
