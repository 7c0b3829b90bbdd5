// Cached state setting against issuing every state's GL calls, both on a table whose functions do
// nothing: what the cache costs or saves per draw, without a driver in the figure.

#include "Runtime/GraphicsDevice/GLES/GLESEntryPoints.h"
#include "Runtime/GraphicsDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GraphicsDevice/GLES/bench/NoopEntryPoints.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include <benchmark/benchmark.h>

namespace
{
enum
{
    kStateSets = 10,
    kDraws = 1000,
};

struct StateSet
{
    GfxBlendState blend;
    GfxDepthState depth;
    GfxRasterState raster;
    GfxStencilState stencil;
};

StateSet MakeStateSet(int i)
{
    StateSet s;
    s.blend.srcBlend = (i & 1) ? kBlendSrcAlpha : kBlendOne;
    s.blend.dstBlend = (i & 1) ? kBlendOneMinusSrcAlpha : kBlendZero;
    s.blend.renderTargetWriteMask = (i % 3 == 0) ? 7u : 15u;
    s.depth.depthWrite = (i & 2) ? 0 : 1;
    s.depth.depthFunc = (i % 4 == 0) ? kFuncLess : kFuncLEqual;
    s.raster.cullMode = (i % 5 == 0) ? kCullOff : kCullBack;
    s.raster.depthBias = (i % 7 == 0) ? 1 : 0;
    s.stencil.stencilEnable = (i == 9) ? 1 : 0;
    return s;
}

// 1,000 draws, each switching to one of 10 state sets (runs of 10 draws per set), through the device.
void BM_CachedStateSetting(benchmark::State& bench)
{
    InstallNoopGLESTable();
    gGraphicsCaps.hasTwoSidedStencil = true;
    GfxDeviceGLES30* device = new GfxDeviceGLES30();
    const DeviceBlendState* blend[kStateSets];
    const DeviceDepthState* depth[kStateSets];
    const DeviceRasterState* raster[kStateSets];
    const DeviceStencilState* stencil[kStateSets];
    for (int i = 0; i < kStateSets; ++i)
    {
        const StateSet s = MakeStateSet(i);
        blend[i] = device->CreateBlendState(s.blend);
        depth[i] = device->CreateDepthState(s.depth);
        raster[i] = device->CreateRasterState(s.raster);
        stencil[i] = device->CreateStencilState(s.stencil);
    }
    for (auto _ : bench)
    {
        for (int d = 0; d < kDraws; ++d)
        {
            const int i = (d / 10) % kStateSets;
            device->SetBlendState(blend[i], 0.0f);
            device->SetDepthState(depth[i]);
            device->SetRasterState(raster[i]);
            device->SetStencilState(stencil[i], 0);
            GLESEntryPoints.glDrawArrays(GL_TRIANGLES, 0, 3);
        }
    }
    bench.SetItemsProcessed(bench.iterations() * kDraws);
    delete device;
    ResetGLESEntryPoints();
}
BENCHMARK(BM_CachedStateSetting);

// The same draws issuing every state's GL calls each time, as code without a shadow would.
void BM_RawGLStateSetting(benchmark::State& bench)
{
    InstallNoopGLESTable();
    StateSet sets[kStateSets];
    for (int i = 0; i < kStateSets; ++i)
        sets[i] = MakeStateSet(i);
    auto& gl = GLESEntryPoints;
    for (auto _ : bench)
    {
        for (int d = 0; d < kDraws; ++d)
        {
            const StateSet& s = sets[(d / 10) % kStateSets];
            const uint32_t m = s.blend.renderTargetWriteMask;
            gl.glColorMask(m & 8, m & 4, m & 2, m & 1);
            gl.glEnable(GL_BLEND);
            gl.glBlendFuncSeparate(GLBlendFactor(s.blend.srcBlend), GLBlendFactor(s.blend.dstBlend),
                                   GLBlendFactor(s.blend.srcBlendAlpha), GLBlendFactor(s.blend.dstBlendAlpha));
            gl.glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
            gl.glEnable(GL_DEPTH_TEST);
            gl.glDepthFunc(GLCompareFunction(s.depth.depthFunc));
            gl.glDepthMask(s.depth.depthWrite);
            gl.glCullFace(GL_BACK);
            if (s.raster.cullMode == kCullOff)
                gl.glDisable(GL_CULL_FACE);
            else
                gl.glEnable(GL_CULL_FACE);
            gl.glPolygonOffset(s.raster.slopeScaledDepthBias, static_cast<float>(s.raster.depthBias));
            gl.glDisable(GL_POLYGON_OFFSET_FILL);
            gl.glDisable(GL_STENCIL_TEST);
            gl.glStencilFuncSeparate(GL_FRONT, GL_ALWAYS, 0, 255);
            gl.glStencilOpSeparate(GL_FRONT, GL_KEEP, GL_KEEP, GL_KEEP);
            gl.glStencilFuncSeparate(GL_BACK, GL_ALWAYS, 0, 255);
            gl.glStencilOpSeparate(GL_BACK, GL_KEEP, GL_KEEP, GL_KEEP);
            gl.glStencilMask(255);
            gl.glDrawArrays(GL_TRIANGLES, 0, 3);
        }
    }
    bench.SetItemsProcessed(bench.iterations() * kDraws);
    ResetGLESEntryPoints();
}
BENCHMARK(BM_RawGLStateSetting);
} // namespace
