#pragma once
// Command queues, command buffers and their encoders, drawables, and the layer's GPU thread.
//
// Encoded commands are recorded (Record.h) and checked against the validation list as they are
// encoded. Committed command buffers complete in commit order on the layer's own thread, which
// then performs their work (a pass's Clear loads and multisample resolves, blit copies, mip
// generation; draws are recorded, not rasterised), checks each draw's hazard checksum, and runs
// the completed handlers. Tests may hold completions to keep the GPU behind.

#include "Platform/Metal/Descriptors.h"
#include "Platform/Metal/Object.h"
#include "Platform/Metal/Types.h"

#include <functional>

namespace Metal
{
// --- Queue and command buffer ----------------------------------------------------------------
CommandBuffer* NewCommandBuffer(CommandQueue* queue);
// Only one encoder of a command buffer may be open at a time; a second one, or one on a
// committed buffer, is an encoder error and answers null. The pass descriptor is copied.
RenderCommandEncoder* NewRenderCommandEncoder(CommandBuffer* buffer, const RenderPassDescriptor* pass);
BlitCommandEncoder* NewBlitCommandEncoder(CommandBuffer* buffer);
// Runs on the layer's thread once the buffer has completed, in the order added.
void AddCompletedHandler(CommandBuffer* buffer, std::function<void(CommandBuffer*)> handler);
// The drawable is presented when the buffer completes.
void PresentDrawable(CommandBuffer* buffer, Drawable* drawable);
// Committing with an open encoder, or twice, is an encoder error (the second commit is ignored).
void Commit(CommandBuffer* buffer);
// Blocks until the buffer has completed and its handlers have run. A held buffer is let through
// (with those committed before it): a CPU that waits lets the GPU catch up. Returns at once for a
// buffer never committed.
void WaitUntilCompleted(CommandBuffer* buffer);
CommandBufferStatus GetStatus(const CommandBuffer* buffer);

// --- Encoders -------------------------------------------------------------------------------
// Ending twice, or encoding after the end, is an encoder error.
void EndEncoding(CommandEncoder* encoder);

void SetRenderPipelineState(RenderCommandEncoder* encoder, RenderPipelineState* state);
void SetDepthStencilState(RenderCommandEncoder* encoder, DepthStencilState* state);
void SetStencilReferenceValue(RenderCommandEncoder* encoder, uint32_t value);
void SetCullMode(RenderCommandEncoder* encoder, CullMode mode);
void SetFrontFacingWinding(RenderCommandEncoder* encoder, Winding winding);
void SetDepthBias(RenderCommandEncoder* encoder, float depthBias, float slopeScale, float clamp);
void SetTriangleFillMode(RenderCommandEncoder* encoder, TriangleFillMode mode);
void SetViewport(RenderCommandEncoder* encoder, const Viewport& viewport);
void SetScissorRect(RenderCommandEncoder* encoder, const ScissorRect& rect);
// Indices and offsets are checked (bounds): an offset past the buffer's end or an index out of
// range is reported and nothing is bound.
void SetVertexBuffer(RenderCommandEncoder* encoder, Buffer* buffer, size_t offset, uint32_t index);
void SetFragmentBuffer(RenderCommandEncoder* encoder, Buffer* buffer, size_t offset, uint32_t index);
void SetVertexTexture(RenderCommandEncoder* encoder, Texture* texture, uint32_t index);
void SetFragmentTexture(RenderCommandEncoder* encoder, Texture* texture, uint32_t index);
void SetVertexSamplerState(RenderCommandEncoder* encoder, SamplerState* sampler, uint32_t index);
void SetFragmentSamplerState(RenderCommandEncoder* encoder, SamplerState* sampler, uint32_t index);
// A draw needs a pipeline whose formats and sample count match the pass, every vertex attribute's
// buffer bound and long enough, the index range inside the index buffer, and each stage's
// [[buffer(0)]] block bound and at least as long as its struct. Invalid draws are reported and
// still recorded. The bytes a draw reads are checksummed now and again at completion.
void DrawPrimitives(RenderCommandEncoder* encoder, PrimitiveType type, uint32_t vertexStart, uint32_t vertexCount);
void DrawIndexedPrimitives(RenderCommandEncoder* encoder, PrimitiveType type, uint32_t indexCount,
                           IndexType indexType, Buffer* indexBuffer, size_t indexBufferOffset);

// Regions are checked against both textures; formats must be equal.
void CopyFromTexture(BlitCommandEncoder* encoder, Texture* source, uint32_t sourceSlice, uint32_t sourceLevel,
                     Origin sourceOrigin, Size sourceSize, Texture* destination, uint32_t destinationSlice,
                     uint32_t destinationLevel, Origin destinationOrigin);
// Fills levels 1.. of every slice, each pixel the average of the 2x2 pixels above it.
void GenerateMipmaps(BlitCommandEncoder* encoder, Texture* texture);

// --- Drawables ------------------------------------------------------------------------------
// A drawable over a texture (the shell's layer vends them).
Drawable* NewDrawable(Texture* texture);
Texture* GetTexture(const Drawable* drawable);
// True once a command buffer that presents it has completed.
bool IsPresented(const Drawable* drawable);

// --- The layer's GPU thread -----------------------------------------------------------------
// While held, committed buffers wait, their work not done, until released.
void HoldCompletions();
// Lets every waiting buffer complete, in order, and ends the hold.
void ReleaseCompletions();
// Lets the oldest `count` waiting buffers complete; the hold stays.
void ReleaseCompletions(int count);
// Committed buffers that have not completed (their handlers not yet run).
int GetPendingCompletionCount();
// Blocks until every committed buffer has completed and the layer's thread holds none of them;
// call with completions released.
void WaitUntilAllCompleted();
// True on the layer's thread (inside completed handlers).
bool IsOnLayerThread();
} // namespace Metal
