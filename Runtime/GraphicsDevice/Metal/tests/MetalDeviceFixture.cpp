/*
 * Runs a real Metal device for a test, with the application shell replaced by plain hook functions
 * that reach the running fixture through one static pointer. SetUp installs the hooks, creates the
 * device through its factory and builds a small mesh, and TearDown undoes this once the pending
 * command buffers have completed. A frame is PrepareFrame, then state, programs and draws, then
 * FinishFrame, which presents, takes the command buffer and commits it. The Metal layer records
 * commands and validation errors, which the query helpers read back. Console output is captured
 * through a separate static string.
 */
#include "Runtime/GraphicsDevice/Metal/tests/MetalDeviceFixture.h"

#include "Platform/QuartzCore/SystemFrameworks.h"
#include "Runtime/GraphicsDevice/GfxDeviceEngineHooks.h"
#include "Runtime/GraphicsDevice/GfxDeviceShellHooks.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include "Runtime/PlatformServices/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

// The metal_vs tag follows the opening parenthesis directly, so no newline comes before it. The
// Metal source proper starts on the next line.
const char kMetalSceneVertexText[] = R"(metal_vs
#include <metal_stdlib>
using namespace metal;

struct Uniforms
{
    float4x4 mvp;
};

struct VertexInput
{
    float4 position [[attribute(0)]];
    float4 color [[attribute(1)]];
};

struct VertexOutput
{
    float4 position [[position]];
    float4 color;
};

vertex VertexOutput xlatMtlMain(VertexInput in [[stage_in]], constant Uniforms& u [[buffer(0)]])
{
    VertexOutput out;
    out.position = u.mvp * in.position;
    out.color = in.color;
    return out;
}
)";

// VertexOutput has to stay in step with the struct in the vertex text, because the two stages are
// linked through it. Sampling at the fixed point (0, 0) spares the mesh texture coordinates.
const char kMetalSceneFragmentText[] = R"(metal_fs
#include <metal_stdlib>
using namespace metal;

struct VertexOutput
{
    float4 position [[position]];
    float4 color;
};

fragment float4 xlatMtlMain(VertexOutput in [[stage_in]], texture2d<float> tex [[texture(0)]],
                            sampler smp [[sampler(0)]])
{
    return in.color * tex.sample(smp, float2(0.0));
}
)";

// The hooks are plain function pointers with no context argument, so they find their fixture here.
// This allows one live fixture at a time.
MetalDeviceFixture* MetalDeviceFixture::current = nullptr;

namespace
{
// Guards completedFrames, which completion handlers append to while the test's own thread may be
// running.
std::mutex s_CompletedMutex;

int SelectMetal()
{
    return 4;
}

Metal::Device* SystemDevice()
{
    return MetalDeviceFixture::current->systemDevice;
}

Metal::CommandQueue* Queue()
{
    return MetalDeviceFixture::current->queue;
}

const QuartzCore::FrameworkBundle* Bundle()
{
    return MetalDeviceFixture::current->bundle;
}

// The same 64 by 32 is repeated in the frame's texture, both surfaces and the depth texture, so a
// change of size has to touch them all.
void ScreenSize(int* width, int* height)
{
    *width = 64;
    *height = 32;
}

// Gives each frame a new texture wrapped in a new drawable. The drawable is kept in the fixture
// for Present, and the colour surface is pointed at the texture before it becomes the back buffer.
void StartFrameRendering()
{
    MetalDeviceFixture* fixture = MetalDeviceFixture::current;
    ++fixture->startFrameCalls;
    Metal::TextureDescriptor descriptor;
    descriptor.pixelFormat = Metal::PixelFormat::BGRA8Unorm;
    descriptor.width = 64;
    descriptor.height = 32;
    Metal::Texture* texture = Metal::NewTexture(fixture->systemDevice, &descriptor);
    fixture->currentDrawable = Metal::Ref<Metal::Drawable>::Adopt(Metal::NewDrawable(texture));
    fixture->drawables.push_back(fixture->currentDrawable);
    fixture->color.texture.Reset(texture);
    // Drops the reference that came with creating the texture; the colour surface holds it through
    // its own.
    Metal::Release(texture);
    MetalSetBackBufferSurfaces(&fixture->color, nullptr);
}

bool OSVersion81()
{
    return MetalDeviceFixture::current->os81;
}

// Schedules the drawable on the command buffer still being filled, so it has to run before
// FinishFrame takes that buffer away.
void Present(const void*)
{
    MetalDeviceFixture* fixture = MetalDeviceFixture::current;
    Metal::PresentDrawable(MetalCurrentCommandBuffer(), fixture->currentDrawable.Get());
}

void ClearViewport(uint32_t, const float*, float, int32_t)
{
    ++MetalDeviceFixture::current->clearViewportCalls;
}
} // namespace

