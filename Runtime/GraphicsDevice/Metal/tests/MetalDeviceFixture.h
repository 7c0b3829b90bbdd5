#pragma once
// A Metal device made through device creation, with the shell played by the fixture: the
// system device and queue of the Metal layer, a drawable per frame, the frame preparation
// (counter, MetalBeginFrameRendering, BeginFrame) and the teardown (take, completion handler,
// commit). Also a small programmable scene: a position-and-colour mesh and its two programs.

#include "Platform/Metal/CommandBuffer.h"
#include "Platform/Metal/Device.h"
#include "Platform/Metal/Record.h"
#include "Runtime/GraphicsDevice/GpuProgramParameters.h"
#include "Runtime/GraphicsDevice/Metal/GfxDeviceMetal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace QuartzCore
{
class FrameworkBundle;
}

// Vertex program reading attributes 0 (position) and 1 (colour) with a 64-byte block.
extern const char kMetalSceneVertexText[];
// Fragment program passing the colour on, sampling texture 0.
extern const char kMetalSceneFragmentText[];

// The last command of that kind the encoder recorded, or null.
const Metal::RecordedCommand* LastCommandOf(const Metal::RecordedEncoder* encoder, Metal::CommandKind kind);

// Collects what is printed to the console while it lives.
class MetalConsoleCapture
{
public:
    MetalConsoleCapture();
    ~MetalConsoleCapture();
    static std::string text;
};

class MetalDeviceFixture : public ::testing::Test
{
public:
    void SetUp() override;
    void TearDown() override;

    // The shell's frame preparation and the player loop's frame begin.
    void PrepareFrame();
    // The player loop's frame end and present, then the shell's teardown of the frame.
    void FinishFrame();

    // The scene: programs current through SetShadersThreadable, then one draw of three vertices.
    void SetScenePrograms();
    void DrawScene(int32_t topology = kPrimitiveTriangles, int32_t count = 3, bool withColors = true);
    // The record of the command buffer being filled.
    const Metal::CommandBufferRecord* CurrentRecord() const;
    const Metal::RecordedEncoder* LastEncoder() const;
    std::string ValidationText() const;
    // Default states made current.
    void SetDefaultStates();

    GfxDeviceMetal* device = nullptr;
    Metal::Device* systemDevice = nullptr;
    Metal::CommandQueue* queue = nullptr;
    QuartzCore::FrameworkBundle* bundle = nullptr;
    RenderSurfaceMetal color;
    RenderSurfaceMetal depth;
    std::atomic<int32_t> frameCounter{0};
    std::vector<Metal::Ref<Metal::CommandBuffer>> committed;
    std::vector<Metal::Ref<Metal::Drawable>> drawables;
    Metal::Ref<Metal::Drawable> currentDrawable;
    int startFrameCalls = 0;
    bool os81 = true;
    // Frames whose completion handler ran, in order, and whether it ran on the layer's thread.
    std::vector<int32_t> completedFrames;
    std::atomic<bool> handlerOffLayerThread{false};
    int clearViewportCalls = 0;

    GpuProgram* vertexProgram = nullptr;
    GpuProgram* fragmentProgram = nullptr;
    GpuProgramParameters vertexParams;
    GpuProgramParameters fragmentParams;
    VertexBuffer* vertexBuffer = nullptr;
    VertexDeclaration* declaration = nullptr;
    VertexDeclaration* declarationWithoutColors = nullptr;

    static MetalDeviceFixture* current;
};
