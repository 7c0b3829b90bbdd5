// Animator.SetFloat(id, value) through the wrapper's slot against Animator::SetFloat called
// directly, on one bound animator with a float parameter.

#include "ScriptApi/bench/CoreCallsBenchSupport.h"

#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/AnimatorStateMachines/AnimatorScriptCalls.h"
#include "Runtime/AnimatorStateMachines/tests/AnimatorTestSupport.h"
#include "Runtime/AnimatorStateMachines/tests/BindingTestSupport.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingManagerHooks.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "ScriptApi/AnimationClasses.h"

#include <benchmark/benchmark.h>

#include <memory>

// Named: the using-directive of an unnamed one would reach every batched benchmark after it.
namespace AnimatorWrapperBenchSupport
{
using namespace BindingTest;

// The wrapper layer asks this hook which managed class stands for an engine class ID. Only the
// Animator's ID has an answer here; every other ID gives null.
ScriptingClassPtr AnimatorBenchClassForClassID(int classID)
{
    return classID == Animator::kClassID ? Managed::ClassOf<OrvexEngine::Animator>() : nullptr;
}

struct AnimatorWrapperWorld
{
    // The order matters: the runtime and the engine classes come first, and the hooks must be set
    // before ScriptingWrapperFor has to find a managed class for the player's animator.
    AnimatorWrapperWorld()
    {
        EnsureCoreCallsBenchStarted();
        AnimatorTest::EnsureClassesRegistered();
        RegisterAnimatorInternalCalls();
        ScriptingManagerHooks hooks{};
        hooks.classForClassID = &AnimatorBenchClassForClassID;
        hooks.parentClassID = &SuperClassIDOf;
        SetScriptingManagerHooks(&hooks);
        ControllerMaker maker(*m_Controller);
        maker.Parameters({{"Speed", kFloatType}}).Machines({{{"_idle", {}}}}).Layers({{0}}).Finish({});
        m_Player = std::make_unique<Player>(*m_Controller);
        m_Wrapper = static_cast<OrvexEngine::Animator*>(ScriptingWrapperFor(&**m_Player));
        // The handle is never freed, so the wrapper stays alive for as long as the benchmarks use
        // the raw pointer beside it.
        m_Handle = ScriptingGCHandleNew(m_Wrapper);
        // Hashed once here, so the timed loops pass a ready ID and neither of them pays for
        // hashing the name.
        m_Speed = OrvexEngine::Animator::StringToHash(Managed::StringNew("Speed"));
    }
    // Declared before m_Player because members are built in declaration order and the player is
    // made from this controller.
    ControllerTest::ControllerHolder m_Controller;
    std::unique_ptr<Player> m_Player;
    OrvexEngine::Animator* m_Wrapper = nullptr;
    ScriptingGCHandle m_Handle{};
    int32_t m_Speed = 0;
};

AnimatorWrapperWorld& AnimatorWorld()
{
    // Built on the first call and never deleted, so both benchmarks drive the same animator and no
    // teardown runs at exit.
    static AnimatorWrapperWorld* world = new AnimatorWrapperWorld();
    return *world;
}

void BM_AnimatorSetFloatThroughWrapper(benchmark::State& state)
{
    AnimatorWrapperWorld& world = AnimatorWorld();
    float value = 0.0f;
    for (auto _ : state)
    {
        world.m_Wrapper->SetFloat(world.m_Speed, value);
        value += 1.0f;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_AnimatorSetFloatThroughWrapper);

void BM_AnimatorSetFloatDirect(benchmark::State& state)
{
    AnimatorWrapperWorld& world = AnimatorWorld();
    Animator& animator = **world.m_Player;
    // The wrapper takes the hash as int32_t and the engine as uint32_t. The conversion keeps the
    // bits, so a hash of -1 becomes 4294967295 and still names the same parameter.
    const uint32_t id = uint32_t(world.m_Speed);
    float value = 0.0f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(animator.SetFloat(id, value));
        value += 1.0f;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_AnimatorSetFloatDirect);
} // namespace AnimatorWrapperBenchSupport