void MetalDeviceFixture::SetUp()
{
    current = this;
    // Errors left by an earlier test would otherwise turn up in this test's ValidationText.
    Metal::ClearValidationErrors();
    Metal::RegisterWithSystemFrameworksForTesting();
    bundle = QuartzCore::CreateFrameworkBundle(Metal::kFrameworkPath);
    ASSERT_TRUE(QuartzCore::LoadFrameworkBundle(bundle));
    systemDevice = Metal::CreateSystemDefaultDevice();
    queue = Metal::NewCommandQueue(systemDevice);

    // The hooks go in before InitializeGfxDevice, since they supply the API choice, system device,
    // queue and bundle for device creation.
    GfxDeviceShellHooks hooks;
    hooks.PlayerSelectedRenderingAPI = &SelectMetal;
    hooks.GetSystemMetalDevice = &SystemDevice;
    hooks.GetMetalCommandQueue = &Queue;
    hooks.GetMetalFrameworkBundle = &Bundle;
    hooks.GetScreenSizeAndInitRendering = &ScreenSize;
    hooks.StartFrameRendering = &StartFrameRendering;
    hooks.OSVersionAtLeast81 = &OSVersion81;
    hooks.ReportFramePresent = &Present;
    SetGfxDeviceShellHooks(&hooks);
    GfxDeviceEngineHooks engine;
    engine.ClearViewport = &ClearViewport;
    SetGfxDeviceEngineHooks(&engine);

    ResetGraphicsCaps();
    RegisterMetalDeviceFactory();
    ASSERT_TRUE(InitializeGfxDevice());
    device = MetalDeviceInstance();
    ASSERT_NE(device, nullptr);
    SetRealGfxDevice(device);

    // the shell's main display: a depth texture of its own, the colour from each frame's drawable
    MetalInitRenderSurface(&color, true, 0, 0, MetalSurfaceDesc{64, 32, 1, true});
    MetalInitRenderSurface(&depth, false, 0, 0, MetalSurfaceDesc{64, 32, 1, true});
    // Only depth gets its texture here. The colour surface stays without one until
    // StartFrameRendering runs.
    Metal::TextureDescriptor depthDescriptor;
    depthDescriptor.pixelFormat = Metal::PixelFormat::Depth32Float;
    depthDescriptor.width = 64;
    depthDescriptor.height = 32;
    depth.texture = Metal::Ref<Metal::Texture>::Adopt(Metal::NewTexture(systemDevice, &depthDescriptor));

    VertexChannelLayout layout;
    // Position takes three floats, 12 bytes, so colour starts at 12 and fills the rest of the
    // 16-byte stride that DrawScene passes.
    layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, 0, 3};
    layout.channels[kShaderChannelColor] = ChannelInfo{0, 12, 2, 4};
    declaration = device->GetVertexDeclaration(layout);
    // Clearing the colour entry yields the second declaration, used by DrawScene when withColors
    // is false.
    layout.channels[kShaderChannelColor] = ChannelInfo{0, 0, 0, 0};
    declarationWithoutColors = device->GetVertexDeclaration(layout);
    vertexBuffer = device->CreateVertexBuffer();
    // 128 bytes make eight vertices of 16 bytes, which is the upper limit for the count given to
    // DrawScene.
    std::vector<uint8_t> vertices(16 * 8, 0x40);
    device->UpdateVertexBuffer(vertexBuffer, kBufferUsageStatic, 0, uint32_t(vertices.size()), vertices.data());
}

void MetalDeviceFixture::TearDown()
{
    // The handlers added in FinishFrame capture this fixture, so they must have run before its
    // members go away.
    Metal::ReleaseCompletions();
    Metal::WaitUntilAllCompleted();
    // googletest calls TearDown even after a fatal failure in SetUp, so the device can still be
    // null here.
    if (device)
    {
        device->DeleteVertexBuffer(vertexBuffer);
        // The scene programs exist only if the test called SetScenePrograms.
        if (vertexProgram)
            device->DestroyGpuProgram(vertexProgram);
        if (fragmentProgram)
            device->DestroyGpuProgram(fragmentProgram);
        // The fixed function caches outlive a device, so their programs are released while this
        // one still exists.
        ReleaseFixedFunctionProgramsMetal();
        delete device;
    }
    Metal::WaitUntilAllCompleted();
    ResetGfxDeviceGlobals();
    SetGfxDeviceShellHooks(nullptr);
    SetGfxDeviceEngineHooks(nullptr);
    // Buffers, drawables and textures are let go before the queue and the system device they were
    // made from.
    committed.clear();
    drawables.clear();
    currentDrawable.Reset();
    color.texture.Reset();
    depth.texture.Reset();
    Metal::Release(queue);
    Metal::Release(systemDevice);
    QuartzCore::ReleaseFrameworkBundle(bundle);
    Metal::UnregisterFromSystemFrameworksForTesting();
    ResetGraphicsCaps();
    Metal::ClearValidationErrors();
    current = nullptr;
}

void MetalDeviceFixture::PrepareFrame()
{
    // fetch_add returns the old value, so the first frame is number 1.
    const int32_t frame = frameCounter.fetch_add(1) + 1;
    MetalBeginFrameRendering(&color, &depth, frame);
    device->BeginFrame();
}

