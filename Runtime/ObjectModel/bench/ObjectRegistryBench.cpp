// PPtr dereference of live instance IDs in a registry of 100,000 objects, against std::unordered_map
// lookups of the same IDs in the same order, in the same run.

#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Object.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

namespace
{
// A plain concrete class; no other class is registered in this program, so any free ID will do.
class RegistryBenchObject : public Object
{
    ORVEX_OBJECT_CLASS(RegistryBenchObject, Object, 290, false)
public:
    RegistryBenchObject(MemLabelIdentifier label, ObjectCreationMode mode) : Object(label, mode) {}
};
} // namespace

ORVEX_IMPLEMENT_OBJECT_CLASS(RegistryBenchObject)

namespace
{
constexpr int kObjectCount = 100000;

// Built once for every benchmark of the run, so both lookups see the same objects and IDs.
struct LiveObjects
{
    std::vector<Object*> objects;
    std::vector<int32_t> lookupOrder;  // every live ID once, shuffled
    std::unordered_map<int32_t, Object*> byID;

    LiveObjects()
    {
        InitializeMainThreadAllocators();
        ObjectRegistryStaticInitialize();
        RegistryBenchObject::RegisterClass();
        objects.reserve(kObjectCount);
        for (int i = 0; i < kObjectCount; ++i)
            objects.push_back(ProduceObject(RegistryBenchObject::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        byID.reserve(kObjectCount);
        for (Object* object : objects)
        {
            byID.emplace(object->GetInstanceID(), object);
            lookupOrder.push_back(object->GetInstanceID());
        }
        // Lookups in creation order would walk both tables almost sequentially; games do not.
        std::mt19937 random(12345);
        std::shuffle(lookupOrder.begin(), lookupOrder.end(), random);
    }
};

LiveObjects& GetLiveObjects()
{
    static LiveObjects live;
    return live;
}

void BM_PPtrDereference(benchmark::State& state)
{
    LiveObjects& live = GetLiveObjects();
    if (GetLiveObjectCount() < size_t(kObjectCount) || PPtrDereference(live.lookupOrder[0]) == nullptr)
    {
        state.SkipWithError("the registry does not hold the objects");
        return;
    }
    size_t i = 0;
    for (auto _ : state)
    {
        Object* object = PPtrDereference(live.lookupOrder[i]);
        benchmark::DoNotOptimize(object);
        if (++i == live.lookupOrder.size())
            i = 0;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void BM_UnorderedMapFind(benchmark::State& state)
{
    LiveObjects& live = GetLiveObjects();
    size_t i = 0;
    for (auto _ : state)
    {
        auto found = live.byID.find(live.lookupOrder[i]);
        Object* object = found == live.byID.end() ? nullptr : found->second;
        benchmark::DoNotOptimize(object);
        if (++i == live.lookupOrder.size())
            i = 0;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
} // namespace

BENCHMARK(BM_PPtrDereference);
BENCHMARK(BM_UnorderedMapFind);
