/*
 * Draws through the device and then reads what the recorded encoders received, such as pipeline
 * descriptors, state commands and their values, together with the pipeline-cache entry count and
 * the frame's primitive count. Each test works on the fixture's device, programs and vertex
 * buffer: it opens a frame with PrepareFrame, sets the default states, and sets the scene programs
 * again ahead of every DrawScene. Recorded commands are inspected while the frame is still open,
 * before FinishFrame. Where a count is checked, it is often compared with one taken earlier in the
 * same test, so that only the change matters.
 */
#include "Platform/Metal/Descriptors.h"
#include "Runtime/GraphicsDevice/Metal/tests/MetalDeviceFixture.h"

#include <gtest/gtest.h>

#include <cstring>


namespace
{
// Goes from the encoder's last non-indexed draw to the pipeline state recorded with it, and from
// there to the descriptor it was built from. Answers null when there is no such draw, so callers
// assert on the result before reading it.
const Metal::RenderPipelineDescriptor* LastPipeline(const Metal::RecordedEncoder* encoder)
{
    const Metal::RecordedCommand* draw = LastCommandOf(encoder, Metal::CommandKind::DrawPrimitives);
    if (!draw)
        return nullptr;
    return Metal::GetDescriptor(static_cast<const Metal::RenderPipelineState*>(draw->object.Get()));
}
} // namespace

using MetalPipelineTest = MetalDeviceFixture;

// Depth write is part of the pipeline key, so changing it alone must add exactly one entry, and
// changing it back must add none.
TEST_F(MetalPipelineTest, DepthWriteAloneMakesTwoEntries)
{
    PrepareFrame();
    SetDefaultStates();
    SetScenePrograms();
    DrawScene();
    const size_t first = device->GetPipelineStateCount();
    GfxDepthState noWrite;
    noWrite.depthWrite = 0;
    device->SetDepthState(device->CreateDepthState(noWrite));
    SetScenePrograms();
    DrawScene();
    EXPECT_EQ(device->GetPipelineStateCount(), first + 1);
    // the same state again finds its entry
    device->SetDepthState(device->CreateDepthState(GfxDepthState()));
    SetScenePrograms();
    DrawScene();
    EXPECT_EQ(device->GetPipelineStateCount(), first + 1);
    FinishFrame();
    EXPECT_EQ(ValidationText(), "");
}

// Blending may stay off only when the blend is One/Zero and the whole mask is written. Mask 0 with
// the same factors turns it on with a write mask of 0, and SrcAlpha turns it on with the full mask
// of 15.
TEST_F(MetalPipelineTest, TheOpaqueBlendLeavesBlendingOffAndMaskZeroTurnsItOn)
{
    struct Case
    {
        uint32_t mask;
        uint8_t src;
        bool blending;
        uint32_t writeMask;
    };
    const Case cases[] = {{15, kBlendOne, false, 15}, {0, kBlendOne, true, 0}, {15, kBlendSrcAlpha, true, 15}};
    PrepareFrame();
    SetDefaultStates();
    for (const Case& c : cases)
    {
        GfxBlendState blend;
        blend.renderTargetWriteMask = c.mask;
        blend.srcBlend = c.src;
        // One pairs with Zero, which simply replaces the destination; SrcAlpha pairs with its
        // complement for ordinary transparency.
        blend.dstBlend = c.src == kBlendSrcAlpha ? kBlendOneMinusSrcAlpha : kBlendZero;
        device->SetBlendState(device->CreateBlendState(blend), 0.0f);
        SetScenePrograms();
        DrawScene();
        // The cases share one frame, so the last draw recorded is the one this case has just made.
        const Metal::RenderPipelineDescriptor* pipeline = LastPipeline(LastEncoder());
        ASSERT_NE(pipeline, nullptr);
        const Metal::RenderPipelineColorAttachmentDescriptor* attachment = pipeline->colorAttachments[0].Get();
        ASSERT_NE(attachment, nullptr);
        EXPECT_EQ(attachment->blendingEnabled, c.blending) << c.mask << " " << int(c.src);
        EXPECT_EQ(attachment->writeMask, c.writeMask) << c.mask;
        if (c.src == kBlendSrcAlpha)
        {
            EXPECT_EQ(attachment->sourceRGBBlendFactor, Metal::BlendFactor::SourceAlpha);
            EXPECT_EQ(attachment->destinationRGBBlendFactor, Metal::BlendFactor::OneMinusSourceAlpha);
        }
    }
    FinishFrame();
    EXPECT_EQ(ValidationText(), "");
}