void MetalDeviceFixture::FinishFrame()
{
    // PresentFrame comes before the take, so that the present lands in this frame's buffer.
    device->EndFrame();
    device->PresentFrame();
    Metal::CommandBuffer* buffer = MetalTakeCommandBuffer();
    // Without a buffer nothing is committed, and this frame never appears in completedFrames.
    if (!buffer)
        return;
    const int32_t frame = frameCounter.load();
    // Metal requires completion handlers to be added before the commit. The frame number is
    // captured by value, because the counter may have moved on by the time the handler runs.
    Metal::AddCompletedHandler(buffer, [this, frame](Metal::CommandBuffer*) {
        if (!Metal::IsOnLayerThread())
            handlerOffLayerThread = true;
        MetalSetCompletedFrame(frame);
        std::lock_guard<std::mutex> lock(s_CompletedMutex);
        completedFrames.push_back(frame);
    });
    // Adopt takes over the reference handed out by the take and keeps the buffer readable for the
    // test after it completes.
    committed.push_back(Metal::Ref<Metal::CommandBuffer>::Adopt(buffer));
    Metal::Commit(buffer);
}

void MetalDeviceFixture::SetDefaultStates()
{
    device->SetBlendState(device->CreateBlendState(GfxBlendState()), 0.0f);
    device->SetDepthState(device->CreateDepthState(GfxDepthState()));
    device->SetStencilState(device->CreateStencilState(GfxStencilState()), 0);
    device->SetRasterState(device->CreateRasterState(GfxRasterState()));
}

void MetalDeviceFixture::SetScenePrograms()
{
    // The programs and their parameters are set up on the first call and reused later, so the
    // constant buffer and the channel bindings are not added again.
    if (!vertexProgram)
    {
        vertexProgram = CreateGpuProgramMetal(kMetalSceneVertexText, vertexParams);
        fragmentProgram = CreateGpuProgramMetal(kMetalSceneFragmentText, fragmentParams);
        // 64 bytes is the float4x4 of the vertex text, 16 floats of 4 bytes.
        vertexParams.AddConstantBuffer(1, 64, 0);
        vertexParams.GetChannelBindings().Bind(kShaderChannelVertex, 12);
        vertexParams.GetChannelBindings().Bind(kShaderChannelColor, 13);
    }
    // The arrays are indexed by shader type: slot 1 is the vertex program and slot 2 the fragment
    // program.
    GpuProgram* programs[kShaderTypeCount] = {nullptr, vertexProgram, fragmentProgram, nullptr, nullptr, nullptr};
    const GpuProgramParameters* params[kShaderTypeCount] = {nullptr, &vertexParams, &fragmentParams,
                                                            nullptr, nullptr, nullptr};
    const uint8_t* values[kShaderTypeCount] = {};
    device->SetShadersThreadable(programs, params, values);
}

void MetalDeviceFixture::DrawScene(int32_t topology, int32_t count, bool withColors)
{
    VertexStream stream;
    stream.buffer = vertexBuffer;
    stream.stride = 16;
    DrawBuffersRange range;
    range.topology = topology;
    range.vertexCount = count;
    device->DrawBuffers(nullptr, &stream, 1, &range, 1, withColors ? declaration : declarationWithoutColors,
                        vertexParams.GetChannelBindings());
}

const Metal::CommandBufferRecord* MetalDeviceFixture::CurrentRecord() const
{
    return Metal::GetRecord(MetalCurrentCommandBuffer());
}

// Returns null without a record or an encoder. The pointer leads into the record itself, so fetch
// it again after more drawing.
const Metal::RecordedEncoder* MetalDeviceFixture::LastEncoder() const
{
    const Metal::CommandBufferRecord* record = CurrentRecord();
    return record && !record->encoders.empty() ? &record->encoders.back() : nullptr;
}

// Gives one "rule: message" line per error and an empty string when there are none, so a test can
// compare it with "" and see the details on failure.
std::string MetalDeviceFixture::ValidationText() const
{
    std::string text;
    for (const Metal::ValidationError& error : Metal::GetValidationErrors())
        text += std::string(Metal::GetValidationRuleName(error.rule)) + ": " + error.message + "\n";
    return text;
}

// Each match overwrites the one before, so the last one wins. A null encoder gives null, which
// lets LastEncoder's result be passed straight in.
const Metal::RecordedCommand* LastCommandOf(const Metal::RecordedEncoder* encoder, Metal::CommandKind kind)
{
    const Metal::RecordedCommand* found = nullptr;
    if (encoder)
        for (const Metal::RecordedCommand& command : encoder->commands)
            if (command.kind == kind)
                found = &command;
    return found;
}

std::string MetalConsoleCapture::text;

namespace
{
int CaptureConsole(int, const char* format, va_list args)
{
    char line[4096];
    // vsnprintf cuts a longer message to 4095 characters and still terminates it.
    std::vsnprintf(line, sizeof(line), format, args);
    MetalConsoleCapture::text += line;
    return 0;
}
} // namespace

MetalConsoleCapture::MetalConsoleCapture()
{
    // Cleared at the start and not at the end, so the text can still be read after the capture is
    // gone.
    text.clear();
    SetPrintConsoleHook(&CaptureConsole);
}

MetalConsoleCapture::~MetalConsoleCapture()
{
    SetPrintConsoleHook(nullptr);
}
