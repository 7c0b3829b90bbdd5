// One frame on Mesa drawn directly on the OpenGL ES device, through the client calling it
// directly, and through the client and its worker thread: the same pixels each way.

#include "Runtime/GraphicsDevice/GLES/GlslGpuProgramGLES.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESRecordingEntryPoints.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESTestDevice.h"
#include "Runtime/GraphicsDevice/GpuProgram.h"
#include "Runtime/GraphicsDevice/GpuProgramParameters.h"
#include "Runtime/GraphicsDevice/Threaded/GfxDeviceClient.h"
#include "Runtime/GraphicsDevice/Threaded/GfxDeviceWorker.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The quad spans clip coordinates -0.5 to 0.5, so on this 32-pixel screen it covers pixels 8 to 23
// on each axis. That is 16 pixels, the render texture's side, so each screen pixel shows one texel
// and the test can name exact colours.
constexpr int kSize = 32;
constexpr int kTargetSize = 16;

// One text holds both stages, split by VERTEX and FRAGMENT. DrawFrame puts the renderer's tag in
// front of it, so neither text carries a tag of its own.
const char* const kSolidText = "#ifdef VERTEX\n"
                               "attribute vec4 _glesVertex;\n"
                               "void main() { gl_Position = _glesVertex; }\n"
                               "#endif\n"
                               "#ifdef FRAGMENT\n"
                               "void main() { gl_FragColor = vec4(0.0, 0.0, 1.0, 1.0); }\n"
                               "#endif\n";
const char* const kTexturedText = "#ifdef VERTEX\n"
                                  "attribute vec4 _glesVertex;\n"
                                  "attribute vec4 _glesMultiTexCoord0;\n"
                                  "varying vec2 v_uv;\n"
                                  "void main() { v_uv = _glesMultiTexCoord0.xy; gl_Position = _glesVertex; }\n"
                                  "#endif\n"
                                  "#ifdef FRAGMENT\n"
                                  "uniform sampler2D _MainTex;\n"
                                  "varying vec2 v_uv;\n"
                                  "void main() { gl_FragColor = texture2D(_MainTex, v_uv); }\n"
                                  "#endif\n";

// x, y, u, v: a quad over the middle half of the screen (two triangles by index), and one
// triangle over the lower-left half of the render texture.
const float kQuad[16] = {-0.5f, -0.5f, 0, 0, 0.5f, -0.5f, 1, 0, -0.5f, 0.5f, 0, 1, 0.5f, 0.5f, 1, 1};
const uint16_t kQuadIndices[6] = {0, 1, 2, 2, 1, 3};
// The corners (-1,-1), (1,-1) and (-1,1) leave the upper-right half of the target at its clear
// colour. The u and v are zeros that the solid program does not read; they keep the vertex at 16
// bytes so that the quad's declaration fits here too.
const float kTriangle[12] = {-1, -1, 0, 0, 1, -1, 0, 0, -1, 1, 0, 0};

// SetShadersThreadable is given the address of params, so the pair has to outlive the draws that
// use it. The program pointer has no owner here: DrawFrame deletes it by hand, on the right
// thread.
struct Program
{
    GpuProgramParameters params;
    GpuProgram* program = nullptr;
};