// The vertex program reads a colour that the mesh does not have. Attribute 1 must then come from
// buffer 5, whose constant step function gives every vertex the same value.
TEST_F(MetalPipelineTest, ColourFromAMeshWithoutColoursBindsTheDefaultBufferAtFive)
{
    PrepareFrame();
    SetDefaultStates();
    SetScenePrograms();
    DrawScene(kPrimitiveTriangles, 3, false);
    const Metal::RenderPipelineDescriptor* pipeline = LastPipeline(LastEncoder());
    ASSERT_NE(pipeline, nullptr);
    const Metal::VertexAttributeDescriptor* colour = pipeline->vertexDescriptor->attributes[1].Get();
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->bufferIndex, 5u);
    EXPECT_EQ(colour->format, Metal::VertexFormat::Float4);
    const Metal::VertexBufferLayoutDescriptor* layout = pipeline->vertexDescriptor->layouts[5].Get();
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->stepFunction, Metal::VertexStepFunction::Constant);
    // The loop runs to the end and so keeps the last buffer bound at index 5, the one in effect
    // for the draw.
    const Metal::RecordedCommand* bind = nullptr;
    for (const Metal::RecordedCommand& command : LastEncoder()->commands)
        if (command.kind == Metal::CommandKind::SetVertexBuffer && command.index == 5)
            bind = &command;
    ASSERT_NE(bind, nullptr);
    // GetContents takes a non-const buffer, hence the cast; the contents are only read.
    const float* ones = static_cast<const float*>(Metal::GetContents(
        static_cast<Metal::Buffer*>(const_cast<Metal::Object*>(bind->object.Get()))));
    // The first and fourth floats are both 1, so a missing colour reads as full red with full
    // alpha rather than as zero.
    EXPECT_EQ(ones[0], 1.0f);
    EXPECT_EQ(ones[3], 1.0f);
    FinishFrame();
    EXPECT_EQ(ValidationText(), "");
}

// The two faces get different compare functions, so a swap shows in the descriptor: with the flip
// on, the front face holds Less before 8.1 and keeps its own Equal from 8.1.
TEST_F(MetalPipelineTest, StencilFacesSwapWithTheFlipBeforeEightPointOneOnly)
{
    GfxStencilState stencil;
    stencil.stencilEnable = 1;
    stencil.stencilFuncFront = kFuncEqual;
    stencil.stencilFuncBack = kFuncLess;
    for (bool os81 : {false, true})
    {
        // The loop variable hides the fixture's member of the same name, hence this->. It is set
        // before PrepareFrame so that the whole frame runs as that system.
        this->os81 = os81;
        PrepareFrame();
        SetDefaultStates();
        // a state of its own per system: the cache keeps the faces a key was made with
        stencil.readMask = os81 ? 0x0F : 0xF0;
        device->SetStencilState(device->CreateStencilState(stencil), 1);
        device->SetProjectionFlipY(!device->GetProjectionFlipY());
        // Whatever the call above leaves, the draw runs with the flip on.
        device->SetProjectionFlipY(true);
        SetScenePrograms();
        DrawScene();
        const Metal::RecordedCommand* set = LastCommandOf(LastEncoder(), Metal::CommandKind::SetDepthStencilState);
        ASSERT_NE(set, nullptr);
        const Metal::DepthStencilDescriptor* descriptor =
            Metal::GetDescriptor(static_cast<const Metal::DepthStencilState*>(set->object.Get()));
        ASSERT_NE(descriptor->frontFaceStencil.Get(), nullptr);
        const Metal::CompareFunction front = descriptor->frontFaceStencil->stencilCompareFunction;
        EXPECT_EQ(front, os81 ? Metal::CompareFunction::Equal : Metal::CompareFunction::Less) << os81;
        EXPECT_NE(std::string(Metal::GetLabel(set->object.Get())).find("DepthState_#"), std::string::npos);
        FinishFrame();
        // Put back so that the second system also starts its frame without the flip.
        device->SetProjectionFlipY(false);
    }
    EXPECT_EQ(ValidationText(), "");
}

TEST_F(MetalPipelineTest, PrimitiveCountsFollowTheTopology)
{
    struct Case
    {
        int32_t topology;
        int32_t count;
        int32_t primitives;
    };
    // Quads count two triangles for every four vertices, so 8 give 4. Separate triangles and lines
    // divide by 3 and 2, strips lose their first two vertices or first one (5 gives 3, 4 gives 3),
    // points count singly, and topology 6 counts nothing.
    const Case cases[] = {{kPrimitiveQuads, 8, 4}, {kPrimitiveTriangles, 6, 2}, {kPrimitiveTriangleStrip, 5, 3},
                          {kPrimitiveLines, 6, 3}, {kPrimitiveLineStrip, 4, 3}, {kPrimitivePoints, 5, 5},
                          {6, 6, 0}};
    PrepareFrame();
    SetDefaultStates();
    for (const Case& c : cases)
    {
        // The statistic adds up over the frame, so each case measures only its own increase.
        const int32_t before = device->GetFrameStats().m_Primitives;
        SetScenePrograms();
        DrawScene(c.topology, c.count);
        EXPECT_EQ(device->GetFrameStats().m_Primitives - before, c.primitives) << c.topology;
    }
    FinishFrame();
}

