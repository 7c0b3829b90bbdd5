// Material.SetFloat(int, float) through the wrapper's slot (the native with its receiver check)
// against the engine material's SetFloat called directly, in the same run.

#include "ScriptApi/bench/CoreCallsBenchSupport.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/MaterialInternalCalls.h"
#include "ScriptApi/ShaderInternalCalls.h"

#include <benchmark/benchmark.h>

namespace
{
// Both benchmarks share this pair, one native material and the script wrapper bound to it, so the
// two loops write the same property of the same object.
struct MaterialBenchScope
{
    MaterialBenchScope()
    {
        EnsureCoreCallsBenchStarted();
        // Skips the registration when the Material class already has its info, so a process that
        // registered its classes earlier doesn't do it twice.
        if (ClassInfoById(::Material::kClassID) == nullptr)
        {
            RegisterBuildClasses();
            RegisterAllClasses();
        }
        RegisterMaterialInternalCalls();
        RegisterShaderInternalCalls();
        native = ::Material::CreateMaterial(nullptr, 0);
        wrapper = static_cast<OrvexEngine::Material*>(ScriptingObjectNew(Managed::ClassOf<OrvexEngine::Material>()));
        BindScriptingObject(wrapper, native);
        // The name becomes an id once, here, so the timed loops pass an integer and neither figure
        // includes the string lookup.
        id = OrvexEngine::Shader::PropertyToID(Managed::StringNew("_Speed"));
    }
    ::Material* native = nullptr;
    OrvexEngine::Material* wrapper = nullptr;
    int32_t id = 0;
};

MaterialBenchScope& Scope()
{
    // Built by whichever benchmark asks first. Both ask ahead of their timed loop, so the setup
    // stays out of the figures.
    static MaterialBenchScope scope;
    return scope;
}

void BM_MaterialSetFloatThroughTheWrapper(benchmark::State& state)
{
    MaterialBenchScope& scope = Scope();
    float value = 0.0f;
    for (auto _ : state)
    {
        scope.wrapper->SetFloat(scope.id, value);
        // The value moves on from 0 to 1 to 2 in both loops alike, so the two paths are handed the
        // same sequence.
        value += 1.0f;
    }
}
BENCHMARK(BM_MaterialSetFloatThroughTheWrapper);

void BM_MaterialSetFloatDirect(benchmark::State& state)
{
    MaterialBenchScope& scope = Scope();
    float value = 0.0f;
    for (auto _ : state)
    {
        scope.native->SetFloat(scope.id, value);
        // Makes the compiler assume that memory is read here, so the store made by SetFloat can't
        // be dropped or merged with the next one if the call is inlined.
        benchmark::ClobberMemory();
        value += 1.0f;
    }
}
BENCHMARK(BM_MaterialSetFloatDirect);
} // namespace
