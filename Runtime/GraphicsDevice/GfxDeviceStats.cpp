/*
 * Gathers a frame's counters, measures its time and works out the memory the screen takes. The
 * counters grow until ResetFrame() clears them. They form a render group and a main group, which
 * can be copied or cleared apart, so a new counter has to be added to the reset and to the copy of
 * its own group. BeginFrameStats() must come before EndFrameStats(), which measures from the start
 * time it stored.
 */
#include "Runtime/GraphicsDevice/GfxDeviceStats.h"

#include "Runtime/PlatformServices/TimeSinceStartup.h"

#include <algorithm>
#include <cstring>

GfxDeviceStats::GfxDeviceStats() = default;

void GfxDeviceStats::SetScreenParams(int width, int height, int backBytes, int frontBytes, int depthBytes, int samples)
{
    m_ScreenWidth = width;
    m_ScreenHeight = height;
    if (backBytes >= 0)
        m_BackBytesPerPixel = backBytes;
    if (frontBytes >= 0)
        m_FrontBytesPerPixel = frontBytes;
    if (depthBytes >= 0)
        m_DepthBytesPerPixel = depthBytes;
    if (samples >= 0)
        m_Samples = samples;
    // The front buffer counts once, back and depth once per sample, and 0 samples count as 1. For
    // 1024 x 768 with 4 bytes each and 4 samples this is 786432 * (4 + 4 * 8) = 28311552. Widening
    // the width first makes the whole product 64-bit.
    const int64_t bytes = int64_t(width) * height *
                          (m_FrontBytesPerPixel + std::max(m_Samples, 1) * (m_BackBytesPerPixel + m_DepthBytesPerPixel));
    m_ScreenBytes = static_cast<int32_t>(bytes);
}

void GfxDeviceStats::ResetFrame()
{
    m_RenderTargetChanges = m_VertexUploads = m_VertexUploadBytes = m_IndexUploads = m_IndexUploadBytes = 0;
    m_Calls = m_DrawCalls = m_Primitives = m_PrimitivesAgain = m_Vertices = 0;
    m_Batches = m_BatchedItems = m_BatchedPrimitives = m_BatchedVertices = 0;
    m_StaticBatches = m_StaticBatchedDrawCalls = m_StaticBatchedPrimitives = m_StaticBatchedVertices = 0;
    m_SetPassCalls = m_PresentCounterA = m_PresentCounterB = 0;
    m_BatchingTime = 0;
    m_ExtraCounterA = m_ExtraCounterB = 0;
    ResetMainGroup();
    std::memset(m_MemoryCounters, 0, sizeof(m_MemoryCounters));
}

void GfxDeviceStats::ResetMainGroup()
{
    m_ShadowCasters = m_PresentCounterC = m_PresentCounterD = 0;
    m_ScissoredDrawTime = 0;
}

void GfxDeviceStats::BeginFrameStats()
{
    m_TimerRunning = 1;
    m_TimerStart = GetTimeSinceStartup();
}

void GfxDeviceStats::EndFrameStats()
{
    m_TimerRunning = 0;
    // Adds to the stored time, so several begin and end pairs sum up, and ResetFrame() does not
    // clear it. Subtracting as double before narrowing keeps a short interval exact enough late in
    // a long run.
    m_FrameTime += static_cast<float>(GetTimeSinceStartup() - m_TimerStart);
}

// Takes the render thread's time along but leaves the main group and m_FrameTime of this object as
// they are.
void GfxDeviceStats::CopyRenderGroupFrom(const GfxDeviceStats& o)
{
    m_RenderTargetChanges = o.m_RenderTargetChanges;
    m_VertexUploads = o.m_VertexUploads;
    m_VertexUploadBytes = o.m_VertexUploadBytes;
    m_IndexUploads = o.m_IndexUploads;
    m_IndexUploadBytes = o.m_IndexUploadBytes;
    m_Calls = o.m_Calls;
    m_DrawCalls = o.m_DrawCalls;
    m_Primitives = o.m_Primitives;
    m_PrimitivesAgain = o.m_PrimitivesAgain;
    m_Vertices = o.m_Vertices;
    m_Batches = o.m_Batches;
    m_BatchedItems = o.m_BatchedItems;
    m_BatchedPrimitives = o.m_BatchedPrimitives;
    m_BatchedVertices = o.m_BatchedVertices;
    m_StaticBatches = o.m_StaticBatches;
    m_StaticBatchedDrawCalls = o.m_StaticBatchedDrawCalls;
    m_StaticBatchedPrimitives = o.m_StaticBatchedPrimitives;
    m_StaticBatchedVertices = o.m_StaticBatchedVertices;
    m_SetPassCalls = o.m_SetPassCalls;
    m_PresentCounterA = o.m_PresentCounterA;
    m_PresentCounterB = o.m_PresentCounterB;
    m_BatchingTime = o.m_BatchingTime;
    m_ExtraCounterA = o.m_ExtraCounterA;
    m_ExtraCounterB = o.m_ExtraCounterB;
    std::memcpy(m_MemoryCounters, o.m_MemoryCounters, sizeof(m_MemoryCounters));
    m_RenderThreadTime = o.m_RenderThreadTime;
}

// Screen figures, m_TimerStart and m_TimerRunning are not copied, so a measurement running in this
// object goes on undisturbed.
void GfxDeviceStats::CopyAllFrom(const GfxDeviceStats& o)
{
    CopyRenderGroupFrom(o);
    m_ShadowCasters = o.m_ShadowCasters;
    m_PresentCounterC = o.m_PresentCounterC;
    m_PresentCounterD = o.m_PresentCounterD;
    m_ScissoredDrawTime = o.m_ScissoredDrawTime;
    m_FrameTime = o.m_FrameTime;
}

// AddDrawCall(12, 24) adds 1 draw call, 12 to both primitive counters and 24 vertices; m_Calls is
// left to others.
void GfxDeviceStats::AddDrawCall(int primitives, int vertices)
{
    ++m_DrawCalls;
    m_Primitives += primitives;
    m_PrimitivesAgain += primitives;
    m_Vertices += vertices;
}

// Touches only the batch counters; the draw itself has to be counted through AddDrawCall().
void GfxDeviceStats::AddBatch(int items, int primitives, int vertices)
{
    ++m_Batches;
    m_BatchedItems += items;
    m_BatchedPrimitives += primitives;
    m_BatchedVertices += vertices;
}

void GfxDeviceStats::AddStaticBatch(int drawCalls, int primitives, int vertices)
{
    ++m_StaticBatches;
    m_StaticBatchedDrawCalls += drawCalls;
    m_StaticBatchedPrimitives += primitives;
    m_StaticBatchedVertices += vertices;
}