// With indices, this topology is taken as a plain triangle list: 6 indices are 6 / 3 = 2
// primitives, drawn as Triangle. The vertex-count rule of the non-indexed case would have given 3.
TEST_F(MetalPipelineTest, IndexedDrawOfTopologyTwoWithSixIndicesCountsTwoPrimitives)
{
    PrepareFrame();
    SetDefaultStates();
    SetScenePrograms();
    IndexBuffer* indices = device->CreateIndexBuffer();
    // Two triangles share the edge between vertices 1 and 2, so the highest index is 3 and a
    // vertex count of 4 covers them.
    const uint16_t data[6] = {0, 1, 2, 2, 1, 3};
    device->UpdateIndexBuffer(indices, kBufferUsageStatic, 0, sizeof(data), data);
    VertexStream stream;
    stream.buffer = vertexBuffer;
    stream.stride = 16;
    DrawBuffersRange range;
    range.topology = kPrimitiveQuads;
    range.indexCount = 6;
    range.vertexCount = 4;
    const int32_t before = device->GetFrameStats().m_Primitives;
    device->DrawBuffers(indices, &stream, 1, &range, 1, declaration, vertexParams.GetChannelBindings());
    EXPECT_EQ(device->GetFrameStats().m_Primitives - before, 2);
    const Metal::RecordedCommand* draw = LastCommandOf(LastEncoder(), Metal::CommandKind::DrawIndexedPrimitives);
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(draw->value, uint32_t(Metal::PrimitiveType::Triangle));
    FinishFrame();
    device->DeleteIndexBuffer(indices);
    EXPECT_EQ(ValidationText(), "");
}

// Cached pipelines must not outlive the program they were built from, so destroying it has to
// empty the cache here.
TEST_F(MetalPipelineTest, DestroyingAProgramRemovesItsPipelineEntries)
{
    PrepareFrame();
    SetDefaultStates();
    SetScenePrograms();
    DrawScene();
    ASSERT_EQ(device->GetPipelineStateCount(), 1u);
    // The frame is closed first, so the program is not destroyed in the middle of recording its
    // draw.
    FinishFrame();
    device->DestroyGpuProgram(vertexProgram);
    // The fixture's pointer would otherwise still name the destroyed program.
    vertexProgram = nullptr;
    // An entry left behind could match a new program created at the same address and give its
    // draws the old pipeline.
    EXPECT_EQ(device->GetPipelineStateCount(), 0u);
    // a new program, possibly at the freed address, builds a pipeline of its own
    SetScenePrograms();
    PrepareFrame();
    SetScenePrograms();
    DrawScene();
    EXPECT_EQ(device->GetPipelineStateCount(), 1u);
    FinishFrame();
    EXPECT_EQ(ValidationText(), "");
}

// A pipeline that cannot be built must cost one error and not one per draw, and a draw without a
// pipeline must never reach the encoder.
TEST_F(MetalPipelineTest, AFailedPipelineIsReportedOnceAndItsDrawsAreSkipped)
{
    PrepareFrame();
    SetDefaultStates();
    SetScenePrograms();
    // attribute 1 not fed: the bindings leave the colour input out of the descriptor
    VertexChannelBindings partial;
    partial.Bind(kShaderChannelVertex, 12);
    VertexStream stream;
    stream.buffer = vertexBuffer;
    stream.stride = 16;
    DrawBuffersRange range;
    range.vertexCount = 3;
    device->DrawBuffers(nullptr, &stream, 1, &range, 1, declaration, partial);
    // The repeated draw has the same key, so it must find the stored failure and not try to build
    // the pipeline again.
    device->DrawBuffers(nullptr, &stream, 1, &range, 1, declaration, partial);
    EXPECT_EQ(Metal::CountCommands(CurrentRecord(), Metal::CommandKind::DrawPrimitives), 0);
    // The failed pipeline takes up an entry too, which is how the second draw knows about it.
    EXPECT_EQ(device->GetPipelineStateCount(), 1u);
    size_t pipelineErrors = 0;
    // Only errors of the pipeline rule are counted, so an error of another kind would not change
    // the result.
    for (const Metal::ValidationError& error : Metal::GetValidationErrors())
        pipelineErrors += error.rule == Metal::ValidationRule::Pipeline ? 1 : 0;
    EXPECT_EQ(pipelineErrors, 1u);
    FinishFrame();
    // The error was provoked on purpose, so it is not left in the list.
    Metal::ClearValidationErrors();
}

