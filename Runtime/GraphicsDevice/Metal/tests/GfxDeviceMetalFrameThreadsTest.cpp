// The frame protocol with the shell while the layer's thread completes frames behind the CPU.

#include "Runtime/GraphicsDevice/Metal/tests/MetalDeviceFixture.h"
#include "Runtime/GraphicsResources/Images/Image.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"

#include <gtest/gtest.h>

#include <vector>

using MetalFrameProtocolTest = MetalDeviceFixture;

// Repeated BeginFrame calls inside one frame must not start it again: the count stays at 1 until
// FinishFrame has closed the frame and the next PrepareFrame raises it to 2.
TEST_F(MetalFrameProtocolTest, StartFrameRenderingRunsOncePerCounter)
{
    PrepareFrame();
    device->BeginFrame();
    device->BeginFrame();
    EXPECT_EQ(startFrameCalls, 1);
    FinishFrame();
    PrepareFrame();
    EXPECT_EQ(startFrameCalls, 2);
    FinishFrame();
    Metal::WaitUntilAllCompleted();
    EXPECT_EQ(ValidationText(), "");
}

TEST_F(MetalFrameProtocolTest, TheHandlerStoresTheCompletedFrameOnTheLayersThread)
{
    // Held before the first commit; otherwise a frame could complete early and the -1 expected
    // below would depend on timing.
    Metal::HoldCompletions();
    for (int frame = 0; frame < 3; ++frame)
    {
        PrepareFrame();
        SetDefaultStates();
        const float black[4] = {0, 0, 0, 1};
        device->Clear(kGfxClearAll, black, 1.0f, 0);
        SetScenePrograms();
        DrawScene();
        FinishFrame();
    }
    // Three frames are committed but none has completed, so the ring still shows its value from
    // before any completion. Frames count from 1, so -1 can't be mistaken for one.
    EXPECT_EQ(device->GetConstantRing().GetCompletedFrame(), -1);
    Metal::ReleaseCompletions(1);
    // Releasing only permits the completion, which happens on another thread. Waiting on the first
    // frame's command buffer makes the next read deterministic, and the two frames still held keep
    // the value at 1.
    Metal::WaitUntilCompleted(committed[0].Get());
    EXPECT_EQ(device->GetConstantRing().GetCompletedFrame(), 1);
    Metal::ReleaseCompletions();
    Metal::WaitUntilAllCompleted();
    EXPECT_EQ(device->GetConstantRing().GetCompletedFrame(), 3);
    EXPECT_FALSE(handlerOffLayerThread.load());
    // The handler must run once per frame and in commit order, even though frames 2 and 3 were
    // released together.
    EXPECT_EQ(completedFrames, (std::vector<int32_t>{1, 2, 3}));
    for (const Metal::Ref<Metal::Drawable>& drawable : drawables)
        EXPECT_TRUE(Metal::IsPresented(drawable.Get()));
    EXPECT_EQ(ValidationText(), "");
}

// A screenshot needs finished pixels in the middle of a frame, so it has to commit the current
// command buffer, wait for it and let the frame go on in a new one. An earlier frame is left
// uncompleted to show that the wait gets past it.
TEST_F(MetalFrameProtocolTest, CaptureScreenshotCommitsWaitsAndTakesANewCommandBufferWhileFramesAreBehind)
{
    Metal::HoldCompletions();
    PrepareFrame();
    SetDefaultStates();
    SetScenePrograms();
    DrawScene();
    FinishFrame();
    PrepareFrame();
    SetDefaultStates();
    const float white[4] = {1, 1, 1, 1};
    device->Clear(kGfxClearAll, white, 1.0f, 0);
    // The reference keeps the old command buffer alive after the device has moved on. Its status
    // can still be read, and a new buffer cannot turn up at the same address and spoil the
    // comparison below.
    Metal::Ref<Metal::CommandBuffer> before(MetalCurrentCommandBuffer());
    std::vector<uint8_t> rgba(2 * 2 * 4, 0);
    ASSERT_TRUE(device->CaptureScreenshot(0, 0, 2, 2, rgba.data()));
    // the wait let the earlier frame through too
    EXPECT_EQ(Metal::GetStatus(before.Get()), Metal::CommandBufferStatus::Completed);
    EXPECT_EQ(Metal::GetStatus(committed[0].Get()), Metal::CommandBufferStatus::Completed);
    EXPECT_EQ(rgba[0], 255);
    EXPECT_NE(MetalCurrentCommandBuffer(), before.Get());
    SetScenePrograms();
    DrawScene();
    const Metal::RecordedEncoder* encoder = LastEncoder();
    ASSERT_NE(encoder, nullptr);
    // The frame resumes in a new encoder after the screenshot. It must load the attachment, since
    // clearing it would lose the white already drawn.
    EXPECT_EQ(encoder->colorAttachments[0].loadAction, Metal::LoadAction::Load);
    FinishFrame();
    Metal::ReleaseCompletions();
    Metal::WaitUntilAllCompleted();
    EXPECT_EQ(ValidationText(), "");
}

