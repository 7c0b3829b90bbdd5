/*
 * Times reading a transform's world position in two ways: through the internal call found by name
 * in the registry, which takes the script wrapper, and through a direct call on the native
 * transform. Both benchmarks read the same transform, the deepest of a chain of three, built when
 * the first of them asks for it. The core setup has to run before that, because building the chain
 * registers calls, installs hooks and creates game objects. The wrapper and the function pointer
 * are fetched before the loop, so the name lookup is not timed.
 */
#include "ScriptApi/bench/CoreCallsBenchSupport.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingManagerHooks.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/Transform.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/TransformInternalCalls.h"

#include <benchmark/benchmark.h>

namespace
{
// Transform is the one class mapped here; other IDs give null. A benchmark that needs wrappers for
// further components has to extend this.
ScriptingClassPtr ClassForClassID(int classID)
{
    return classID == Transform::kClassID ? Managed::ClassOf<OrvexEngine::Transform>() : nullptr;
}

// A child two levels down, so the world position walks a real chain.
Transform& BenchTransform()
{
    static Transform* s_Transform = []
    {
        RegisterTransformInternalCalls();
        ScriptingManagerHooks hooks{};
        hooks.classForClassID = &ClassForClassID;
        hooks.parentClassID = &SuperClassIDOf;
        SetScriptingManagerHooks(&hooks);
        Transform* father = nullptr;
        Transform* transform = nullptr;
        for (int level = 0; level < 3; ++level)
        {
            transform = &CreateGameObject("Bench", 1, 0, "Transform", nullptr)->GetTransform();
            // With kParentKeepLocal the offset stays local when the parent is set, so the offsets
            // add up down the chain: (1, 2, 3), then (2, 4, 6), then (3, 6, 9) for the transform
            // returned.
            transform->SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
            if (father != nullptr)
                transform->SetParent(father, kParentKeepLocal);
            // The next level hangs below this one; the first has no father and stays the root.
            father = transform;
        }
        return transform;
    }();
    return *s_Transform;
}

void BM_GetPositionThroughRegistry(benchmark::State& state)
{
    EnsureCoreCallsBenchStarted();
    Transform& transform = BenchTransform();
    ScriptingObjectPtr wrapper = ScriptingWrapperFor(&transform);
    auto* getPosition = ResolveInternalCall<void(ScriptingObjectPtr, Vector3f*)>(
        "OrvexEngine.Transform::INTERNAL_get_position");
    Vector3f position;
    for (auto _ : state)
    {
        getPosition(wrapper, &position);
        benchmark::DoNotOptimize(position);
    }
}
BENCHMARK(BM_GetPositionThroughRegistry);

void BM_GetPositionDirect(benchmark::State& state)
{
    EnsureCoreCallsBenchStarted();
    Transform& transform = BenchTransform();
    for (auto _ : state)
    {
        // Computed anew in every iteration, and handed to DoNotOptimize so the unused result isn't
        // removed.
        Vector3f position = TransformWorldPosition(transform);
        benchmark::DoNotOptimize(position);
    }
}
BENCHMARK(BM_GetPositionDirect);
} // namespace
