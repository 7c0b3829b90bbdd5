/*
 * Hands out constant blocks from a cycle of shared-storage Metal buffers, with the write position,
 * stage offsets and block size as the state all methods share. Per draw the order is BeginBlock,
 * ReserveStage for each stage, AlignBlock, then writes through StageAddress and BindStage.
 * AdvanceBlock moves on to a copy of the block, so constants already bound stay untouched while
 * the next ones are written. StartFrame must run before a frame's first block.
 */
#include "Runtime/GraphicsDevice/Metal/MetalConstantBufferRing.h"

#include "Platform/Metal/CommandBuffer.h"
#include "Platform/Metal/Device.h"
#include "Runtime/PlatformServices/Log.h"

#include <cstdio>
#include <cstring>

void MetalConstantBufferRing::Init(Metal::Device* device, int32_t frame)
{
    m_Device = device;
    // the first StartFrame moves on to slot 0
    m_Current = kBufferCount - 1;
    StartFrame(frame);
}

void MetalConstantBufferRing::StartFrame(int32_t frame)
{
    // Set before NextBuffer, which labels new buffers with m_Frame and stamps it as the slot's
    // last use.
    m_Frame = frame;
    NextBuffer();
    std::memset(m_StageOffset, 0, sizeof(m_StageOffset));
    m_BlockSize = 0;
    m_BlockValid = true;
}

void MetalConstantBufferRing::NextBuffer()
{
    m_Current = (m_Current + 1) % kBufferCount;
    // A slot last used in frame 5 is reused once frame 5 has completed; while only frame 4 has,
    // the difference is 1 and a new buffer takes the slot.
    if (!m_Buffers[m_Current] || m_LastUseFrame[m_Current] - GetCompletedFrame() > 0)
    {
        Metal::Buffer* buffer = Metal::NewBuffer(m_Device, kBufferSize, Metal::kResourceStorageModeShared);
        char label[32];
        std::snprintf(label, sizeof(label), "ConstBuffer_%i", m_Frame);
        Metal::SetLabel(buffer, label);
        // the layer keeps the old buffer alive for command buffers that still read it
        m_Buffers[m_Current] = Metal::Ref<Metal::Buffer>::Adopt(buffer);
    }
    m_LastUseFrame[m_Current] = m_Frame;
    m_Contents = static_cast<uint8_t*>(Metal::GetContents(m_Buffers[m_Current].Get()));
    m_BlockStart = 0;
}

void MetalConstantBufferRing::BeginBlock()
{
    // Steps past the previous block. After a failed AlignBlock the size is 0, so the position
    // stays put.
    m_BlockStart += m_BlockSize;
    std::memset(m_StageOffset, 0, sizeof(m_StageOffset));
    m_BlockSize = 0;
    m_BlockValid = true;
}

void MetalConstantBufferRing::ReserveStage(int32_t type, int32_t size)
{
    if (type < 0 || type >= 6 || size < 0)
        return;
    m_StageOffset[type] = m_BlockSize;
    // a size past the buffer makes the block invalid at AlignBlock; keep the sum from overflowing
    const int64_t total = int64_t(m_BlockSize) + size;
    // The cap, 524352, is a multiple of 64, so rounding keeps it above 524288 and AlignBlock still
    // rejects the block.
    m_BlockSize = total > int64_t(kBufferSize) + kBlockAlignment ? kBufferSize + kBlockAlignment : int32_t(total);
}

bool MetalConstantBufferRing::AlignBlock()
{
    // Rounds up to the alignment: 100 becomes 128, and 128 stays 128.
    m_BlockSize = (m_BlockSize + kBlockAlignment - 1) / kBlockAlignment * kBlockAlignment;
    if (m_BlockSize > kBufferSize)
    {
        char text[128];
        std::snprintf(text, sizeof(text), "Metal: constant block of %i bytes is larger than a constant buffer (%i)",
                      m_BlockSize, int32_t(kBufferSize));
        ErrorString(text);
        // nothing of it is written, bound or advanced
        m_BlockSize = 0;
        m_BlockValid = false;
        return false;
    }
    // Stage offsets are relative to the block start, so they still hold after NextBuffer resets
    // that start to 0.
    if (m_BlockStart + m_BlockSize > kBufferSize)
        NextBuffer();
    if (!m_Contents)
    {
        ErrorString("Metal: no constant buffer to write the draw's constants into");
        m_BlockSize = 0;
        m_BlockValid = false;
        return false;
    }
    m_BlockValid = true;
    return true;
}

uint8_t* MetalConstantBufferRing::StageAddress(int32_t type) const
{
    if (!m_Contents || !m_BlockValid)
        return nullptr;
    return m_Contents + m_BlockStart + m_StageOffset[type];
}

void MetalConstantBufferRing::BindStage(Metal::RenderCommandEncoder* encoder, int32_t type) const
{
    if (!m_BlockValid)
        return;
    if (type == 1)
        Metal::SetVertexBuffer(encoder, GetCurrentBuffer(), size_t(m_BlockStart + m_StageOffset[1]), 0);
    else
        Metal::SetFragmentBuffer(encoder, GetCurrentBuffer(), size_t(m_BlockStart + m_StageOffset[2]), 0);
}

void MetalConstantBufferRing::AdvanceBlock()
{
    const int32_t size = m_BlockSize;
    if (size == 0 || !m_BlockValid)
        return;
    const int32_t old = m_BlockStart;
    m_BlockStart += size;
    // With 256-byte blocks, a block at 524032 ends exactly at the buffer's end; its copy would not
    // fit, so it goes to offset 0 of the next buffer.
    if (m_BlockStart + size <= kBufferSize)
    {
        std::memcpy(m_Contents + m_BlockStart, m_Contents + old, size_t(size));
        return;
    }
    Metal::Ref<Metal::Buffer> held = m_Buffers[m_Current];
    const uint8_t* heldContents = m_Contents;
    NextBuffer();
    if (m_Contents && heldContents)
        std::memcpy(m_Contents, heldContents + old, size_t(size));
}

void MetalConstantBufferRing::Release()
{
    for (auto& buffer : m_Buffers)
        buffer.Reset();
    m_Device = nullptr;
    m_BlockStart = 0;
    std::memset(m_StageOffset, 0, sizeof(m_StageOffset));
    m_BlockSize = 0;
    m_Contents = nullptr;
    m_Current = 0;
    m_Frame = 0;
    // Back to the initial value, so frame numbers from before the release don't make a later
    // buffer look free.
    SetCompletedFrame(-1);
    std::memset(m_LastUseFrame, 0, sizeof(m_LastUseFrame));
    m_BlockValid = true;
}

void MetalConstantBufferRing::SetPositionForTesting(int32_t current, int32_t blockStart)
{
    m_Current = current;
    m_Contents = static_cast<uint8_t*>(Metal::GetContents(m_Buffers[m_Current].Get()));
    m_BlockStart = blockStart;
}