// Mixes offscreen drawing, dynamic vertex updates, a readback, sampling of a rendered target,
// immediate mode and a grab, all while completions are held back. The checks are that six frames
// complete and that the validation text stays empty.
TEST_F(MetalFrameProtocolTest, FramesOfEveryKindRunThreeBehindWithoutAValidationError)
{
    RenderSurfaceHandle target = device->CreateRenderColorSurface(device->CreateTextureID(), 16, 16, 1, 1, kTexDim2D,
                                                                  RenderTextureFormat(0), 0);
    RenderSurfaceHandle targetDepth = device->CreateRenderDepthSurface(0, 16, 16, 1, kTexDim2D, 2, 0);
    RenderSurfaceHandle grab = device->CreateRenderColorSurface(device->CreateTextureID(), 16, 16, 1, 1, kTexDim2D,
                                                                RenderTextureFormat(0), 0);
    VertexBuffer* dynamic = device->CreateVertexBuffer();
    std::vector<uint8_t> vertices(16 * 3, 0x3F);
    Metal::HoldCompletions();
    for (int frame = 0; frame < 6; ++frame)
    {
        // Frames 0 to 2 release nothing here. Frames 3, 4 and 5 let one completion through each
        // before they start, and the call after the loop frees whatever is still held.
        if (frame >= 3)
            Metal::ReleaseCompletions(1);
        PrepareFrame();
        SetDefaultStates();
        RenderTargetSetup offscreen;
        offscreen.color[0] = target.object;
        offscreen.depth = targetDepth.object;
        device->SetRenderTargets(offscreen);
        const float grey[4] = {0.5f, 0.5f, 0.5f, 1};
        device->Clear(kGfxClearAll, grey, 1.0f, 0);
        // The same buffer is rewritten every frame, possibly while earlier frames that drew from
        // it have not completed.
        device->UpdateVertexBuffer(dynamic, kBufferUsageDynamic, 0, uint32_t(vertices.size()), vertices.data());
        SetScenePrograms();
        VertexStream stream{dynamic, 16};
        DrawBuffersRange range;
        range.vertexCount = 3;
        device->DrawBuffers(nullptr, &stream, 1, &range, 1, declaration, vertexParams.GetChannelBindings());
        if (frame == 2)
        {
            std::vector<uint8_t> pixels(16 * 16 * 4, 0);
            ImageReference image(16, 16, 16 * 4, kTexFormatRGBA32, pixels.data());
            ASSERT_TRUE(device->ReadbackImage(image, 0, 0, 16, 16, 0, 0));
            // The grey clear of 0.5 is 127.5 in eight bits, so either 127 or 128 is accepted.
            EXPECT_NEAR(pixels[0], 128, 1);
            // Drawing again after the readback checks that the offscreen pass can continue once
            // the frame has been interrupted.
            SetScenePrograms();
            DrawScene();
        }
        RenderTargetSetup back;
        back.color[0] = MetalBackBufferColor();
        back.depth = MetalBackBufferDepth();
        device->SetRenderTargets(back);
        device->Clear(kGfxClearAll, grey, 1.0f, 0);
        // The target can be sampled now because the back buffer has replaced it as the attachment.
        device->SetTexture(kShaderFragment, 0, 0, target.object->textureID, kTexDim2D, 0.0f);
        SetScenePrograms();
        DrawScene();
        GpuProgram* none[kShaderTypeCount] = {};
        const GpuProgramParameters* noParams[kShaderTypeCount] = {};
        const uint8_t* noValues[kShaderTypeCount] = {};
        // With no program in any stage, the immediate triangle has to go through the
        // fixed-function path.
        device->SetShadersThreadable(none, noParams, noValues);
        device->ImmediateBegin(kPrimitiveTriangles, nullptr);
        for (int v = 0; v < 3; ++v)
            device->ImmediateVertex(float(v), 0, 0);
        device->ImmediateEnd();
        if (frame == 4)
            device->GrabIntoRenderTexture(grab, RenderSurfaceHandle(), 0, 0, 16, 16);
        FinishFrame();
    }
    Metal::ReleaseCompletions();
    Metal::WaitUntilAllCompleted();
    EXPECT_EQ(completedFrames.size(), 6u);
    EXPECT_EQ(ValidationText(), "");
    // The resources are destroyed only after the last completion, when no frame can still be using
    // them.
    device->DeleteVertexBuffer(dynamic);
    device->DestroyRenderSurface(target);
    device->DestroyRenderSurface(targetDepth);
    device->DestroyRenderSurface(grab);
}
