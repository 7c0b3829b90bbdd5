#pragma once
// What tests read of the Metal layer: every command buffer's record of encoded commands, and the
// validation list, the misuses the layer found (as the platform's validation layer would stop on).

#include "Platform/Metal/Descriptors.h"
#include "Platform/Metal/Object.h"
#include "Platform/Metal/Types.h"

#include <string>
#include <vector>

namespace Metal
{
enum class CommandKind
{
    SetRenderPipelineState,
    SetDepthStencilState,
    SetStencilReferenceValue,
    SetCullMode,
    SetFrontFacingWinding,
    SetDepthBias,
    SetTriangleFillMode,
    SetViewport,
    SetScissorRect,
    SetVertexBuffer,
    SetFragmentBuffer,
    SetVertexTexture,
    SetFragmentTexture,
    SetVertexSamplerState,
    SetFragmentSamplerState,
    DrawPrimitives,
    DrawIndexedPrimitives,
    CopyFromTexture,
    GenerateMipmaps,
};

// One encoded command; only the fields its kind uses are set.
struct RecordedCommand
{
    CommandKind kind = CommandKind::DrawPrimitives;
    // Set...: what was set (state, buffer, texture, sampler; null when unset). Draws: the pipeline
    // in force. Index draws also keep the index buffer in `second`. Copies: source and destination.
    Ref<Object> object;
    Ref<Object> second;
    uint32_t index = 0;  // binding index
    size_t offset = 0;   // buffer offset; the index buffer offset of an indexed draw
    // The value set (cull mode, winding, fill mode, stencil reference); a draw's primitive type.
    uint32_t value = 0;
    uint32_t start = 0;  // first vertex
    uint32_t count = 0;  // vertex or index count
    IndexType indexType = IndexType::UInt16;
    // Viewport (x, y, width, height, near, far); scissor (x, y, width, height); depth bias (bias,
    // slope, clamp).
    double numbers[6] = {};
    // Copies.
    uint32_t sourceSlice = 0, sourceLevel = 0, destinationSlice = 0, destinationLevel = 0;
    Origin sourceOrigin, destinationOrigin;
    Size size;
    // Draws: the checksum of the bytes read when the draw was encoded, and whether the draw kept
    // every rule of the validation list.
    uint64_t checksum = 0;
    bool valid = true;
};

// A pass attachment as the encoder began with it.
struct RecordedAttachment
{
    Ref<Texture> texture;
    uint32_t level = 0, slice = 0, depthPlane = 0;
    LoadAction loadAction = LoadAction::DontCare;
    StoreAction storeAction = StoreAction::DontCare;
    Ref<Texture> resolveTexture;
    uint32_t resolveLevel = 0, resolveSlice = 0;
    ClearColor clearColor;
    double clearDepth = 1.0;
    uint32_t clearStencil = 0;
};

enum class EncoderKind
{
    Render,
    Blit,
};

struct RecordedEncoder
{
    EncoderKind kind = EncoderKind::Render;
    RecordedAttachment colorAttachments[kMaxColorAttachments];
    RecordedAttachment depthAttachment;
    RecordedAttachment stencilAttachment;
    std::vector<RecordedCommand> commands;
    bool ended = false;
};

struct CommandBufferRecord
{
    std::vector<RecordedEncoder> encoders;
    std::vector<Ref<Drawable>> presentedDrawables;
};

// The buffer's record, kept for as long as the buffer lives; null for null. Read it on the thread
// that encodes, or after the buffer completed.
const CommandBufferRecord* GetRecord(const CommandBuffer* buffer);
// Commands of that kind in the whole record.
int CountCommands(const CommandBufferRecord* record, CommandKind kind);

// --- Validation list -------------------------------------------------------------------------
enum class ValidationRule
{
    Encoder,  // encoder and commit order
    Pipeline, // stages, attributes, formats and samples against the pass
    Bounds,   // offsets, index ranges, binding indices, regions, short constant blocks
    Hazard,   // bytes a draw read changed before its command buffer completed
};

struct ValidationError
{
    ValidationRule rule;
    std::string message;
};

// Thread-safe; hazards are added on the layer's thread.
std::vector<ValidationError> GetValidationErrors();
size_t GetValidationErrorCount();
void ClearValidationErrors();
const char* GetValidationRuleName(ValidationRule rule);
} // namespace Metal