// The frame, drawn only through the device interface.
std::vector<uint8_t> DrawFrame(GfxDevice& device)
{
    const std::string tag = device.GetRenderer() == kGfxRendererGLES30 ? "!!GLES3" : "!!GLES";
    auto solid = std::make_unique<Program>();
    solid->program = device.CreateGpuProgram(tag + kSolidText, solid->params);
    auto textured = std::make_unique<Program>();
    textured->program = device.CreateGpuProgram(tag + kTexturedText, textured->params);
    EXPECT_TRUE(solid->program && textured->program);
    // The empty result fails the caller's comparison, or its size check for the direct frame, so a
    // failed compile never passes as a frame.
    if (!solid->program || !textured->program)
        return {};

    VertexBuffer* quad = device.CreateVertexBuffer();
    device.UpdateVertexBuffer(quad, kBufferUsageStatic, 0, sizeof(kQuad), kQuad);
    IndexBuffer* indices = device.CreateIndexBuffer();
    device.UpdateIndexBuffer(indices, kBufferUsageStatic, 0, sizeof(kQuadIndices), kQuadIndices);
    VertexBuffer* triangle = device.CreateVertexBuffer();
    device.UpdateVertexBuffer(triangle, kBufferUsageStatic, 0, sizeof(kTriangle), kTriangle);
    // Position is two floats at byte 0 and the texture coordinate two floats at byte 8. With the
    // stride of 16 given in both vertex streams, one declaration serves both buffers.
    VertexChannelLayout layout;
    layout.channels[kShaderChannelVertex] = {0, 0, 0, 2};
    layout.channels[kShaderChannelTexCoord0] = {0, 8, 0, 2};
    VertexDeclaration* declaration = device.GetVertexDeclaration(layout);

    // With depth test, depth write and culling all off, the order of the draws and the fragment
    // colours decide the pixels.
    device.SetBlendState(device.CreateBlendState(GfxBlendState()), 0.0f);
    GfxDepthState depth;
    depth.depthWrite = 0;
    depth.depthFunc = kFuncDisabled;
    device.SetDepthState(device.CreateDepthState(depth));
    GfxRasterState raster;
    raster.cullMode = kCullOff;
    device.SetRasterState(device.CreateRasterState(raster));

    // The ID made here names the colour surface's texture and is bound again for the quad, which
    // is how the second pass samples what the first one drew.
    const TextureID targetTexture = device.CreateTextureID();
    RenderSurfaceHandle color = device.CreateRenderColorSurface(targetTexture, kTargetSize, kTargetSize, 1, 1,
                                                                kTexDim2D, static_cast<RenderTextureFormat>(0), 0);
    RenderSurfaceHandle depthSurface =
        device.CreateRenderDepthSurface(0, kTargetSize, kTargetSize, 1, kTexDim2D, 0, 0);

    device.BeginFrame();
    // Into the render texture: green, with a blue triangle over its lower-left half.
    RenderTargetSetup target;
    target.color[0] = color.object;
    target.depth = depthSurface.object;
    device.SetRenderTargets(target);
    const int32_t targetViewport[4] = {0, 0, kTargetSize, kTargetSize};
    device.SetViewport(targetViewport);
    const float green[4] = {0, 1, 0, 1};
    device.Clear(kGfxClearColor, green, 1.0f, 0);
    // The three arrays are indexed by shader type. Just the vertex slot is filled, because one
    // GLSL program stands for both stages.
    GpuProgram* programs[kShaderTypeCount] = {};
    const GpuProgramParameters* lists[kShaderTypeCount] = {};
    const uint8_t* buffers[kShaderTypeCount] = {};
    // The extra byte keeps data() from being null when the program has no values at all: an empty
    // vector may return a null pointer.
    std::vector<uint8_t> solidValues(size_t(solid->params.GetValuesSize()) + 1, 0);
    programs[kShaderVertex] = solid->program;
    lists[kShaderVertex] = &solid->params;
    buffers[kShaderVertex] = solidValues.data();
    // The cast is unchecked, so a device passed to DrawFrame must derive from GfxThreadableDevice,
    // as the GLES device and the client do.
    static_cast<GfxThreadableDevice&>(device).SetShadersThreadable(programs, lists, buffers);
    VertexStream triangleStream{triangle, 16};
    DrawBuffersRange triangleRange;
    triangleRange.vertexCount = 3;
    device.DrawBuffers(nullptr, &triangleStream, 1, &triangleRange, 1, declaration,
                       solid->params.GetChannelBindings());

    // Into the back buffer: red, with the render texture on a quad in the middle.
    RenderTargetSetup backBuffer;
    backBuffer.color[0] = device.GetBackBufferColorSurface().object;
    backBuffer.depth = device.GetBackBufferDepthSurface().object;
    device.SetRenderTargets(backBuffer);
    const int32_t viewport[4] = {0, 0, kSize, kSize};
    device.SetViewport(viewport);
    const float red[4] = {1, 0, 0, 1};
    device.Clear(kGfxClearColor | kGfxClearDepth, red, 1.0f, 0);
    std::vector<uint8_t> values(size_t(textured->params.GetValuesSize()), 0);
    TexEnvBindingData binding;
    binding.textureID = targetTexture;
    binding.dimension = kTexDim2D;
    // The values block ends with the texture entries followed by the buffer entries, so the offset
    // is counted back from the end. With one texture and no buffers, the binding starts
    // kGpuProgramTextureValueSize bytes before the end.
    const size_t textureOffset = values.size() - textured->params.GetTextureParams().size() * kGpuProgramTextureValueSize -
                                 textured->params.GetBufferParams().size() * kGpuProgramBufferValueSize;
    EXPECT_EQ(textured->params.GetTextureParams().size(), 1u);
    std::memcpy(values.data() + textureOffset, &binding, sizeof(binding));
    programs[kShaderVertex] = textured->program;
    lists[kShaderVertex] = &textured->params;
    buffers[kShaderVertex] = values.data();
    static_cast<GfxThreadableDevice&>(device).SetShadersThreadable(programs, lists, buffers);
    VertexStream quadStream{quad, 16};
    DrawBuffersRange quadRange;
    quadRange.indexCount = 6;
    quadRange.vertexCount = 4;
    device.DrawBuffers(indices, &quadStream, 1, &quadRange, 1, declaration, textured->params.GetChannelBindings());

    // The pixels are read before PresentFrame, since a back buffer need not keep its contents once
    // presented. The zero fill makes a capture that wrote nothing differ from the red, blue and
    // green expected.
    std::vector<uint8_t> pixels(size_t(kSize * kSize * 4), 0);
    EXPECT_TRUE(device.CaptureScreenshot(0, 0, kSize, kSize, pixels.data()));
    device.EndFrame();
    device.PresentFrame();

    device.DestroyRenderSurface(color);
    device.DestroyRenderSurface(depthSurface);
    device.DeleteVertexBuffer(quad);
    device.DeleteVertexBuffer(triangle);
    device.DeleteIndexBuffer(indices);
    // The programs go on the device's own thread, where their GL objects live.
    device.FinishRendering();
    // The cast gives null for a plain GLES device. Its programs are then deleted directly, as the
    // device already runs on this thread.
    auto* client = dynamic_cast<GfxDeviceClient*>(&device);
    if (client)
        client->AcquireThreadOwnership();
    delete solid->program;
    delete textured->program;
    if (client)
        client->ReleaseThreadOwnership();
    return pixels;
}

