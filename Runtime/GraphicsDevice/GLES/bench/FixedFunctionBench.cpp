// A draw without a GPU program (its key built, the program found in the cache, the built-in
// values it reads uploaded) against a draw with a bound GLSL program of the same uniforms, both on
// a table whose functions do nothing: what the fixed-function emulation costs per draw.

#include "Runtime/GraphicsDevice/GLES/GLESEntryPoints.h"
#include "Runtime/GraphicsDevice/GLES/GLESFixedFunction.h"
#include "Runtime/GraphicsDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GraphicsDevice/GLES/GlslGpuProgramGLES.h"
#include "Runtime/GraphicsDevice/GLES/bench/NoopEntryPoints.h"
#include "Runtime/GraphicsDevice/GpuProgramParameters.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/TextureCombiner.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
enum { kFFBenchDraws = 1000 };

Matrix4x4f FFWorldOfDraw(int draw)
{
    Matrix4x4f world;
    world.SetIdentity();
    world.Get(0, 3) = float(draw % 17);
    world.Get(1, 3) = float(draw % 5);
    return world;
}

// What a one-stage unlit fixed-function program reads, as reflection would list it.
void AddFFUniforms(GpuProgramParameters& params)
{
    params.AddMatrixParam(0, kShaderParamFloat, "glstate_matrix_mvp", 4, 4, -1, nullptr);
    params.AddVectorParam(1, kShaderParamFloat, 4, "_glesTextureST0", -1, nullptr);
    params.AddVectorParam(2, kShaderParamFloat, 4, "_glesTextureEnvColor0", -1, nullptr);
    params.AddVectorParam(3, kShaderParamFloat, 4, "_glesFFColor", -1, nullptr);
}

GfxDeviceGLES30* CreateFFBenchDevice()
{
    InstallNoopGLESProgramTable();
    gGraphicsCaps.maxTexUnits = 8;
    gGraphicsCaps.maxTexImageUnits = 8;
    gGraphicsCaps.gles.maxAttributes = 16;
    gGraphicsCaps.gles.featureLevel = 300;
    GfxDeviceGLES30* device = new GfxDeviceGLES30();
    SetActiveGfxDevice(device);
    return device;
}

void DestroyFFBenchDevice(GfxDeviceGLES30* device)
{
    SetActiveGfxDevice(nullptr);
    delete device;
    ResetGLESEntryPoints();
}

void BM_FixedFunctionDrawSetUp(benchmark::State& bench)
{
    GfxDeviceGLES30* device = CreateFFBenchDevice();
    FixedFunctionStageValues stage;
    stage.combinerColor = stage.combinerAlpha = 0x01010102u; // texture times constant colour
    device->SetTextureCombinersThreadable(1, &stage);
    device->BeforeDrawCall(); // builds the configuration once
    FixedFunctionProgramGLES* program =
        GetFixedFunctionProgramGLES(BuildFixedFunctionKeyGLES(device->GetDeviceState(), 0));
    if (!program)
    {
        bench.SkipWithError("no fixed-function program");
        DestroyFFBenchDevice(device);
        return;
    }
    // the no-op table reflects nothing: give the program the uniforms a driver would list
    AddFFUniforms(program->params);
    program->params.Finalize();
    program->uniformCache.Destroy();
    program->uniformCache.Create(program->params);
    for (auto _ : bench)
    {
        for (int d = 0; d < kFFBenchDraws; ++d)
        {
            device->SetWorldMatrix(FFWorldOfDraw(d));
            device->BeforeDrawCall();
            GLESEntryPoints.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
    }
    bench.SetItemsProcessed(bench.iterations() * kFFBenchDraws);
    DestroyFFBenchDevice(device);
}
BENCHMARK(BM_FixedFunctionDrawSetUp);

void BM_GlslProgramDrawSetUp(benchmark::State& bench)
{
    GfxDeviceGLES30* device = CreateFFBenchDevice();
    GpuProgramParameters params;
    GlslGpuProgramGLES* program = new GlslGpuProgramGLES("void main() {}", params);
    AddFFUniforms(params);
    params.Finalize();
    program->GetUniformCache().Create(params);
    std::vector<uint8_t> values(size_t(params.GetValuesSize()));
    params.PrepareValues(nullptr, nullptr, values.data(), values.data(), nullptr, nullptr);
    GpuProgram* programs[kShaderTypeCount] = {};
    const GpuProgramParameters* lists[kShaderTypeCount] = {};
    const uint8_t* buffers[kShaderTypeCount] = {};
    programs[kShaderVertex] = program;
    lists[kShaderVertex] = &params;
    buffers[kShaderVertex] = values.data();
    for (auto _ : bench)
    {
        for (int d = 0; d < kFFBenchDraws; ++d)
        {
            device->SetWorldMatrix(FFWorldOfDraw(d));
            device->SetShadersThreadable(programs, lists, buffers);
            device->BeforeDrawCall();
            GLESEntryPoints.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
    }
    bench.SetItemsProcessed(bench.iterations() * kFFBenchDraws);
    device->DestroyGpuProgram(program);
    DestroyFFBenchDevice(device);
}
BENCHMARK(BM_GlslProgramDrawSetUp);
} // namespace
