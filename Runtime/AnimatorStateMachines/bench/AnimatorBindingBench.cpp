// A trigger set through the script's resolved slot against Animator::SetBool directly, and the
// controller binding set over 40 clips of 100 bindings against an ordered map of the same bindings.

#include "Runtime/AnimatorStateMachines/AnimatorScriptCalls.h"
#include "Runtime/AnimatorStateMachines/tests/BindingTestSupport.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingManagerHooks.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingRuntimeStart.h"
#include "Runtime/Mono/tests/BridgeTestClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

using namespace BindingTest;

namespace
{
using SetTriggerIDCall = void(ScriptingObjectPtr, int32_t);

// The engine-object wrapper layout under a class of the benchmark's own image.
struct BenchAnimatorWrapper : Managed::WrapperObject
{
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<BenchAnimatorWrapper>("AnimatorBench.dll", "AnimatorBench", "Animator").Done();
    }
};

// Only Animator has a managed class here; any other class ID gets null.
ScriptingClassPtr BenchClassForClassID(int classID)
{
    return classID == Animator::kClassID ? Managed::ClassOf<BenchAnimatorWrapper>() : nullptr;
}

// One bound animator with a trigger, made once for the process.
struct TriggerWorld
{
    // The order matters: allocators, scripting domain and classes come first, then the hooks, then
    // the controller, and last the player and wrapper that depend on them.
    TriggerWorld()
    {
        InitializeMainThreadAllocators();
        CreateScriptingRootDomain();
        EnsureBridgeEngineClasses();
        AnimatorTest::EnsureClassesRegistered();
        RegisterAnimatorInternalCalls();
        // Resolved once, as a script member's slot keeps it.
        m_SetTriggerID = ResolveInternalCall<SetTriggerIDCall>("OrvexEngine.Animator::SetTriggerID(System.Int32)");
        ScriptingManagerHooks hooks{};
        hooks.classForClassID = &BenchClassForClassID;
        hooks.parentClassID = &SuperClassIDOf;
        SetScriptingManagerHooks(&hooks);
        ControllerMaker maker(*m_Controller);
        // Both trigger benchmarks address "TriggerGameStarted" by its CRCKey, so renaming it here
        // means renaming it there too.
        maker.Parameters({{"Speed", kFloatType}, {"Jump", kBoolType}, {"TriggerGameStarted", kTriggerType}})
            .Machines({{{"_idle", {}}}})
            .Layers({{0}})
            .Finish({});
        m_Player = std::make_unique<Player>(*m_Controller);
        m_Wrapper = ScriptingWrapperFor(&**m_Player);
        // The handle keeps the managed wrapper alive, since m_Wrapper is a plain native pointer.
        m_Handle = ScriptingGCHandleNew(m_Wrapper);
    }
    ControllerTest::ControllerHolder m_Controller;
    std::unique_ptr<Player> m_Player;
    ScriptingObjectPtr m_Wrapper = nullptr;
    ScriptingGCHandle m_Handle{};
    SetTriggerIDCall* m_SetTriggerID = nullptr;
};

TriggerWorld& World()
{
    // Never deleted, so no teardown of the scripting runtime or the player happens at exit.
    static TriggerWorld* world = new TriggerWorld();
    return *world;
}

