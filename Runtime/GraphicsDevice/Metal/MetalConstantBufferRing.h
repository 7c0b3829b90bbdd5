#pragma once
// The ring of Metal buffers every draw's shader constants are taken from. A draw's constants are
// one 64-byte-aligned block of the current buffer: the vertex stage's part, then the fragment
// stage's, bound at buffer index 0 of each stage. Four buffers cycle, one per frame; a buffer the
// GPU may still read is replaced by a fresh one instead of being reused.

#include "Platform/Metal/Object.h"

#include <cstdint>

namespace Metal
{
class Device;
class Buffer;
class RenderCommandEncoder;
} // namespace Metal

class MetalConstantBufferRing
{
public:
    enum : int32_t
    {
        kBufferCount = 4,
        kBufferSize = 524288,
        kBlockAlignment = 64,
    };

    void Init(Metal::Device* device, int32_t frame);
    void StartFrame(int32_t frame);
    void NextBuffer();
    void BeginBlock();
    void ReserveStage(int32_t type, int32_t size);
    // False when the block cannot fit in one buffer or there is no buffer: the draw must not
    // write or bind it (it is reported once per call).
    bool AlignBlock();
    uint8_t* StageAddress(int32_t type) const;
    void BindStage(Metal::RenderCommandEncoder* encoder, int32_t type) const;
    void AdvanceBlock();
    // Written by the completion handler on the layer's thread once the GPU has read the frame's
    // buffers; release and acquire order those reads before the main thread rewrites the storage
    // it now takes for free.
    void SetCompletedFrame(int32_t frame) { __atomic_store_n(&m_CompletedFrame, frame, __ATOMIC_RELEASE); }
    int32_t GetCompletedFrame() const { return __atomic_load_n(&m_CompletedFrame, __ATOMIC_ACQUIRE); }
    void Release();

    // Whether the current block can be written (AlignBlock succeeded).
    bool IsBlockValid() const { return m_BlockValid; }
    int32_t GetFrame() const { return m_Frame; }
    int32_t GetBlockStart() const { return m_BlockStart; }
    int32_t GetBlockSize() const { return m_BlockSize; }
    int32_t GetStageOffset(int32_t type) const { return m_StageOffset[type]; }
    int32_t GetCurrentIndex() const { return m_Current; }
    Metal::Buffer* GetCurrentBuffer() const { return m_Buffers[m_Current].Get(); }
    Metal::Buffer* GetBuffer(int32_t index) const { return m_Buffers[index].Get(); }
    int32_t GetLastUseFrame(int32_t index) const { return m_LastUseFrame[index]; }
    // Tests: where the ring stands.
    void SetPositionForTesting(int32_t current, int32_t blockStart);
    void SetLastUseFrameForTesting(int32_t index, int32_t frame) { m_LastUseFrame[index] = frame; }

private:
    Metal::Device* m_Device = nullptr;
    int32_t m_BlockStart = 0;
    int32_t m_StageOffset[6] = {};
    int32_t m_BlockSize = 0;
    Metal::Ref<Metal::Buffer> m_Buffers[kBufferCount];
    uint8_t* m_Contents = nullptr;
    int32_t m_Current = 0;
    int32_t m_Frame = 0;
    // No frame has completed yet.
    int32_t m_CompletedFrame = -1;
    int32_t m_LastUseFrame[kBufferCount] = {};
    bool m_BlockValid = true;
};