// Does nothing unless the environment variable names a folder, and ignores a file that cannot be
// opened, so the images never decide whether the test passes.
void WritePPM(const std::vector<uint8_t>& rgba, const char* name)
{
    const char* folder = std::getenv("ORVEX_TEST_IMAGE_DIR");
    if (!folder)
        return;
    FILE* file = std::fopen((std::string(folder) + "/" + name).c_str(), "wb");
    if (!file)
        return;
    std::fprintf(file, "P6\n%d %d\n255\n", kSize, kSize);
    // The captured rows start at the bottom of the screen and a PPM starts at the top, so row 31
    // is written first. Three of each pixel's four bytes go out, as the format has no alpha.
    for (int y = kSize - 1; y >= 0; --y)
        for (int x = 0; x < kSize; ++x)
            std::fwrite(&rgba[size_t((y * kSize + x) * 4)], 1, 3, file);
    std::fclose(file);
}

// The parameter is the renderer. Each test owns one context, and its devices are made and deleted
// one after another on it.
class ClientGLTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        m_Context = std::make_unique<GLESTestContext>(GetParam() == kGfxRendererGLES30 ? 3 : 2, kSize, kSize);
        // A skip leaves SetUp at once and the test body does not run, but TearDown still does, so
        // it has to work with an invalid context.
        if (!m_Context->IsValid())
            GTEST_SKIP() << "no OpenGL ES context";
    }
    void TearDown() override
    {
        // The registered factory and the device globals are cleared while the context still
        // exists; the context goes last.
        RegisterGfxDeviceClientFactory(nullptr);
        ResetGLESTestState();
        ResetGfxDeviceGlobals();
        m_Context.reset();
    }

    // The frame on the device itself, as the player has it.
    std::vector<uint8_t> Direct()
    {
        GfxDevice* device = CreateGLESTestDevice(*m_Context);
        EXPECT_NE(device, nullptr);
        if (!device)
            return {};
        std::vector<uint8_t> pixels = DrawFrame(*device);
        delete device;
        ResetGLESTestState();
        ResetGfxDeviceGlobals();
        return pixels;
    }

    // The frame through a client over a device the client's worker makes.
    std::vector<uint8_t> ThroughClient(bool threaded)
    {
        // Direct has already run a device in this process, so the capabilities, extension query
        // and entry points are cleared for the client's device to fill in anew.
        ResetGraphicsCaps();
        ResetGfxExtensionQuery();
        ResetGLESEntryPoints();
        RegisterGLESDeviceFactory();
        RegisterGfxDeviceClient();
        // The hook swallows the line printed when a client is created. It is in place for the
        // creation alone.
        SetPrintConsoleHook([](int, const char*, va_list) { return 0; });
        GfxDevice* device = CreateGfxDevice(GetParam(), threaded ? 1u : 0u);
        SetPrintConsoleHook(nullptr);
        EXPECT_NE(device, nullptr);
        if (!device)
            return {};
        SetActiveGfxDevice(device);
        auto* client = static_cast<GfxDeviceClient*>(device);
        // A worker object exists in both modes; what differs is whether it has a thread.
        EXPECT_EQ(client->GetWorker()->HasThread(), threaded);
        // The shell hands the back buffer over on the device's thread.
        client->AcquireThreadOwnership();
        // Must stay between the acquire and the release: with a threaded client the worker holds
        // the context until this thread takes it over.
        m_Context->HandBackBufferToDevice();
        client->ReleaseThreadOwnership();
        std::vector<uint8_t> pixels = DrawFrame(*device);
        // The worker gives the context back to this thread when it is destroyed.
        delete device;
        ResetGLESTestState();
        ResetGfxDeviceGlobals();
        return pixels;
    }

    std::unique_ptr<GLESTestContext> m_Context;
};

