#pragma once
// What the device did in a frame: draw, batching and upload counters, and frame timing.

#include <cstdint>

class GfxDeviceStats
{
public:
    GfxDeviceStats();
    virtual ~GfxDeviceStats() = default;

    // Stores the screen figures; a negative byte count or sample count keeps the stored one.
    virtual void SetScreenParams(int width, int height, int backBytes, int frontBytes, int depthBytes, int samples);
    virtual void Reserved() {}

    // Zeroes every per-frame counter; screen figures and timers stay.
    void ResetFrame();
    void BeginFrameStats();
    void EndFrameStats();
    // Copies the per-frame counters, memory counters and both frame times.
    void CopyAllFrom(const GfxDeviceStats& other);
    // The group the render thread owns (used by the threaded client's synchronisation).
    void CopyRenderGroupFrom(const GfxDeviceStats& other);
    void ResetMainGroup();

    // Per drawn range: (1, primitives, primitives, vertices).
    void AddDrawCall(int primitives, int vertices);
    void AddBatch(int items, int primitives, int vertices);
    void AddStaticBatch(int drawCalls, int primitives, int vertices);

    // Render group, per frame.
    int32_t m_RenderTargetChanges = 0;
    int32_t m_VertexUploads = 0;
    int32_t m_VertexUploadBytes = 0;
    int32_t m_IndexUploads = 0;
    int32_t m_IndexUploadBytes = 0;
    int32_t m_Calls = 0;
    int32_t m_DrawCalls = 0;
    int32_t m_Primitives = 0;
    int32_t m_PrimitivesAgain = 0;
    int32_t m_Vertices = 0;
    int32_t m_Batches = 0;
    int32_t m_BatchedItems = 0;
    int32_t m_BatchedPrimitives = 0;
    int32_t m_BatchedVertices = 0;
    int32_t m_StaticBatches = 0;
    int32_t m_StaticBatchedDrawCalls = 0;
    int32_t m_StaticBatchedPrimitives = 0;
    int32_t m_StaticBatchedVertices = 0;
    int32_t m_SetPassCalls = 0;
    int32_t m_PresentCounterA = 0;
    int32_t m_PresentCounterB = 0;
    int64_t m_BatchingTime = 0;
    int32_t m_ExtraCounterA = 0;
    int32_t m_ExtraCounterB = 0;
    // Main group, per frame.
    int32_t m_ShadowCasters = 0;
    int32_t m_PresentCounterC = 0;
    int32_t m_PresentCounterD = 0;
    int64_t m_ScissoredDrawTime = 0;
    // Screen figures, kept across frames.
    int32_t m_ScreenWidth = 64;
    int32_t m_ScreenHeight = 64;
    int32_t m_FrontBytesPerPixel = 4;
    int32_t m_BackBytesPerPixel = 4;
    int32_t m_DepthBytesPerPixel = 4;
    int32_t m_Samples = 0;
    int32_t m_ScreenBytes = 49152;
    int32_t m_ReservedWords[2] = {0, 0};
    // Render group, per frame.
    int32_t m_MemoryCounters[16] = {};
    // Timers.
    double m_TimerStart = 0.0;
    float m_FrameTime = 0.0f;
    float m_RenderThreadTime = 0.0f;
    uint8_t m_TimerRunning = 0;
};
