// Binding a GLSL program with its gathered values and preparing each draw through the device
// (uniform cache, built-in matrices by dirty bits) against issuing every uniform each draw, both
// on a table whose functions do nothing: what the program path costs or saves per draw.

#include "Runtime/GraphicsDevice/GLES/GLESEntryPoints.h"
#include "Runtime/GraphicsDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GraphicsDevice/GLES/GlslGpuProgramGLES.h"
#include "Runtime/GraphicsDevice/GLES/bench/NoopEntryPoints.h"
#include "Runtime/GraphicsDevice/GpuProgramParameters.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
enum
{
    kProgramBenchDraws = 1000,
    kProgramBenchVectors = 8,
};

Matrix4x4f WorldOfDraw(int draw)
{
    Matrix4x4f world;
    world.SetIdentity();
    world.Get(0, 3) = float(draw % 17);
    world.Get(1, 3) = float(draw % 5);
    return world;
}

// 1,000 draws of one program (8 vectors, 4 built-in matrices), the world matrix changing each draw;
// with withBuffers, each draw goes through DrawBuffers (attributes from a static vertex buffer).
void ProgramThroughDevice(benchmark::State& bench, bool withBuffers)
{
    InstallNoopGLESProgramTable();
    gGraphicsCaps.maxTexImageUnits = 8;
    // no caps were read from a driver: the limits of an OpenGL ES 3 device
    gGraphicsCaps.gles.maxAttributes = 16;
    GfxDeviceGLES30* device = new GfxDeviceGLES30();
    SetActiveGfxDevice(device);
    GpuProgramParameters params;
    GlslGpuProgramGLES* program = new GlslGpuProgramGLES("void main() {}", params);
    for (int i = 0; i < kProgramBenchVectors; ++i)
        params.AddVectorParam(i, kShaderParamFloat, 4, ("_BenchVector" + std::to_string(i)).c_str(), -1, nullptr);
    params.AddMatrixParam(8, kShaderParamFloat, "glstate_matrix_mvp", 4, 4, -1, nullptr);
    params.AddMatrixParam(9, kShaderParamFloat, "glstate_matrix_modelview0", 4, 4, -1, nullptr);
    params.AddMatrixParam(10, kShaderParamFloat, "_Object2World", 4, 4, -1, nullptr);
    params.AddMatrixParam(11, kShaderParamFloat, "_World2Object", 4, 4, -1, nullptr);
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
    const float quad[16] = {};
    VertexBuffer* vertices = device->CreateVertexBuffer();
    device->UpdateVertexBuffer(vertices, kBufferUsageStatic, 0, sizeof(quad), quad);
    VertexChannelLayout layout;
    layout.channels[kShaderChannelVertex] = {0, 0, 0, 2};
    layout.channels[kShaderChannelTexCoord0] = {0, 8, 0, 2};
    VertexDeclaration* declaration = device->GetVertexDeclaration(layout);
    VertexChannelBindings channels;
    channels.Bind(kShaderChannelVertex, 0);
    channels.Bind(kShaderChannelTexCoord0, 4);
    VertexStream stream;
    stream.buffer = vertices;
    stream.stride = 16;
    DrawBuffersRange range;
    range.topology = kPrimitiveTriangleStrip;
    range.vertexCount = 4;
    for (auto _ : bench)
    {
        for (int d = 0; d < kProgramBenchDraws; ++d)
        {
            device->SetWorldMatrix(WorldOfDraw(d));
            device->SetShadersThreadable(programs, lists, buffers);
            if (withBuffers)
            {
                device->DrawBuffers(nullptr, &stream, 1, &range, 1, declaration, channels);
            }
            else
            {
                device->BeforeDrawCall();
                GLESEntryPoints.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            }
        }
    }
    bench.SetItemsProcessed(bench.iterations() * kProgramBenchDraws);
    device->DeleteVertexBuffer(vertices);
    device->DestroyGpuProgram(program);
    SetActiveGfxDevice(nullptr);
    delete device;
    ResetGLESEntryPoints();
}
void BM_ProgramThroughDevice(benchmark::State& bench)
{
    ProgramThroughDevice(bench, false);
}
BENCHMARK(BM_ProgramThroughDevice);

void BM_ProgramAndDrawBuffersThroughDevice(benchmark::State& bench)
{
    ProgramThroughDevice(bench, true);
}
BENCHMARK(BM_ProgramAndDrawBuffersThroughDevice);

// The same draws as code without a device would issue them: every uniform every draw.
void BM_RawUniformCalls(benchmark::State& bench)
{
    InstallNoopGLESProgramTable();
    float vectors[kProgramBenchVectors][4] = {};
    Matrix4x4f view, projection;
    view.SetIdentity();
    projection.SetIdentity();
    auto& gl = GLESEntryPoints;
    for (auto _ : bench)
    {
        for (int d = 0; d < kProgramBenchDraws; ++d)
        {
            const Matrix4x4f world = WorldOfDraw(d);
            Matrix4x4f modelView, mvp, inverse;
            MultiplyMatrices4x4(&view, &world, &modelView);
            MultiplyMatrices4x4(&projection, &modelView, &mvp);
            Matrix4x4f::Invert(world, inverse);
            gl.glUseProgram(1);
            for (int i = 0; i < kProgramBenchVectors; ++i)
                gl.glUniform4fv(i, 1, vectors[i]);
            gl.glUniformMatrix4fv(8, 1, GL_FALSE, mvp.GetPtr());
            gl.glUniformMatrix4fv(9, 1, GL_FALSE, modelView.GetPtr());
            gl.glUniformMatrix4fv(10, 1, GL_FALSE, world.GetPtr());
            gl.glUniformMatrix4fv(11, 1, GL_FALSE, inverse.GetPtr());
            // the attributes of a two-channel vertex buffer, set every draw
            gl.glBindBuffer(GL_ARRAY_BUFFER, 1);
            gl.glEnableVertexAttribArray(0);
            gl.glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, nullptr);
            gl.glEnableVertexAttribArray(3);
            gl.glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<const void*>(8));
            gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
    }
    bench.SetItemsProcessed(bench.iterations() * kProgramBenchDraws);
    ResetGLESEntryPoints();
}
BENCHMARK(BM_RawUniformCalls);
} // namespace