// Row 0 is the bottom of the screen. Pixel(10, 10) starts at byte (10 * 32 + 10) * 4 = 1320. The
// pointer is good only as long as the vector is.
const uint8_t* Pixel(const std::vector<uint8_t>& rgba, int x, int y) { return &rgba[size_t((y * kSize + x) * 4)]; }
} // namespace

TEST_P(ClientGLTest, OneFrameGivesTheSamePixelsDirectlyAndThroughTheClient)
{
    const std::vector<uint8_t> direct = Direct();
    // Has to stop the test, as Pixel would index past the end of an empty frame.
    ASSERT_EQ(direct.size(), size_t(kSize * kSize * 4));
    WritePPM(direct, "client-direct.ppm");
    // Red around the quad; inside it the render texture: blue below its diagonal, green above.
    EXPECT_EQ(std::vector<uint8_t>(Pixel(direct, 1, 1), Pixel(direct, 1, 1) + 4), (std::vector<uint8_t>{255, 0, 0, 255}));
    // Screen pixel 10 is texel 2 of the render texture. Texel (2, 2) lies under the triangle's
    // diagonal, so it is blue.
    EXPECT_EQ(std::vector<uint8_t>(Pixel(direct, 10, 10), Pixel(direct, 10, 10) + 4),
              (std::vector<uint8_t>{0, 0, 255, 255}));
    // Screen pixel 21 is texel 13, and (13, 13) lies above the diagonal, where the green clear
    // shows through.
    EXPECT_EQ(std::vector<uint8_t>(Pixel(direct, 21, 21), Pixel(direct, 21, 21) + 4),
              (std::vector<uint8_t>{0, 255, 0, 255}));

    // The image is written before the comparison, so a frame that differs can be looked at.
    const std::vector<uint8_t> directClient = ThroughClient(false);
    WritePPM(directClient, "client-direct-client.ppm");
    EXPECT_TRUE(directClient == direct) << "direct client";
    const std::vector<uint8_t> threaded = ThroughClient(true);
    WritePPM(threaded, "client-threaded.ppm");
    EXPECT_TRUE(threaded == direct) << "threaded client";
}

INSTANTIATE_TEST_SUITE_P(Renderers, ClientGLTest, ::testing::Values(kGfxRendererGLES20, kGfxRendererGLES30),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // The names become part of the test names, so they must be unique and
                             // hold no punctuation.
                             return info.param == kGfxRendererGLES30 ? std::string("GLES30") : std::string("GLES20");
                         });
