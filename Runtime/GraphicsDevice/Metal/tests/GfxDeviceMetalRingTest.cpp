/*
 * Checks the ring of buffers that holds the shader constants of each draw: where a block is
 * placed, when it moves to another buffer, and when a buffer may be reused. Some tests go through
 * the device with real draws, while others drive the ring directly by starting a frame, beginning
 * a block, reserving stage sizes and then aligning the block. Frame numbers connect the ring to
 * the GPU, because a slot last used in a frame that has not completed must not be overwritten.
 */
#include "Runtime/GraphicsDevice/Metal/tests/MetalDeviceFixture.h"

#include <gtest/gtest.h>

#include <cstring>

using MetalRingTest = MetalDeviceFixture;

TEST_F(MetalRingTest, AnUnchangedDrawsBlockIsACopyRightAfterTheLast)
{
    PrepareFrame();
    SetDefaultStates();
    SetScenePrograms();
    MetalConstantBufferRing& ring = device->GetConstantRing();
    std::memset(ring.StageAddress(kShaderVertex), 0x5A, 64);
    // Taken before the draw, which moves the block start on.
    const int32_t start = ring.GetBlockStart();
    // the draw writes its matrix over the first 64 bytes; the copy follows the block
    DrawScene();
    EXPECT_EQ(ring.GetBlockStart(), start + 64);
    const uint8_t* contents = static_cast<const uint8_t*>(Metal::GetContents(ring.GetCurrentBuffer()));
    // The first block still belongs to the recorded draw, so later constants need a copy of their
    // own; the copy must begin with the same 64 bytes.
    EXPECT_EQ(std::memcmp(contents + start, contents + start + 64, 64), 0);
    DrawScene();
    EXPECT_EQ(ring.GetBlockStart(), start + 128);
    FinishFrame();
    EXPECT_EQ(ValidationText(), "");
}

TEST_F(MetalRingTest, ABlockEndingAtTheBufferEndStaysAndOneByteMoreMoves)
{
    MetalConstantBufferRing& ring = device->GetConstantRing();
    for (int32_t extra : {0, 1})
    {
        ring.StartFrame(1);
        const int32_t slot = ring.GetCurrentIndex();
        // Leaves exactly 128 bytes in the current slot.
        ring.SetPositionForTesting(slot, MetalConstantBufferRing::kBufferSize - 128);
        ring.BeginBlock();
        // With extra 0 the stages ask for 64 + 64 = 128 bytes, which just fit. With extra 1 the
        // first stage asks for 65, and the later request of 64 for the second takes the block past
        // 128.
        ring.ReserveStage(1, 128 - 64 + extra);
        ring.ReserveStage(2, 64 - extra);
        if (extra)
            ring.ReserveStage(2, 64);
        // Succeeds in both cases, because moving to the next slot is a normal result and not a
        // failure.
        ASSERT_TRUE(ring.AlignBlock());
        if (extra == 0)
        {
            EXPECT_EQ(ring.GetCurrentIndex(), slot);
            EXPECT_EQ(ring.GetBlockStart() + ring.GetBlockSize(), MetalConstantBufferRing::kBufferSize);
        }
        else
        {
            EXPECT_NE(ring.GetCurrentIndex(), slot);
            EXPECT_EQ(ring.GetBlockStart(), 0);
        }
    }
}

TEST_F(MetalRingTest, AnOversizedBlockIsRejectedAndItsDrawSkipped)
{
    PrepareFrame();
    SetDefaultStates();
    vertexParams.AddConstantBuffer(2, 0, 0);
    GpuProgramParameters big;
    // One byte more than a whole buffer, so not even an empty slot could hold the block.
    big.AddConstantBuffer(1, MetalConstantBufferRing::kBufferSize + 1, 0);
    big.GetChannelBindings() = vertexParams.GetChannelBindings();
    SetScenePrograms();
    GpuProgram* programs[kShaderTypeCount] = {nullptr, vertexProgram, fragmentProgram, nullptr, nullptr, nullptr};
    const GpuProgramParameters* params[kShaderTypeCount] = {nullptr, &big, &fragmentParams, nullptr, nullptr, nullptr};
    const uint8_t* values[kShaderTypeCount] = {};
    device->SetShadersThreadable(programs, params, values);
    EXPECT_FALSE(device->GetConstantRing().IsBlockValid());
    DrawScene();
    EXPECT_EQ(Metal::CountCommands(CurrentRecord(), Metal::CommandKind::DrawPrimitives), 0);
    // The rejection lasts only until programs with a block that fits are set, so this draw is
    // recorded again.
    SetScenePrograms();
    DrawScene();
    EXPECT_EQ(Metal::CountCommands(CurrentRecord(), Metal::CommandKind::DrawPrimitives), 1);
    FinishFrame();
    EXPECT_EQ(ValidationText(), "");
}

TEST_F(MetalRingTest, ASlotTheGpuMayStillReadIsReplacedAndACompletedOneReused)
{
    struct Case
    {
        int32_t completed;
        bool replaced;
    };
    // The slots were last used in frame 11. With frame 10 completed the GPU may still read them,
    // so the buffer is exchanged; with frame 11 completed it is kept.
    for (const Case& c : {Case{10, true}, Case{11, false}})
    {
        MetalConstantBufferRing& ring = device->GetConstantRing();
        // StartFrame advances by one slot, so calling it once per slot visits them all.
        for (int i = 0; i < MetalConstantBufferRing::kBufferCount; ++i)
            ring.StartFrame(11);
        const int32_t next = (ring.GetCurrentIndex() + 1) % MetalConstantBufferRing::kBufferCount;
        // every slot now exists and was last used in frame 11
        Metal::Buffer* old = ring.GetBuffer(next);
        ASSERT_NE(old, nullptr);
        ring.SetCompletedFrame(c.completed);
        ring.StartFrame(12);
        ASSERT_EQ(ring.GetCurrentIndex(), next);
        EXPECT_EQ(ring.GetBuffer(next) != old, c.replaced) << c.completed;
        if (c.replaced)
        {
            EXPECT_STREQ(Metal::GetLabel(ring.GetBuffer(next)), "ConstBuffer_12");
        }
        EXPECT_EQ(ring.GetLastUseFrame(next), 12);
        // let every slot be reused for the next case
        ring.SetCompletedFrame(100);
    }
}

TEST_F(MetalRingTest, ThreeHeldFramesShowNoHazard)
{
    Metal::HoldCompletions();
    for (int frame = 0; frame < 3; ++frame)
    {
        PrepareFrame();
        SetDefaultStates();
        const float black[4] = {0, 0, 0, 1};
        device->Clear(kGfxClearAll, black, 1.0f, 0);
        for (int draw = 0; draw < 4; ++draw)
        {
            Matrix4x4f world;
            world.SetIdentity();
            // Gives each of the twelve draws its own value, 0 to 3, 10 to 13 and 20 to 23, so no
            // two draws have the same constants.
            world.GetPtr()[12] = float(frame * 10 + draw);
            device->SetWorldMatrix(world);
            SetScenePrograms();
            DrawScene();
        }
        FinishFrame();
    }
    // All three frames are outstanding at once, which is the situation the hazard check needs.
    EXPECT_EQ(Metal::GetPendingCompletionCount(), 3);
    Metal::ReleaseCompletions();
    Metal::WaitUntilAllCompleted();
    EXPECT_EQ(completedFrames.size(), 3u);
    // Frames are numbered from 1, so the third completion reports 3.
    EXPECT_EQ(device->GetConstantRing().GetCompletedFrame(), 3);
    EXPECT_EQ(ValidationText(), "");
}
