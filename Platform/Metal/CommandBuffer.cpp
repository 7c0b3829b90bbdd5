/*
 * Records rendering and copy work into command buffers, checking calls as they are encoded, and
 * hands the result over at Commit. Starting an encoder appends a RecordedEncoder to the buffer;
 * later calls reach it through Encoding and append commands to it. Render encoders also mirror the
 * pipeline and buffer bindings, which DrawChecker uses to validate draws and to hash the memory
 * they read. One encoder may be open at a time, and it must be ended before the commit. A draw
 * that fails its checks is still recorded, marked invalid, whereas a rejected binding or copy is
 * dropped.
 */
#include "Platform/Metal/CommandBuffer.h"

#include "Platform/Metal/Device.h"
#include "Platform/Metal/Internal/Objects.h"
#include "Platform/Metal/Internal/PixelFormats.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace Metal
{
using namespace Internal;

namespace
{
CommandBufferImpl* Impl(CommandBuffer* buffer)
{
    return static_cast<CommandBufferImpl*>(buffer);
}

// Copies the fields that all attachment kinds share; NewRenderCommandEncoder adds the clear value,
// whose type differs. A null descriptor gives a default record, which stands for an unused slot.
RecordedAttachment RecordAttachment(const RenderPassAttachmentDescriptor* attachment)
{
    RecordedAttachment record;
    if (attachment == nullptr)
        return record;
    record.texture = attachment->texture;
    record.level = attachment->level;
    record.slice = attachment->slice;
    record.depthPlane = attachment->depthPlane;
    record.loadAction = attachment->loadAction;
    record.storeAction = attachment->storeAction;
    record.resolveTexture = attachment->resolveTexture;
    record.resolveLevel = attachment->resolveLevel;
    record.resolveSlice = attachment->resolveSlice;
    return record;
}

} // namespace

// Tells whether a requested multisample resolve can be carried out. With no resolving store
// action, or with either texture missing, there is nothing to fit and the answer is true, so
// callers need no check of their own.
bool Internal::ResolveFits(const RecordedAttachment& attachment)
{
    const bool resolves = attachment.storeAction == StoreAction::MultisampleResolve ||
                          attachment.storeAction == StoreAction::StoreAndMultisampleResolve;
    if (!resolves || !attachment.texture || !attachment.resolveTexture)
        return true;
    const TextureImpl& from = *static_cast<const TextureImpl*>(attachment.texture.Get());
    const TextureImpl& to = *static_cast<const TextureImpl*>(attachment.resolveTexture.Get());
    // Each level is compared with its texture's level count before it reaches LevelDepth or
    // LevelImageBytes. Level 3 of a texture with 3 levels stops at the second test, as the last
    // valid one is 2.
    return from.format == to.format && attachment.level < from.levelCount && attachment.resolveLevel < to.levelCount &&
           attachment.slice < from.SliceCount() && attachment.resolveSlice < to.SliceCount() &&
           attachment.depthPlane < from.LevelDepth(attachment.level) &&
           from.LevelImageBytes(attachment.level) == to.LevelImageBytes(attachment.resolveLevel);
}

namespace
{
// An attachment's level, slice and plane inside its texture (and resolve texture); reports the
// ones outside.
void CheckAttachment(const RecordedAttachment& attachment, const char* name, uint32_t index)
{
    auto inside = [](const Texture* texture, uint32_t level, uint32_t slice, uint32_t plane)
    {
        const TextureImpl* impl = static_cast<const TextureImpl*>(texture);
        return impl == nullptr ||
               (level < impl->levelCount && slice < impl->SliceCount() && plane < impl->LevelDepth(level));
    };
    if (!inside(attachment.texture.Get(), attachment.level, attachment.slice, attachment.depthPlane))
        AddValidationError(ValidationRule::Bounds,
                           Format("renderCommandEncoder: %s attachment %u: level %u, slice %u, plane %u are outside "
                                  "texture %s",
                                  name, index, attachment.level, attachment.slice, attachment.depthPlane,
                                  NameOf(attachment.texture.Get()).c_str()));
    // A resolve target has no plane of its own, so 0 is passed. ResolveFits runs only once these
    // indices are inside, so a bad resolve index is reported once.
    if (!inside(attachment.resolveTexture.Get(), attachment.resolveLevel, attachment.resolveSlice, 0))
        AddValidationError(ValidationRule::Bounds,
                           Format("renderCommandEncoder: %s attachment %u: resolve level %u, slice %u are outside "
                                  "texture %s",
                                  name, index, attachment.resolveLevel, attachment.resolveSlice,
                                  NameOf(attachment.resolveTexture.Get()).c_str()));
    else if (!ResolveFits(attachment))
        AddValidationError(ValidationRule::Bounds,
                           Format("renderCommandEncoder: %s attachment %u: texture %s cannot resolve into %s (format "
                                  "or size differ)",
                                  name, index, NameOf(attachment.texture.Get()).c_str(),
                                  NameOf(attachment.resolveTexture.Get()).c_str()));
}

// Whether a new encoder may begin on the buffer; reports why not.

bool MayBeginEncoder(CommandBufferImpl& buffer, const char* what)
{
    // The record must not grow after a commit, since another thread owns it from then on. A second
    // open encoder is refused as well; in both cases the caller gets a null encoder.
    if (buffer.committed)
    {
        AddValidationError(ValidationRule::Encoder,
                           Format("%s: command buffer %s was already committed", what, NameOf(&buffer).c_str()));
        return false;
    }
    if (buffer.openEncoder != nullptr)
    {
        AddValidationError(ValidationRule::Encoder,
                           Format("%s: command buffer %s still has an encoder open (endEncoding was not called)",
                                  what, NameOf(&buffer).c_str()));
        return false;
    }
    return true;
}
} // namespace

CommandBuffer* NewCommandBuffer(CommandQueue* queue)
{
    if (queue == nullptr)
        return nullptr;
    CommandBufferImpl* buffer = new CommandBufferImpl;
    buffer->queue.Reset(queue);
    return buffer;
}

// Takes a snapshot of the pass: levels, slices, actions and clear values are copied, so changing
// the descriptor afterwards does not alter this encoder. Formats and sample count are kept for
// CheckPipeline to compare at each draw. An attachment out of range is reported, yet the encoder
// is still created.
RenderCommandEncoder* NewRenderCommandEncoder(CommandBuffer* commandBuffer, const RenderPassDescriptor* pass)
{
    if (commandBuffer == nullptr || pass == nullptr)
        return nullptr;
    CommandBufferImpl& buffer = *Impl(commandBuffer);
    if (!MayBeginEncoder(buffer, "renderCommandEncoder"))
        return nullptr;
    RenderEncoderImpl* encoder = new RenderEncoderImpl;
    encoder->buffer.Reset(commandBuffer);
    // The size before the push_back below is the index of the record about to be added. Unlike a
    // pointer, an index stays right if the list moves its elements as it grows.
    encoder->encoderIndex = buffer.record.encoders.size();
    RecordedEncoder record;
    record.kind = EncoderKind::Render;
    bool sampleCountKnown = false;
    // The first texture found decides the sample count, in the order colour 0 upwards, depth,
    // stencil. With colour 0 empty and a 4-sample texture in colour 1, the count is 4.
    auto noteTexture = [&](const Texture* texture)
    {
        if (texture != nullptr && !sampleCountKnown)
        {
            encoder->sampleCount = GetSampleCount(texture);
            sampleCountKnown = true;
        }
    };
    for (uint32_t i = 0; i < kMaxColorAttachments; ++i)
    {
        const RenderPassColorAttachmentDescriptor* attachment = pass->colorAttachments[i].Get();
        record.colorAttachments[i] = RecordAttachment(attachment);
        if (attachment != nullptr)
            record.colorAttachments[i].clearColor = attachment->clearColor;
        encoder->colorFormats[i] = GetPixelFormat(record.colorAttachments[i].texture.Get());
        noteTexture(record.colorAttachments[i].texture.Get());
    }
    record.depthAttachment = RecordAttachment(pass->depthAttachment.Get());
    if (pass->depthAttachment)
        record.depthAttachment.clearDepth = pass->depthAttachment->clearDepth;
    encoder->depthFormat = GetPixelFormat(record.depthAttachment.texture.Get());
    noteTexture(record.depthAttachment.texture.Get());
    record.stencilAttachment = RecordAttachment(pass->stencilAttachment.Get());
    if (pass->stencilAttachment)
        record.stencilAttachment.clearStencil = pass->stencilAttachment->clearStencil;
    encoder->stencilFormat = GetPixelFormat(record.stencilAttachment.texture.Get());
    noteTexture(record.stencilAttachment.texture.Get());
    for (uint32_t i = 0; i < kMaxColorAttachments; ++i)
        CheckAttachment(record.colorAttachments[i], "colour", i);
    CheckAttachment(record.depthAttachment, "depth", 0);
    CheckAttachment(record.stencilAttachment, "stencil", 0);
    buffer.record.encoders.push_back(std::move(record));
    buffer.openEncoder = encoder;
    return encoder;
}

BlitCommandEncoder* NewBlitCommandEncoder(CommandBuffer* commandBuffer)
{
    if (commandBuffer == nullptr)
        return nullptr;
    CommandBufferImpl& buffer = *Impl(commandBuffer);
    if (!MayBeginEncoder(buffer, "blitCommandEncoder"))
        return nullptr;
    BlitEncoderImpl* encoder = new BlitEncoderImpl;
    encoder->buffer.Reset(commandBuffer);
    encoder->encoderIndex = buffer.record.encoders.size();
    RecordedEncoder record;
    record.kind = EncoderKind::Blit;
    buffer.record.encoders.push_back(std::move(record));
    buffer.openEncoder = encoder;
    return encoder;
}

// Handlers are kept in the order given. One added after the commit is reported and dropped, so it
// will not run; an empty function is ignored without a report.
void AddCompletedHandler(CommandBuffer* commandBuffer, std::function<void(CommandBuffer*)> handler)
{
    if (commandBuffer == nullptr || !handler)
        return;
    CommandBufferImpl& buffer = *Impl(commandBuffer);
    if (buffer.committed)
    {
        AddValidationError(ValidationRule::Encoder, Format("addCompletedHandler: command buffer %s was already committed",
                                                           NameOf(&buffer).c_str()));
        return;
    }
    buffer.handlers.push_back(std::move(handler));
}

// Only notes the drawable in the record, in call order. Unlike starting an encoder, this is
// allowed while another encoder is open.
void PresentDrawable(CommandBuffer* commandBuffer, Drawable* drawable)
{
    if (commandBuffer == nullptr || drawable == nullptr)
        return;
    CommandBufferImpl& buffer = *Impl(commandBuffer);
    if (buffer.committed)
    {
        AddValidationError(ValidationRule::Encoder,
                           Format("presentDrawable: command buffer %s was already committed", NameOf(&buffer).c_str()));
        return;
    }
    buffer.record.presentedDrawables.emplace_back(drawable);
}

// Closes the buffer for recording. A second commit is reported and ignored, so a buffer is
// enqueued at most once from here. An encoder left open is reported too, but the commit goes
// ahead.
void Commit(CommandBuffer* commandBuffer)
{
    if (commandBuffer == nullptr)
        return;
    CommandBufferImpl& buffer = *Impl(commandBuffer);
    if (buffer.committed)
    {
        AddValidationError(ValidationRule::Encoder,
                           Format("commit: command buffer %s was committed twice", NameOf(&buffer).c_str()));
        return;
    }
    if (buffer.openEncoder != nullptr)
        AddValidationError(ValidationRule::Encoder,
                           Format("commit: command buffer %s has an encoder open (endEncoding was not called)",
                                  NameOf(&buffer).c_str()));
    // Everything is set before Enqueue: committed is what stops Encoding and EndEncoding from
    // touching the shared record, and a status stored after the hand-over could overwrite a newer
    // one.
    buffer.committed = true;
    buffer.committedName = NameOf(&buffer);
    buffer.status.store(CommandBufferStatus::Committed);
    Enqueue(&buffer);
}

// A buffer that was not committed was not enqueued either, so a wait might have nothing to end it;
// the call returns at once instead.
void WaitUntilCompleted(CommandBuffer* commandBuffer)
{
    if (commandBuffer == nullptr || !Impl(commandBuffer)->committed)
        return;
    WaitFor(Impl(commandBuffer));
}

CommandBufferStatus GetStatus(const CommandBuffer* commandBuffer)
{
    return commandBuffer != nullptr ? static_cast<const CommandBufferImpl*>(commandBuffer)->status.load()
                                    : CommandBufferStatus::NotEnqueued;
}

// --- Encoders -------------------------------------------------------------------------------

namespace
{
// What render and blit encoders have in common, borrowed for a single call. Access looks the
// pointers up afresh each time, because adding an encoder may move the records.
struct EncoderAccess
{
    CommandBufferImpl* buffer = nullptr;
    RecordedEncoder* record = nullptr;
    bool* ended = nullptr;
};

EncoderAccess Access(CommandEncoder* encoder)
{
    EncoderAccess access;
    if (auto* render = dynamic_cast<RenderEncoderImpl*>(encoder))
    {
        access.buffer = Impl(render->buffer.Get());
        access.record = &access.buffer->record.encoders[render->encoderIndex];
        access.ended = &render->ended;
    }
    else if (auto* blit = dynamic_cast<BlitEncoderImpl*>(encoder))
    {
        access.buffer = Impl(blit->buffer.Get());
        access.record = &access.buffer->record.encoders[blit->encoderIndex];
        access.ended = &blit->ended;
    }
    return access;
}

// The encoder's record when it may still encode; reports a call after endEncoding.
RecordedEncoder* Encoding(CommandEncoder* encoder, const char* what)
{
    if (encoder == nullptr)
        return nullptr;
    EncoderAccess access = Access(encoder);
    // Tested before committed, so a call on a finished encoder is reported as such even when its
    // buffer has been committed too. Null tells the caller to record nothing.
    if (*access.ended)
    {
        AddValidationError(ValidationRule::Encoder, Format("%s after endEncoding", what));
        return nullptr;
    }
    // The record belongs to the layer's thread once committed.
    if (access.buffer->committed)
    {
        AddValidationError(ValidationRule::Encoder,
                           Format("%s into command buffer %s, which was already committed", what,
                                  NameOf(access.buffer).c_str()));
        return nullptr;
    }
    return access.record;
}

RenderEncoderImpl* Render(RenderCommandEncoder* encoder)
{
    return static_cast<RenderEncoderImpl*>(encoder);
}

// The returned reference points into the command list, so it must be filled before the next Add,
// which may move the commands.
RecordedCommand& Add(RecordedEncoder& record, CommandKind kind)
{
    record.commands.emplace_back();
    record.commands.back().kind = kind;
    return record.commands.back();
}

void SetValue(RenderCommandEncoder* encoder, CommandKind kind, uint32_t value, const char* what)
{
    if (RecordedEncoder* record = Encoding(encoder, what))
        Add(*record, kind).value = value;
}
} // namespace

// Sets two flags: the encoder's own, which makes later calls fail in Encoding, and the record's,
// which travels with the buffer. It also frees the buffer for its next encoder.
void EndEncoding(CommandEncoder* encoder)
{
    if (encoder == nullptr)
        return;
    EncoderAccess access = Access(encoder);
    if (*access.ended)
    {
        AddValidationError(ValidationRule::Encoder, "endEncoding called twice");
        return;
    }
    *access.ended = true;
    // Ending after the commit (already reported) leaves the record to the layer's thread.
    if (!access.buffer->committed)
        access.record->ended = true;
    if (access.buffer->openEncoder == encoder)
        access.buffer->openEncoder = nullptr;
}

// The pipeline is both recorded as a command and mirrored on the encoder. CheckPipeline reads the
// mirror at the next draw, so the two must be updated together.
void SetRenderPipelineState(RenderCommandEncoder* encoder, RenderPipelineState* state)
{
    if (RecordedEncoder* record = Encoding(encoder, "setRenderPipelineState"))
    {
        Add(*record, CommandKind::SetRenderPipelineState).object.Reset(state);
        Render(encoder)->pipeline.Reset(state);
    }
}

void SetDepthStencilState(RenderCommandEncoder* encoder, DepthStencilState* state)
{
    if (RecordedEncoder* record = Encoding(encoder, "setDepthStencilState"))
        Add(*record, CommandKind::SetDepthStencilState).object.Reset(state);
}

void SetStencilReferenceValue(RenderCommandEncoder* encoder, uint32_t value)
{
    SetValue(encoder, CommandKind::SetStencilReferenceValue, value, "setStencilReferenceValue");
}

void SetCullMode(RenderCommandEncoder* encoder, CullMode mode)
{
    SetValue(encoder, CommandKind::SetCullMode, static_cast<uint32_t>(mode), "setCullMode");
}

void SetFrontFacingWinding(RenderCommandEncoder* encoder, Winding winding)
{
    SetValue(encoder, CommandKind::SetFrontFacingWinding, static_cast<uint32_t>(winding), "setFrontFacingWinding");
}

void SetTriangleFillMode(RenderCommandEncoder* encoder, TriangleFillMode mode)
{
    SetValue(encoder, CommandKind::SetTriangleFillMode, static_cast<uint32_t>(mode), "setTriangleFillMode");
}

// The order in numbers is fixed as bias, slope scale, clamp. The slots carry no names, so whoever
// reads the command depends on it, as with the viewport and scissor below.
void SetDepthBias(RenderCommandEncoder* encoder, float depthBias, float slopeScale, float clamp)
{
    if (RecordedEncoder* record = Encoding(encoder, "setDepthBias"))
    {
        RecordedCommand& command = Add(*record, CommandKind::SetDepthBias);
        command.numbers[0] = depthBias;
        command.numbers[1] = slopeScale;
        command.numbers[2] = clamp;
    }
}

void SetViewport(RenderCommandEncoder* encoder, const Viewport& viewport)
{
    if (RecordedEncoder* record = Encoding(encoder, "setViewport"))
    {
        RecordedCommand& command = Add(*record, CommandKind::SetViewport);
        const double values[6] = {viewport.originX, viewport.originY, viewport.width,
                                  viewport.height, viewport.znear, viewport.zfar};
        std::copy(values, values + 6, command.numbers);
    }
}

void SetScissorRect(RenderCommandEncoder* encoder, const ScissorRect& rect)
{
    if (RecordedEncoder* record = Encoding(encoder, "setScissorRect"))
    {
        RecordedCommand& command = Add(*record, CommandKind::SetScissorRect);
        command.numbers[0] = rect.x;
        command.numbers[1] = rect.y;
        command.numbers[2] = rect.width;
        command.numbers[3] = rect.height;
    }
}

namespace
{
// Serves both stages. The binding is stored twice: in the command, and on the encoder, where
// DrawChecker reads it. A rejected call returns before either, so the slot keeps its earlier
// buffer and later draws are checked against that one.
void SetBuffer(RenderCommandEncoder* encoder, Buffer* buffer, size_t offset, uint32_t index, bool vertex)
{
    const char* what = vertex ? "setVertexBuffer" : "setFragmentBuffer";
    RecordedEncoder* record = Encoding(encoder, what);
    if (record == nullptr)
        return;
    if (index >= kMaxBufferBindings)
    {
        AddValidationError(ValidationRule::Bounds,
                           Format("%s: index %u is past the last buffer index %u", what, index, kMaxBufferBindings - 1));
        return;
    }
    // An offset equal to the length is accepted: 256 in a 256-byte buffer binds zero bytes.
    // CheckConstants relies on the offset not exceeding the length when it subtracts the two. A
    // null buffer skips the test and empties the slot.
    if (buffer != nullptr && offset > GetLength(buffer))
    {
        AddValidationError(ValidationRule::Bounds, Format("%s: offset %zu is past the end of buffer %s (%zu bytes)", what,
                                                          offset, NameOf(buffer).c_str(), GetLength(buffer)));
        return;
    }
    RecordedCommand& command = Add(*record, vertex ? CommandKind::SetVertexBuffer : CommandKind::SetFragmentBuffer);
    command.object.Reset(buffer);
    command.offset = offset;
    command.index = index;
    Binding& binding = (vertex ? Render(encoder)->vertexBuffers : Render(encoder)->fragmentBuffers)[index];
    binding.buffer.Reset(buffer);
    binding.offset = offset;
}

// Shared by textures and samplers. limit is a count, so with a limit of 16 the last valid index is
// 15. Nothing is mirrored on the encoder, since the draw checks do not examine these bindings.
void SetIndexed(RenderCommandEncoder* encoder, Object* object, uint32_t index, CommandKind kind, uint32_t limit,
                const char* what)
{
    RecordedEncoder* record = Encoding(encoder, what);
    if (record == nullptr)
        return;
    if (index >= limit)
    {
        AddValidationError(ValidationRule::Bounds, Format("%s: index %u is past the last index %u", what, index, limit - 1));
        return;
    }
    RecordedCommand& command = Add(*record, kind);
    command.object.Reset(object);
    command.index = index;
}
} // namespace

void SetVertexBuffer(RenderCommandEncoder* encoder, Buffer* buffer, size_t offset, uint32_t index)
{
    SetBuffer(encoder, buffer, offset, index, true);
}

void SetFragmentBuffer(RenderCommandEncoder* encoder, Buffer* buffer, size_t offset, uint32_t index)
{
    SetBuffer(encoder, buffer, offset, index, false);
}

void SetVertexTexture(RenderCommandEncoder* encoder, Texture* texture, uint32_t index)
{
    SetIndexed(encoder, texture, index, CommandKind::SetVertexTexture, kMaxTextureBindings, "setVertexTexture");
}

void SetFragmentTexture(RenderCommandEncoder* encoder, Texture* texture, uint32_t index)
{
    SetIndexed(encoder, texture, index, CommandKind::SetFragmentTexture, kMaxTextureBindings, "setFragmentTexture");
}

void SetVertexSamplerState(RenderCommandEncoder* encoder, SamplerState* sampler, uint32_t index)
{
    SetIndexed(encoder, sampler, index, CommandKind::SetVertexSamplerState, kMaxSamplerBindings,
               "setVertexSamplerState");
}

void SetFragmentSamplerState(RenderCommandEncoder* encoder, SamplerState* sampler, uint32_t index)
{
    SetIndexed(encoder, sampler, index, CommandKind::SetFragmentSamplerState, kMaxSamplerBindings,
               "setFragmentSamplerState");
}

// --- Draws ----------------------------------------------------------------------------------

namespace
{
// Bytes one attribute occupies, used to find where the last vertex ends. UChar components take 1
// byte, Half 2 and Float 4, so Half3 is 6 and Float3 is 12. Invalid gives 0 and adds nothing.
size_t VertexFormatSize(VertexFormat format)
{
    switch (format)
    {
    case VertexFormat::UChar3:
        return 3;
    case VertexFormat::UChar4:
    case VertexFormat::UChar4Normalized:
    case VertexFormat::Half2:
    case VertexFormat::Float:
        return 4;
    case VertexFormat::Half3:
        return 6;
    case VertexFormat::Half4:
    case VertexFormat::Float2:
        return 8;
    case VertexFormat::Float3:
        return 12;
    case VertexFormat::Float4:
        return 16;
    case VertexFormat::UChar2:
        return 2;
    case VertexFormat::Invalid:
        break;
    }
    return 0;
}

// Validates one draw and collects the memory it reads. Use one instance per draw: run the checks,
// add the draw command, then call Finish last, since that moves the collected ranges away. A
// problem clears m_Valid but does not end the checking, so one draw can yield several reports.
class DrawChecker
{
public:
    DrawChecker(RenderEncoderImpl& encoder, const char* what) : m_Encoder(encoder), m_What(what) {}

    void Problem(ValidationRule rule, const std::string& message)
    {
        m_Valid = false;
        AddValidationError(rule, std::string(m_What) + ": " + message);
    }

    // Hashes the bytes as they are at encoding time and keeps the range with its hash, so this
    // moment's contents can be compared with later ones. The caller must have checked that the
    // range lies inside the buffer. Empty ranges are not stored.
    void Read(Buffer* buffer, size_t offset, size_t length, const char* what)
    {
        if (length == 0)
            return;
        ReadRange range;
        range.buffer.Reset(buffer);
        range.offset = offset;
        range.length = length;
        range.hash = HashBytes(static_cast<unsigned char*>(GetContents(buffer)) + offset, length);
        range.what = what;
        const char* label = GetLabel(buffer);
        range.label = label != nullptr ? label : "";
        m_Check.ranges.push_back(std::move(range));
    }

    // Pipeline present, and its formats and samples those of the pass.
    const RenderPipelineDescriptor* CheckPipeline()
    {
        // Without a pipeline there is no layout or function to check, so null tells the caller to
        // skip the other checks. A mismatch below is reported but still returns the pipeline.
        const RenderPipelineDescriptor* pipeline = GetDescriptor(m_Encoder.pipeline.Get());
        if (pipeline == nullptr)
        {
            m_Valid = false;
            AddValidationError(ValidationRule::Encoder, std::string(m_What) + " without a render pipeline state");
            return nullptr;
        }
        for (uint32_t i = 0; i < kMaxColorAttachments; ++i)
        {
            const PixelFormat format =
                pipeline->colorAttachments[i] ? pipeline->colorAttachments[i]->pixelFormat : PixelFormat::Invalid;
            if (format != m_Encoder.colorFormats[i])
                Problem(ValidationRule::Pipeline,
                        Format("colour attachment %u: the pipeline's pixel format %u differs from the pass's %u", i,
                               static_cast<uint32_t>(format), static_cast<uint32_t>(m_Encoder.colorFormats[i])));
        }
        if (pipeline->depthAttachmentPixelFormat != m_Encoder.depthFormat)
            Problem(ValidationRule::Pipeline,
                    Format("the pipeline's depth pixel format %u differs from the pass's %u",
                           static_cast<uint32_t>(pipeline->depthAttachmentPixelFormat),
                           static_cast<uint32_t>(m_Encoder.depthFormat)));
        if (pipeline->stencilAttachmentPixelFormat != m_Encoder.stencilFormat)
            Problem(ValidationRule::Pipeline,
                    Format("the pipeline's stencil pixel format %u differs from the pass's %u",
                           static_cast<uint32_t>(pipeline->stencilAttachmentPixelFormat),
                           static_cast<uint32_t>(m_Encoder.stencilFormat)));
        if (pipeline->sampleCount != m_Encoder.sampleCount)
            Problem(ValidationRule::Pipeline, Format("the pipeline's sample count %u differs from the pass's %u",
                                                     pipeline->sampleCount, m_Encoder.sampleCount));
        return pipeline;
    }

    // Every attribute's buffer bound and long enough for vertices first..last.
    void CheckVertices(const RenderPipelineDescriptor& pipeline, uint32_t first, uint32_t last, bool any)
    {
        // any is false when the draw has no vertices or its indices could not be read; first and
        // last mean nothing then and must not be used.
        const FunctionInfo* vertex = GetFunctionInfo(pipeline.vertexFunction.Get());
        const VertexDescriptor* descriptor = pipeline.vertexDescriptor.Get();
        if (vertex == nullptr || descriptor == nullptr || !any)
            return;
        // One span per buffer slot gathers the bytes of all attributes that share it, so
        // interleaved data is hashed once. These starting values let the first attribute set both
        // ends and mark an unused slot as empty.
        struct Span
        {
            size_t begin = std::numeric_limits<size_t>::max(), end = 0;
        } spans[kMaxBufferBindings];
        for (uint32_t attribute : vertex->attributes)
        {
            const VertexAttributeDescriptor* element = descriptor->attributes[attribute].Get();
            const uint32_t index = element->bufferIndex;
            const Binding& binding = m_Encoder.vertexBuffers[index];
            if (!binding.buffer)
            {
                Problem(ValidationRule::Bounds,
                        Format("vertex attribute %u reads buffer index %u, where no buffer is bound", attribute, index));
                continue;
            }
            const VertexBufferLayoutDescriptor* layout = descriptor->layouts[index].Get();
            // Data that is constant, or has no layout, does not advance per vertex, so the stride
            // is left out and each vertex reads the same bytes.
            const bool constant = layout == nullptr || layout->stepFunction == VertexStepFunction::Constant;
            const size_t stride = layout != nullptr ? layout->stride : 0;
            // With binding offset 0, stride 20, vertices 2 to 5 and a Float2 at element offset 12,
            // begin is 2 * 20 = 40 and end is 5 * 20 + 12 + 8 = 120. begin leaves out the element
            // offset, so the span starts at the first vertex itself.
            const size_t begin = binding.offset + (constant ? 0 : first * stride);
            const size_t end = binding.offset + (constant ? 0 : static_cast<size_t>(last) * stride) + element->offset +
                               VertexFormatSize(element->format);
            // end is exclusive, so reaching exactly the buffer length is allowed. An attribute
            // that goes beyond it stays out of the span, which keeps Read inside the buffer.
            if (end > GetLength(binding.buffer.Get()))
            {
                Problem(ValidationRule::Bounds,
                        Format("vertex attribute %u reads bytes up to %zu of buffer %s at index %u, which has %zu",
                               attribute, end, NameOf(binding.buffer.Get()).c_str(), index,
                               GetLength(binding.buffer.Get())));
                continue;
            }
            spans[index].begin = std::min(spans[index].begin, begin);
            spans[index].end = std::max(spans[index].end, end);
        }
        for (uint32_t index = 0; index < kMaxBufferBindings; ++index)
            if (spans[index].end > spans[index].begin)
                Read(m_Encoder.vertexBuffers[index].buffer.Get(), spans[index].begin,
                     spans[index].end - spans[index].begin, "vertices");
    }

    // Each stage's [[buffer(0)]] block bound and as long as its struct.
    void CheckConstants(const RenderPipelineDescriptor& pipeline)
    {
        const Function* stages[2] = {pipeline.vertexFunction.Get(), pipeline.fragmentFunction.Get()};
        for (int stage = 0; stage < 2; ++stage)
        {
            const FunctionInfo* info = GetFunctionInfo(stages[stage]);
            if (info == nullptr || info->constantBlockSize == 0)
                continue;
            const char* stageName = stage == 0 ? "vertex" : "fragment";
            const Binding& binding = (stage == 0 ? m_Encoder.vertexBuffers : m_Encoder.fragmentBuffers)[0];
            if (!binding.buffer)
            {
                Problem(ValidationRule::Bounds, Format("the %s function '%s' reads its %s block at buffer index 0, "
                                                       "where no buffer is bound",
                                                       stageName, info->name.c_str(), info->constantBlockType.c_str()));
                continue;
            }
            // Cannot wrap below zero, because SetBuffer refuses an offset past the end. A block at
            // offset 192 of a 256-byte buffer has 64 bytes; if the struct needs 80, the draw is
            // reported and only those 64 are hashed.
            const size_t available = GetLength(binding.buffer.Get()) - binding.offset;
            if (available < info->constantBlockSize)
                Problem(ValidationRule::Bounds,
                        Format("the %s block bound at offset %zu of buffer %s has %zu bytes, shorter than the "
                               "%zu-byte struct %s of '%s'",
                               stageName, binding.offset, NameOf(binding.buffer.Get()).c_str(), available,
                               info->constantBlockSize, info->constantBlockType.c_str(), info->name.c_str()));
            Read(binding.buffer.Get(), binding.offset, std::min(available, info->constantBlockSize), "constants");
        }
    }

    // Writes the verdict into the draw command and files the ranges with the buffer. The command
    // must already be the newest in its encoder, since its position is taken as size - 1: for the
    // fifth command that is 4.
    void Finish(RecordedCommand& command)
    {
        uint64_t checksum = 14695981039346656037ull;
        // Multiplying after each xor makes the result depend on the order of the ranges, so the
        // checks must keep their sequence for equal draws to get equal checksums. With no ranges
        // the starting value is stored.
        for (const ReadRange& range : m_Check.ranges)
            checksum = (checksum ^ range.hash) * 1099511628211ull;
        command.checksum = checksum;
        command.valid = m_Valid;
        command.object.Reset(m_Encoder.pipeline.Get());
        CommandBufferImpl& buffer = *Impl(m_Encoder.buffer.Get());
        m_Check.encoder = m_Encoder.encoderIndex;
        m_Check.command = buffer.record.encoders[m_Encoder.encoderIndex].commands.size() - 1;
        if (!m_Check.ranges.empty())
            buffer.drawChecks.push_back(std::move(m_Check));
    }

private:
    RenderEncoderImpl& m_Encoder;
    const char* m_What;
    bool m_Valid = true;
    DrawCheck m_Check;
};
} // namespace

// Checks the draw against the encoder's mirrored state, then records it whatever the outcome; a
// failed check shows in the command's valid flag.
void DrawPrimitives(RenderCommandEncoder* encoder, PrimitiveType type, uint32_t vertexStart, uint32_t vertexCount)
{
    RecordedEncoder* record = Encoding(encoder, "drawPrimitives");
    if (record == nullptr)
        return;
    DrawChecker checker(*Render(encoder), "drawPrimitives");
    if (const RenderPipelineDescriptor* pipeline = checker.CheckPipeline())
    {
        // Start 4 and count 6 read vertices 4 to 9. With a count of 0 the computed last vertex is
        // meaningless, and the final argument makes CheckVertices return before using it.
        checker.CheckVertices(*pipeline, vertexStart, vertexStart + vertexCount - 1, vertexCount > 0);
        checker.CheckConstants(*pipeline);
    }
    RecordedCommand& command = Add(*record, CommandKind::DrawPrimitives);
    command.value = static_cast<uint32_t>(type);
    command.start = vertexStart;
    command.count = vertexCount;
    checker.Finish(command);
}

// Works like DrawPrimitives, but the vertex range must first be found by reading the indices.
// indicesReadable guards the scan, the vertex check and the index hash. A problem with the index
// buffer does not stop the pipeline and constants from being checked.
void DrawIndexedPrimitives(RenderCommandEncoder* encoder, PrimitiveType type, uint32_t indexCount, IndexType indexType,
                           Buffer* indexBuffer, size_t indexBufferOffset)
{
    RecordedEncoder* record = Encoding(encoder, "drawIndexedPrimitives");
    if (record == nullptr)
        return;
    DrawChecker checker(*Render(encoder), "drawIndexedPrimitives");
    // Offset 6 suits 16-bit indices (3 * 2) but not 32-bit ones (remainder 2). From offset 4, 36
    // indices of 2 bytes need 4 + 72 = 76 bytes.
    const size_t indexSize = indexType == IndexType::UInt16 ? 2 : 4;
    bool indicesReadable = false;
    if (indexBuffer == nullptr)
        checker.Problem(ValidationRule::Bounds, "no index buffer");
    else if (indexBufferOffset % indexSize != 0)
        checker.Problem(ValidationRule::Bounds,
                        Format("index buffer offset %zu is not a multiple of the index size %zu", indexBufferOffset, indexSize));
    else if (indexBufferOffset + indexCount * indexSize > GetLength(indexBuffer))
        checker.Problem(ValidationRule::Bounds,
                        Format("indices %u from offset %zu read past the end of index buffer %s (%zu bytes)", indexCount,
                               indexBufferOffset, NameOf(indexBuffer).c_str(), GetLength(indexBuffer)));
    else
        indicesReadable = true;

    if (const RenderPipelineDescriptor* pipeline = checker.CheckPipeline())
    {
        // Opposite extremes, so the first index sets both. Indices 7, 3 and 9 give 3 to 9, and the
        // buffers must reach vertex 9. If nothing is scanned the values stay inverted, and the
        // last argument of CheckVertices keeps them from being used.
        uint32_t lowest = std::numeric_limits<uint32_t>::max(), highest = 0;
        if (indicesReadable)
        {
            const unsigned char* indices = static_cast<unsigned char*>(GetContents(indexBuffer)) + indexBufferOffset;
            for (uint32_t i = 0; i < indexCount; ++i)
            {
                uint32_t value;
                if (indexSize == 2)
                {
                    uint16_t shortValue;
                    // memcpy reads the index from raw bytes without needing the pointer to be
                    // aligned for its type.
                    std::memcpy(&shortValue, indices + 2 * i, 2);
                    value = shortValue;
                }
                else
                    std::memcpy(&value, indices + 4 * i, 4);
                lowest = std::min(lowest, value);
                highest = std::max(highest, value);
            }
        }
        checker.CheckVertices(*pipeline, lowest, highest, indicesReadable && indexCount > 0);
        checker.CheckConstants(*pipeline);
    }
    // Outside the pipeline block, so index data is hashed even when no pipeline is set. Coming
    // last places the indices after vertices and constants in the checksum.
    if (indicesReadable)
        checker.Read(indexBuffer, indexBufferOffset, indexCount * indexSize, "indices");
    RecordedCommand& command = Add(*record, CommandKind::DrawIndexedPrimitives);
    command.value = static_cast<uint32_t>(type);
    command.count = indexCount;
    command.indexType = indexType;
    command.offset = indexBufferOffset;
    command.second.Reset(indexBuffer);
    checker.Finish(command);
}

// --- Blits ----------------------------------------------------------------------------------

void CopyFromTexture(BlitCommandEncoder* encoder, Texture* source, uint32_t sourceSlice, uint32_t sourceLevel,
                     Origin sourceOrigin, Size sourceSize, Texture* destination, uint32_t destinationSlice,
                     uint32_t destinationLevel, Origin destinationOrigin)
{
    // Textures and regions are checked before anything is recorded, and a copy that fails is
    // dropped. One size serves both ends because the copy does not scale.
    RecordedEncoder* record = Encoding(encoder, "copyFromTexture");
    if (record == nullptr)
        return;
    const TextureImpl* from = static_cast<const TextureImpl*>(source);
    const TextureImpl* to = static_cast<const TextureImpl*>(destination);
    // Coordinates are widened to 64 bits before adding, as 4294967295 + 2 would wrap to 1 in 32
    // bits and seem to fit. In a level 128 wide, x 64 with width 64 just fits and x 65 does not.
    auto fits = [](const TextureImpl* texture, uint32_t slice, uint32_t level, Origin origin, Size size)
    {
        return texture != nullptr && level < texture->levelCount && slice < texture->SliceCount() &&
               static_cast<uint64_t>(origin.x) + size.width <= texture->LevelWidth(level) &&
               static_cast<uint64_t>(origin.y) + size.height <= texture->LevelHeight(level) &&
               static_cast<uint64_t>(origin.z) + size.depth <= texture->LevelDepth(level);
    };
    if (from == nullptr || to == nullptr || from->format != to->format || from->sampleCount != to->sampleCount)
    {
        AddValidationError(ValidationRule::Bounds,
                           Format("copyFromTexture: textures %s and %s differ in pixel format or sample count, or one "
                                  "is missing",
                                  NameOf(source).c_str(), NameOf(destination).c_str()));
        return;
    }
    if (!fits(from, sourceSlice, sourceLevel, sourceOrigin, sourceSize) ||
        !fits(to, destinationSlice, destinationLevel, destinationOrigin, sourceSize))
    {
        AddValidationError(ValidationRule::Bounds,
                           Format("copyFromTexture: a %ux%ux%u region from (%u, %u) of %s to (%u, %u) of %s does not fit",
                                  sourceSize.width, sourceSize.height, sourceSize.depth, sourceOrigin.x, sourceOrigin.y,
                                  NameOf(source).c_str(), destinationOrigin.x, destinationOrigin.y,
                                  NameOf(destination).c_str()));
        return;
    }
    RecordedCommand& command = Add(*record, CommandKind::CopyFromTexture);
    command.object.Reset(source);
    command.second.Reset(destination);
    command.sourceSlice = sourceSlice;
    command.sourceLevel = sourceLevel;
    command.sourceOrigin = sourceOrigin;
    command.size = sourceSize;
    command.destinationSlice = destinationSlice;
    command.destinationLevel = destinationLevel;
    command.destinationOrigin = destinationOrigin;
}

void GenerateMipmaps(BlitCommandEncoder* encoder, Texture* texture)
{
    // Asked first, so a call on an ended encoder is reported even when the texture is null. A null
    // texture alone is ignored without a report, whereas CopyFromTexture reports one.
    RecordedEncoder* record = Encoding(encoder, "generateMipmapsForTexture");
    if (record == nullptr || texture == nullptr)
        return;
    const PixelFormatInfo* info = GetPixelFormatInfo(GetPixelFormat(texture));
    // A format with no info is refused along with compressed and multisampled ones; the null test
    // must come first because info is dereferenced next.
    if (info == nullptr || IsCompressed(*info) || GetSampleCount(texture) > 1)
    {
        AddValidationError(ValidationRule::Encoder,
                           Format("generateMipmapsForTexture: texture %s is compressed or multisampled",
                                  NameOf(texture).c_str()));
        return;
    }
    Add(*record, CommandKind::GenerateMipmaps).object.Reset(texture);
}

// --- Drawables ------------------------------------------------------------------------------

Drawable* NewDrawable(Texture* texture)
{
    DrawableImpl* drawable = new DrawableImpl;
    drawable->texture.Reset(texture);
    return drawable;
}

Texture* GetTexture(const Drawable* drawable)
{
    return drawable != nullptr ? static_cast<const DrawableImpl*>(drawable)->texture.Get() : nullptr;
}

// The flag is atomic, so it can be polled from one thread while another sets it. PresentDrawable
// does not set it, so a drawable that was only queued may still read as not presented.
bool IsPresented(const Drawable* drawable)
{
    return drawable != nullptr && static_cast<const DrawableImpl*>(drawable)->presented.load();
}
} // namespace Metal
