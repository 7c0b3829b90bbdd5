// A material's pass set-up (keyword merge and restore, flag tests, the statistics counter, then the
// pass application) against the bare pass application it wraps, 1,000 calls each on the
// recording device, with the heap allocations per call.
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/PlatformServices/BenchSupport/BenchAllocationCounter.h"
#include "Runtime/ShadersAndMaterials/CompiledShader.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/Pass.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/ShadersAndMaterials/SubShader.h"
#include "Runtime/ShadersAndMaterials/tests/ShaderBuildTestSupport.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
// Both benchmarks make this many calls in each iteration, so their times compare directly, and
// ReportAllocations multiplies by it to turn iterations into calls.
constexpr int kSetPassCalls = 1000;

// The source blend factor names a property instead of a constant, so the pass's state depends on a
// value the material holds. There is one sub-program and no Keywords block, so keywords cannot
// lead to a different program.
const char* const kSetPassBenchShader = R"(Shader "Bench/SetPass" {
Properties {
  _Color ("Color", Color) = (1, 1, 1, 1)
  _SrcBlend ("Source blend", Float) = 1
}
SubShader {
  Pass {
    Blend [_SrcBlend] Zero
    Program "vp" {
      SubProgram "gles3" {
"!!GLES3
#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
out lowp vec4 _glesFragData;
void main() { _glesFragData = _Color; }
#endif
"
      }
    }
  }
}
})";

// One shader and material on the recording device for the whole program.
struct SetPassBenchWorld
{
    SetPassBenchWorld() : device(kGfxRendererGLES30)
    {
        ObjectRegistryStaticInitialize();
        // A null entry means the classes are not registered in this process yet; the check avoids
        // registering them a second time.
        if (ClassInfoById(Material::kClassID) == nullptr)
        {
            RegisterBuildClasses();
            RegisterAllClasses();
        }
        Shader::CreateStaticTables();
        shader = static_cast<Shader*>(ProduceObject(Shader::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        shader->Reset();
        shader->SetScriptText(kSetPassBenchShader);
        // The material is made from the shader, so the text has to be set before this.
        material = Material::CreateMaterial(shader, 0);
        // One enabled keyword gives SetPass something to merge and restore.
        material->EnableKeyword("FOG_LINEAR");
    }

    // As a member, the device is constructed before the constructor body runs, so the shader and
    // material are built with it in place.
    RecordingDeviceScope device;
    Shader* shader = nullptr;
    Material* material = nullptr;
};

SetPassBenchWorld& World()
{
    // Built on the first call, which both benchmarks make ahead of their timed loop, so none of
    // the set-up is measured.
    static SetPassBenchWorld world;
    return world;
}

void ReportAllocations(benchmark::State& state, uint64_t before)
{
    // For example, 10 iterations are 10,000 calls, and 20,000 allocations since the starting count
    // would be reported as 2.0 per call.
    const double calls = double(state.iterations()) * kSetPassCalls;
    state.counters["allocs_per_call"] = calls > 0 ? double(BenchAllocationCount() - before) / calls : 0.0;
    state.SetItemsProcessed(int64_t(calls));
}

void BM_MaterialSetPass(benchmark::State& state)
{
    SetPassBenchWorld& world = World();
    GlobalShaderState& globals = GetGlobalShaderState();
    world.material->SetPass(0, globals, 0); // the first call builds what later calls reuse
    // Read after the warm-up call, so what that call allocates is not charged to the loop.
    const uint64_t before = BenchAllocationCount();
    for (auto _ : state)
        for (int i = 0; i < kSetPassCalls; ++i)
            benchmark::DoNotOptimize(world.material->SetPass(0, globals, 0));
    ReportAllocations(state, before);
}
BENCHMARK(BM_MaterialSetPass);

void BM_PassApplyPassBare(benchmark::State& state)
{
    SetPassBenchWorld& world = World();
    GlobalShaderState& globals = GetGlobalShaderState();
    ShaderLab::PropertySheet* sheet = world.material->GetPropertySheet();
    // Hash, sheet and pass are fetched once out here, so the loop pays for ApplyPass alone.
    const int32_t hash = int32_t(world.material->GetStateKeyHash());
    ShaderLab::CompiledShader* compiled = world.shader->GetCompiledShader();
    ShaderLab::Pass* pass = compiled->GetSubShader(0).GetPass(0);
    // An untimed first call, matching the warm-up in the SetPass benchmark.
    pass->ApplyPass(hash, sheet, globals, world.shader, 0);
    const uint64_t before = BenchAllocationCount();
    for (auto _ : state)
        for (int i = 0; i < kSetPassCalls; ++i)
            benchmark::DoNotOptimize(pass->ApplyPass(hash, sheet, globals, world.shader, 0));
    ReportAllocations(state, before);
}
BENCHMARK(BM_PassApplyPassBare);
} // namespace