void BM_SetTriggerIDThroughSlot(benchmark::State& state)
{
    TriggerWorld& world = World();
    const int32_t id = int32_t(CRCKey("TriggerGameStarted"));
    for (auto _ : state)
    {
        // The loop runs no animator frame, so nothing in it consumes the trigger between calls.
        // ClobberMemory makes the compiler treat the write as observed.
        world.m_SetTriggerID(world.m_Wrapper, id);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SetTriggerIDThroughSlot);

// Sets the same parameter on the same animator as the slot benchmark, so the difference between
// them is the cost of the script call path.
void BM_SetBoolDirect(benchmark::State& state)
{
    Animator& animator = **World().m_Player;
    const uint32_t id = CRCKey("TriggerGameStarted");
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(animator.SetBool(id, true));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SetBoolDirect);

// 40 clips of 100 bindings: 10 shared transforms (30 curves) and 70 floats of their own each.
struct BindingWorld
{
    BindingWorld()
    {
        // Called for its side effects: the allocators and class registration must be in place
        // before clips are made.
        World();
        for (int c = 0; c < 40; ++c)
        {
            ClipSpec desc;
            desc.name = "Clip" + std::to_string(c);
            for (int t = 0; t < 10; ++t)
                desc.bindings.push_back(Bind(("Hips/Bone" + std::to_string(t)).c_str(), 1));
            // The attribute is unique across clips because f stays below 1000: clip 2 with f 5
            // gives 2005. The transform bindings above are the same in every clip.
            for (int f = 0; f < 90; ++f)
                desc.bindings.push_back(Bind(nullptr, uint32_t(c * 1000 + f), 114));
            // Ten transforms of three curves plus 90 floats make 120 curves from 100 bindings.
            desc.animatedCurves = 120;
            m_Clips.push_back(&m_Store.Make(desc));
        }
        ControllerMaker maker(*m_Controller);
        maker.Parameters({{"Speed", kFloatType}}).Machines({{{"_idle", {}}}}).Layers({{0}});
        // The controller refers to clips by instance ID, while m_Store owns them and must stay
        // alive with it.
        for (AnimationClip* clip : m_Clips)
            m_Controller->m_AnimationClips.push_back(PPtr<AnimationClip>(clip->GetInstanceID()));
    }
    Clips m_Store;
    std::vector<AnimationClip*> m_Clips;
    ControllerTest::ControllerHolder m_Controller;
};

BindingWorld& Bindings()
{
    static BindingWorld* world = new BindingWorld();
    return *world;
}

// Times creating and destroying the set together, since every iteration must free what it built.
// Both calls need the same allocator.
void BM_CreateControllerBindingSet(benchmark::State& state)
{
    BindingWorld& world = Bindings();
    memory::MecanimAllocator allocator(kMemAnimation);
    for (auto _ : state)
    {
        ControllerBindingSet* set = CreateControllerBindingSet(world.m_Controller->GetControllerConstant(),
                                                               world.m_Controller->m_AnimationClips, allocator);
        benchmark::DoNotOptimize(set);
        DestroyControllerBindingSet(set, allocator);
    }
}
BENCHMARK(BM_CreateControllerBindingSet);

// A strict weak ordering, as std::map requires. Two bindings count as the same key when no field
// compared here differs.
struct BenchBindingOrder
{
    bool operator()(const GenericBinding& a, const GenericBinding& b) const
    {
        // Class 4 bindings compare by attribute and then path, leaving out the remaining fields.
        if (a.classID == 4 && b.classID == 4)
            return a.attribute != b.attribute ? a.attribute < b.attribute : a.path < b.path;
        // Mapping class 4 to -1 puts it ahead of every non-negative class ID; without this, class
        // 1 would sort before it.
        const int32_t ca = a.classID == 4 ? -1 : int32_t(a.classID);
        const int32_t cb = b.classID == 4 ? -1 : int32_t(b.classID);
        if (ca != cb)
            return ca < cb;
        if (a.isPPtrCurve != b.isPPtrCurve)
            return a.isPPtrCurve < b.isPPtrCurve;
        if (a.customType != b.customType)
            return a.customType < b.customType;
        if (a.path != b.path)
            return a.path < b.path;
        if (a.script.GetInstanceID() != b.script.GetInstanceID())
            return a.script.GetInstanceID() < b.script.GetInstanceID();
        return a.attribute < b.attribute;
    }
};

void BM_MapOfTheSameBindings(benchmark::State& state)
{
    BindingWorld& world = Bindings();
    for (auto _ : state)
    {
        // Made and destroyed inside the loop, so freeing its nodes is timed, as destroying the set
        // is in the other benchmark.
        std::map<GenericBinding, int, BenchBindingOrder> map;
        // Tries 4000 insertions, and emplace ignores keys already present. The 10 shared
        // transforms and 40 times 90 floats leave 3610 entries.
        for (AnimationClip* clip : world.m_Clips)
            for (const GenericBinding& binding : clip->m_ClipBindingConstant.genericBindings)
                map.emplace(binding, 0);
        benchmark::DoNotOptimize(map.size());
    }
}
BENCHMARK(BM_MapOfTheSameBindings);
} // namespace