// State already sent to the encoder is not sent again: two draws with the same raster state give
// one SetCullMode, and a later change to wireframe still gets through.
TEST_F(MetalPipelineTest, RasterStateReachesTheEncoderOnceUntilChanged)
{
    PrepareFrame();
    SetDefaultStates();
    GfxRasterState raster;
    raster.cullMode = kCullFront;
    raster.depthBias = 2;
    device->SetRasterState(device->CreateRasterState(raster));
    device->SetGlobalDepthBias(1.0f, 0.5f);
    SetScenePrograms();
    DrawScene();
    SetScenePrograms();
    DrawScene();
    EXPECT_EQ(Metal::CountCommands(CurrentRecord(), Metal::CommandKind::SetCullMode), 1);
    const Metal::RecordedCommand* bias = LastCommandOf(LastEncoder(), Metal::CommandKind::SetDepthBias);
    ASSERT_NE(bias, nullptr);
    // The state's own bias and the global one are added: 2 + 1 = 3. The slope is the global 0.5
    // alone, as the raster state here sets none.
    EXPECT_EQ(bias->numbers[0], 3.0);
    EXPECT_EQ(bias->numbers[1], 0.5);
    EXPECT_EQ(LastCommandOf(LastEncoder(), Metal::CommandKind::SetCullMode)->value, uint32_t(Metal::CullMode::Front));
    device->SetWireframe(true);
    SetScenePrograms();
    DrawScene();
    EXPECT_EQ(LastCommandOf(LastEncoder(), Metal::CommandKind::SetTriangleFillMode)->value,
              uint32_t(Metal::TriangleFillMode::Lines));
    FinishFrame();
}

TEST_F(MetalPipelineTest, TheRasterSwitchDrawsEdgesUntilSwitchedOff)
{
    PrepareFrame();
    SetDefaultStates();
    device->SetRasterState(device->CreateRasterState(GfxRasterState()));
    SetScenePrograms();
    DrawScene();
    // Looks up the newest fill mode at each call, so it follows the draws made in between. With no
    // such command it gives ~0u, which matches neither Fill nor Lines.
    const auto fillMode = [&] {
        const Metal::RecordedCommand* command = LastCommandOf(LastEncoder(), Metal::CommandKind::SetTriangleFillMode);
        return command != nullptr ? command->value : ~0u;
    };
    EXPECT_EQ(fillMode(), uint32_t(Metal::TriangleFillMode::Fill));
    // Taken after the first draw has sent Fill, so the checks below count only the changes made by
    // the switch.
    const int before = Metal::CountCommands(CurrentRecord(), Metal::CommandKind::SetTriangleFillMode);
    {
        // a plain byte of the device: the next draw sees it, the scope's end puts it back
        DeviceByteStateScope scope(*device);
        device->SetRasterSwitch(1);
        SetScenePrograms();
        DrawScene();
        EXPECT_EQ(fillMode(), uint32_t(Metal::TriangleFillMode::Lines));
        SetScenePrograms();
        DrawScene();
    }
    // Two draws inside the scope add a single command, since the second finds the mode already
    // set.
    EXPECT_EQ(Metal::CountCommands(CurrentRecord(), Metal::CommandKind::SetTriangleFillMode), before + 1);
    SetScenePrograms();
    DrawScene();
    EXPECT_EQ(fillMode(), uint32_t(Metal::TriangleFillMode::Fill));
    // Leaving the scope costs one more command, sent by the next draw and not by the scope itself.
    EXPECT_EQ(Metal::CountCommands(CurrentRecord(), Metal::CommandKind::SetTriangleFillMode), before + 2);
    FinishFrame();
}

// The reference is given only once, in the first frame. The second frame never sets the stencil
// state, so the 3 it sends must come from what the device remembered across the change of encoder.
TEST_F(MetalPipelineTest, TheStencilReferenceSurvivesInvalidation)
{
    PrepareFrame();
    SetDefaultStates();
    GfxStencilState stencil;
    stencil.stencilEnable = 1;
    device->SetStencilState(device->CreateStencilState(stencil), 3);
    SetScenePrograms();
    DrawScene();
    FinishFrame();
    // a new frame's encoder gets the state again, with the reference asked for, not -1
    PrepareFrame();
    SetScenePrograms();
    DrawScene();
    const Metal::RecordedCommand* reference =
        LastCommandOf(LastEncoder(), Metal::CommandKind::SetStencilReferenceValue);
    // A missing command would mean the new encoder was left with its own default reference, so its
    // presence is checked before its value.
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(reference->value, 3u);
    FinishFrame();
    EXPECT_EQ(ValidationText(), "");
}
