#pragma once
// The layer's objects behind the opaque classes of Object.h.

#include "Platform/Metal/CommandBuffer.h"
#include "Platform/Metal/Device.h"
#include "Platform/Metal/Record.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Metal::Internal
{
struct DeviceImpl final : Device
{
    std::string name;
};

struct CommandQueueImpl final : CommandQueue
{
    Ref<Device> device;
};

struct BufferImpl final : Buffer
{
    std::unique_ptr<unsigned char[]> bytes;
    size_t length = 0;
};

struct TextureImpl final : Texture
{
    TextureType type = TextureType::Type2D;
    PixelFormat format = PixelFormat::Invalid;
    uint32_t width = 0, height = 0, depth = 0, levelCount = 0, sampleCount = 1, arrayLength = 1;
    // One block of bytes per level: slices, then z planes, then block rows. Guarded by TextureMutex.
    std::vector<std::vector<unsigned char>> levels;

    uint32_t SliceCount() const;
    uint32_t LevelWidth(uint32_t level) const;
    uint32_t LevelHeight(uint32_t level) const;
    uint32_t LevelDepth(uint32_t level) const;
    size_t LevelRowBytes(uint32_t level) const;
    size_t LevelRows(uint32_t level) const;
    size_t LevelImageBytes(uint32_t level) const;
    unsigned char* Image(uint32_t level, uint32_t slice, uint32_t z);
};

// Texture bytes are touched by the encoding thread (uploads, read-backs) and by the layer's
// thread (clears, resolves, copies, mips).
std::mutex& TextureMutex();

struct SamplerStateImpl final : SamplerState
{
    Ref<SamplerDescriptor> descriptor;
};

struct DepthStencilStateImpl final : DepthStencilState
{
    Ref<DepthStencilDescriptor> descriptor;
};

struct RenderPipelineStateImpl final : RenderPipelineState
{
    Ref<RenderPipelineDescriptor> descriptor;
};

struct LibraryImpl final : Library
{
    std::string source;
    std::vector<FunctionInfo> functions;
};

struct FunctionImpl final : Function
{
    FunctionInfo info;
};

struct ErrorImpl final : Error
{
    std::string description;
    std::string reason;
};

// An owned error for a creation function's out parameter (nothing when out is null).
void SetError(Error** out, const std::string& description, const std::string& reason);

struct DrawableImpl final : Drawable
{
    Ref<Texture> texture;
    std::atomic<bool> presented{false};
};

// Bytes a draw read, with their hash at encoding time.
struct ReadRange
{
    Ref<Buffer> buffer;
    size_t offset = 0;
    size_t length = 0;
    uint64_t hash = 0;
    const char* what = "";
    std::string label;
};

struct DrawCheck
{
    size_t encoder = 0;
    size_t command = 0;
    std::vector<ReadRange> ranges;
};

struct CommandBufferImpl final : CommandBuffer
{
    Ref<CommandQueue> queue;
    CommandBufferRecord record;
    std::vector<DrawCheck> drawChecks;
    std::vector<std::function<void(CommandBuffer*)>> handlers;
    std::atomic<CommandBufferStatus> status{CommandBufferStatus::NotEnqueued};
    bool committed = false;
    std::string committedName; // its label at the commit, for messages of the layer's thread
    CommandEncoder* openEncoder = nullptr; // not kept: the encoder keeps the buffer

    std::mutex doneMutex;
    std::condition_variable doneCondition;
    bool done = false;
};

struct Binding
{
    Ref<Buffer> buffer;
    size_t offset = 0;
};

struct RenderEncoderImpl final : RenderCommandEncoder
{
    Ref<CommandBuffer> buffer;
    size_t encoderIndex = 0;
    bool ended = false;
    Ref<RenderPipelineState> pipeline;
    Binding vertexBuffers[kMaxBufferBindings];
    Binding fragmentBuffers[kMaxBufferBindings];
    PixelFormat colorFormats[kMaxColorAttachments] = {};
    PixelFormat depthFormat = PixelFormat::Invalid;
    PixelFormat stencilFormat = PixelFormat::Invalid;
    uint32_t sampleCount = 1;
};

struct BlitEncoderImpl final : BlitCommandEncoder
{
    Ref<CommandBuffer> buffer;
    size_t encoderIndex = 0;
    bool ended = false;
};

// Whether a resolving attachment's resolve texture takes the attachment's image.
bool ResolveFits(const RecordedAttachment& attachment);

void AddValidationError(ValidationRule rule, std::string message);
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A label for messages: the object's label, or "(unlabelled)".
std::string NameOf(const Object* object);

uint64_t HashBytes(const void* bytes, size_t length);

// The layer's thread.
void Enqueue(CommandBufferImpl* buffer);
void WaitFor(CommandBufferImpl* buffer);
// Performs a buffer's work and runs its handlers on the layer's thread (waiters are woken after).
void Execute(CommandBufferImpl* buffer);
} // namespace Metal::Internal
