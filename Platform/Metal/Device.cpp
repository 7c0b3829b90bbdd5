/*
 * Device objects, buffers, textures and states are kept here in ordinary CPU memory, and the
 * public handles are cast down to the Impl types of Internal/Objects.h. NewTexture checks a
 * descriptor and lays out zeroed storage from the TextureImpl level and slice helpers, which the
 * later region copies use again to find their bytes. Reads and writes of texture regions hold the
 * one TextureMutex, then pass RegionFits before CopyRegion moves any memory. State objects keep
 * their own copy of the descriptor, and a render pipeline is built only after PipelineProblem
 * finds nothing to report.
 */
#include "Platform/Metal/Device.h"

#include "Platform/Metal/Internal/Objects.h"
#include "Platform/Metal/Internal/PixelFormats.h"
#include "Platform/QuartzCore/SystemFrameworks.h"

#include <algorithm>
#include <cstring>

namespace Metal
{
using namespace Internal;

// A const at namespace scope has internal linkage by default. The extern declarations in Device.h,
// included above, are what let other sources link to these two names.
const char* const kFrameworkPath = "/System/Library/Frameworks/Metal.framework";
const char* const kCreateDeviceSymbolName = "MTLCreateSystemDefaultDevice";

namespace
{
const char* const kDeviceName = "Orvex Recording GPU";
} // namespace

void RegisterWithSystemFrameworksForTesting()
{
    QuartzCore::AddSystemFrameworkForTesting(kFrameworkPath, true);
    // The address is stored as a plain pointer, so whoever looks the symbol up must cast it back
    // to a function without parameters before calling it.
    QuartzCore::SetProgramSymbolForTesting(kCreateDeviceSymbolName, reinterpret_cast<void*>(&CreateSystemDefaultDevice));
}

void UnregisterFromSystemFrameworksForTesting()
{
    QuartzCore::SetProgramSymbolForTesting(kCreateDeviceSymbolName, nullptr);
    // QuartzCore forgets paths only all at once: the framework stays, but no longer loads.
    QuartzCore::AddSystemFrameworkForTesting(kFrameworkPath, false);
}

Device* CreateSystemDefaultDevice()
{
    // The new object's reference goes to the caller, and nothing here keeps a list of devices, so
    // two calls give two separate devices.
    DeviceImpl* device = new DeviceImpl;
    device->name = kDeviceName;
    return device;
}

const char* GetName(const Device* device)
{
    // The text belongs to the device's own string, so the pointer must not be used after the
    // device is gone.
    return device != nullptr ? static_cast<const DeviceImpl*>(device)->name.c_str() : nullptr;
}

CommandQueue* NewCommandQueue(Device* device)
{
    if (device == nullptr)
        return nullptr;
    CommandQueueImpl* queue = new CommandQueueImpl;
    queue->device.Reset(device);
    return queue;
}

// --- Buffers --------------------------------------------------------------------------------

Buffer* NewBuffer(Device* device, size_t length, uint32_t options)
{
    // Null bytes leave the new storage zeroed, so both ways of making a buffer share the same
    // length checks.
    return NewBufferWithBytes(device, nullptr, length, options);
}

// The options argument is unnamed because it has no effect: the storage is the same for every
// value.
Buffer* NewBufferWithBytes(Device* device, const void* bytes, size_t length, uint32_t)
{
    if (device == nullptr || length == 0 || length > kMaxBufferLength)
        return nullptr;
    // The empty parentheses after new[] below set every byte to zero. Without them a buffer made
    // with null bytes would start with indeterminate contents.
    BufferImpl* buffer = new BufferImpl;
    // new[] aligns to 16 bytes here, as the platform's buffers are at least.
    buffer->bytes.reset(new unsigned char[length]());
    buffer->length = length;
    // A caller that passes bytes must have at least length of them readable; they are copied, so
    // its memory can be freed afterwards.
    if (bytes != nullptr)
        std::memcpy(buffer->bytes.get(), bytes, length);
    return buffer;
}

void* GetContents(Buffer* buffer)
{
    // This is the live storage, not a copy: writes through it change the buffer at once, and no
    // lock is taken.
    return buffer != nullptr ? static_cast<BufferImpl*>(buffer)->bytes.get() : nullptr;
}

size_t GetLength(const Buffer* buffer)
{
    return buffer != nullptr ? static_cast<const BufferImpl*>(buffer)->length : 0;
}

// --- Textures -------------------------------------------------------------------------------

std::mutex& Internal::TextureMutex()
{
    // One mutex serves all textures and is made on first use, which the language keeps to a single
    // thread. It is not recursive, so code that already holds it must not call ReplaceRegion or
    // GetBytes.
    static std::mutex mutex;
    return mutex;
}

uint32_t TextureImpl::SliceCount() const
{
    // Counts the 2D images addressed by a slice index: a cube array of 4 has 24, six faces for
    // each cube. Types without array elements or faces give 1, whatever arrayLength holds.
    switch (type)
    {
    case TextureType::TypeCube:
        return 6;
    case TextureType::TypeCubeArray:
        return 6 * arrayLength;
    case TextureType::Type1DArray:
    case TextureType::Type2DArray:
        return arrayLength;
    default:
        return 1;
    }
}

uint32_t TextureImpl::LevelWidth(uint32_t level) const
{
    // Each level halves the size, rounding down, and stops at 1: a width of 5 gives 5, 2, 1. The
    // level must be below levelCount, because shifting a 32-bit value by 32 or more is undefined.
    return std::max(1u, width >> level);
}

uint32_t TextureImpl::LevelHeight(uint32_t level) const
{
    return std::max(1u, height >> level);
}

uint32_t TextureImpl::LevelDepth(uint32_t level) const
{
    // Only 3D textures lose depth planes from level to level. Array elements and cube faces are
    // slices and keep their number on every level.
    return type == TextureType::Type3D ? std::max(1u, depth >> level) : 1u;
}

size_t TextureImpl::LevelRowBytes(uint32_t level) const
{
    return GetRowBytes(format, LevelWidth(level));
}

size_t TextureImpl::LevelRows(uint32_t level) const
{
    // Counts rows of blocks, not of pixels, so it can be smaller than LevelHeight for compressed
    // formats. The lookup is dereferenced without a test because NewTexture refuses formats that
    // have no info.
    return BlockCount(*GetPixelFormatInfo(format), LevelHeight(level), true);
}

size_t TextureImpl::LevelImageBytes(uint32_t level) const
{
    return LevelRowBytes(level) * LevelRows(level);
}

unsigned char* TextureImpl::Image(uint32_t level, uint32_t slice, uint32_t z)
{
    // Images of a level lie one after another, by slice and then by depth plane. In a 4x4
    // RGBA8Unorm cube level an image is 64 bytes, so face 2 starts at byte 128. The cast makes the
    // product size_t, which 32 bits might not hold. No index is checked here; RegionFits does that
    // for the region copies.
    return levels[level].data() + (static_cast<size_t>(slice) * LevelDepth(level) + z) * LevelImageBytes(level);
}

size_t GetRowBytes(PixelFormat format, uint32_t width)
{
    const PixelFormatInfo* info = GetPixelFormatInfo(format);
    return info != nullptr ? BlockCount(*info, width, false) * info->blockBytes : 0;
}

Texture* NewTexture(Device* device, const TextureDescriptor* descriptor)
{
    if (device == nullptr || descriptor == nullptr)
        return nullptr;
    const PixelFormatInfo* info = GetPixelFormatInfo(descriptor->pixelFormat);
    // The sizes are tested whatever the type, so a 2D texture with depth 0 is refused even though
    // its depth is not used. Array length and depth share one limit.
    if (info == nullptr || descriptor->width == 0 || descriptor->height == 0 || descriptor->depth == 0 ||
        descriptor->arrayLength == 0 || descriptor->sampleCount == 0 || descriptor->width > kMaxTextureSize ||
        descriptor->height > kMaxTextureSize || descriptor->depth > kMax3DTextureSize ||
        descriptor->arrayLength > kMax3DTextureSize)
        return nullptr;
    uint32_t largest = std::max(descriptor->width, descriptor->height);
    if (descriptor->textureType == TextureType::Type3D)
        largest = std::max(largest, descriptor->depth);
    // Counts the levels down to size 1. For a largest side of 10 the shifts give 5, 2, 1, then 0,
    // so fullChain ends at 4 (sizes 10, 5, 2, 1). Depth takes part only for 3D textures, the only
    // ones where it shrinks.
    uint32_t fullChain = 1;
    while ((largest >> fullChain) != 0)
        ++fullChain;
    if (descriptor->mipmapLevelCount == 0 || descriptor->mipmapLevelCount > fullChain)
        return nullptr;
    const bool multisample = descriptor->textureType == TextureType::Type2DMultisample;
    // The first test demands that both facts agree: 4 samples on a Type2D texture fail, and so
    // does 1 sample on a Type2DMultisample one. Multisample textures also have exactly one level
    // and no block compression.
    if ((descriptor->sampleCount > 1) != multisample || (multisample && descriptor->mipmapLevelCount != 1) ||
        (multisample && IsCompressed(*info)))
        return nullptr;
    if (descriptor->textureType == TextureType::TypeCube && descriptor->width != descriptor->height)
        return nullptr;

    // Past this point nothing is refused. The fields must be set before the storage loop, since
    // the level helpers read them.
    TextureImpl* texture = new TextureImpl;
    texture->type = descriptor->textureType;
    texture->format = descriptor->pixelFormat;
    texture->width = descriptor->width;
    // Sides the type does not have are stored as 1 whatever the descriptor says, so the size
    // helpers and RegionFits need no special case for them.
    texture->height = descriptor->textureType == TextureType::Type1D ? 1 : descriptor->height;
    texture->depth = descriptor->textureType == TextureType::Type3D ? descriptor->depth : 1;
    texture->levelCount = descriptor->mipmapLevelCount;
    texture->sampleCount = descriptor->sampleCount;
    texture->arrayLength = descriptor->arrayLength;
    // Each level has its own byte array, covering all its planes and slices. A 4x4 RGBA8Unorm
    // texture with 3 levels gets 64, 16 and 4 bytes. The sample count is recorded but does not
    // enlarge the storage.
    texture->levels.resize(texture->levelCount);
    for (uint32_t level = 0; level < texture->levelCount; ++level)
        texture->levels[level].assign(texture->LevelImageBytes(level) * texture->LevelDepth(level) * texture->SliceCount(), 0);
    return texture;
}

TextureType GetTextureType(const Texture* texture)
{
    // Null answers Type1D, which a real texture can also answer, so a caller that needs to tell
    // them apart must test the pointer itself.
    return texture != nullptr ? static_cast<const TextureImpl*>(texture)->type : TextureType::Type1D;
}

PixelFormat GetPixelFormat(const Texture* texture)
{
    return texture != nullptr ? static_cast<const TextureImpl*>(texture)->format : PixelFormat::Invalid;
}

uint32_t GetWidth(const Texture* texture)
{
    // The size getters answer 0 for null, a value NewTexture never stores. They describe level 0,
    // not the smaller levels.
    return texture != nullptr ? static_cast<const TextureImpl*>(texture)->width : 0;
}

uint32_t GetHeight(const Texture* texture)
{
    return texture != nullptr ? static_cast<const TextureImpl*>(texture)->height : 0;
}

uint32_t GetDepth(const Texture* texture)
{
    return texture != nullptr ? static_cast<const TextureImpl*>(texture)->depth : 0;
}

uint32_t GetMipmapLevelCount(const Texture* texture)
{
    return texture != nullptr ? static_cast<const TextureImpl*>(texture)->levelCount : 0;
}

uint32_t GetSampleCount(const Texture* texture)
{
    return texture != nullptr ? static_cast<const TextureImpl*>(texture)->sampleCount : 0;
}

uint32_t GetArrayLength(const Texture* texture)
{
    // This is the descriptor's element count, not the number of slices: a cube array of 2 answers
    // 2, while slice indices run from 0 to 11.
    return texture != nullptr ? static_cast<const TextureImpl*>(texture)->arrayLength : 0;
}

namespace
{
// Checks a region of one level and slice; reports it as a bounds error when it does not fit.
bool RegionFits(const TextureImpl& texture, const Region& region, uint32_t level, uint32_t slice, const char* what)
{
    // The level is tested first, so the shifts in the level helpers never see one out of range.
    // The sums are made in 64 bits because an origin of 4294967295 plus a width of 2 would wrap to
    // 1 in 32 bits and seem to fit. An empty region does not fit either.
    const bool fits = level < texture.levelCount && slice < texture.SliceCount() &&
                      region.size.width > 0 && region.size.height > 0 && region.size.depth > 0 &&
                      static_cast<uint64_t>(region.origin.x) + region.size.width <= texture.LevelWidth(level) &&
                      static_cast<uint64_t>(region.origin.y) + region.size.height <= texture.LevelHeight(level) &&
                      static_cast<uint64_t>(region.origin.z) + region.size.depth <= texture.LevelDepth(level);
    // Both callers hold TextureMutex while this reports, so nothing called from here may lock it
    // again.
    if (!fits)
        AddValidationError(ValidationRule::Bounds,
                           Format("%s of texture %s: region (%u, %u, %u) size %ux%ux%u at level %u slice %u is "
                                  "outside the texture (%ux%u, %u levels, %u slices)",
                                  what, NameOf(&texture).c_str(), region.origin.x, region.origin.y,
                                  region.origin.z, region.size.width, region.size.height, region.size.depth, level,
                                  slice, texture.width, texture.height, texture.levelCount, texture.SliceCount()));
    return fits;
}

// Copies a region between the texture and tightly or explicitly packed client rows.
void CopyRegion(TextureImpl& texture, Region region, uint32_t level, uint32_t slice, unsigned char* client,
                size_t bytesPerRow, size_t bytesPerImage, bool toTexture)
{
    // The region must have passed RegionFits: the subtractions below are unsigned and would wrap
    // for an origin past the edge.
    const PixelFormatInfo& info = *GetPixelFormatInfo(texture.format);
    // Origins become block indices, rounded down. With 4-pixel blocks x = 8 is block 2, and x = 6
    // falls in block 1, so that whole block is copied.
    const size_t firstBlockX = region.origin.x / info.blockWidth;
    const size_t firstBlockY = region.origin.y / info.blockHeight;
    // The count is limited to the blocks left between the origin and the level's edge, so a row
    // copy cannot run on into the next row of the texture.
    const size_t blocksWide = std::min(BlockCount(info, region.size.width, false),
                                       BlockCount(info, texture.LevelWidth(level), false) - firstBlockX);
    const size_t blockRows = std::min(BlockCount(info, region.size.height, true),
                                      texture.LevelRows(level) - firstBlockY);
    const size_t rowBytes = blocksWide * info.blockBytes;
    // The row default must come before the image default, which is built from it. A 2x3 region of
    // RGBA8Unorm gives 8 bytes a row and 24 an image. A caller's own row size also shapes the
    // image default.
    if (bytesPerRow == 0)
        bytesPerRow = rowBytes;
    if (bytesPerImage == 0)
        bytesPerImage = bytesPerRow * blockRows;
    // The two sides step differently: texture rows are a full level row apart, client rows
    // bytesPerRow apart.
    const size_t levelRowBytes = texture.LevelRowBytes(level);
    for (uint32_t z = 0; z < region.size.depth; ++z)
    {
        unsigned char* image = texture.Image(level, slice, region.origin.z + z);
        for (size_t row = 0; row < blockRows; ++row)
        {
            // In an RGBA8Unorm level 8 pixels wide, a region at (2, 1) starts at byte 32 + 8 = 40
            // of the image. The client side starts at its own byte 0, since its memory holds the
            // region alone.
            unsigned char* texel = image + (firstBlockY + row) * levelRowBytes + firstBlockX * info.blockBytes;
            unsigned char* line = client + z * bytesPerImage + row * bytesPerRow;
            if (toTexture)
                std::memcpy(texel, line, rowBytes);
            else
                std::memcpy(line, texel, rowBytes);
        }
    }
}
} // namespace

void ReplaceRegion(Texture* texture, Region region, uint32_t level, uint32_t slice, const void* bytes,
                   size_t bytesPerRow, size_t bytesPerImage)
{
    if (texture == nullptr || bytes == nullptr)
        return;
    TextureImpl& impl = *static_cast<TextureImpl*>(texture);
    // Held over both the check and the copy, so that region copies from several threads do not mix
    // their bytes.
    std::lock_guard<std::mutex> lock(TextureMutex());
    if (!RegionFits(impl, region, level, slice, "replaceRegion"))
        return;
    // The const is cast away only because CopyRegion serves both directions. With toTexture true
    // it just reads the client memory.
    CopyRegion(impl, region, level, slice, static_cast<unsigned char*>(const_cast<void*>(bytes)), bytesPerRow,
               bytesPerImage, true);
}

void ReplaceRegion(Texture* texture, Region region, uint32_t level, const void* bytes, size_t bytesPerRow)
{
    // Slice 0 with an image size of 0, so the planes of a 3D region are expected directly one
    // after another.
    ReplaceRegion(texture, region, level, 0, bytes, bytesPerRow, 0);
}

void GetBytes(const Texture* texture, void* bytes, size_t bytesPerRow, size_t bytesPerImage, Region region,
              uint32_t level, uint32_t slice)
{
    if (texture == nullptr || bytes == nullptr)
        return;
    // Image has no const form, hence the cast. The copy below runs with toTexture false and leaves
    // the texture's bytes alone.
    TextureImpl& impl = *const_cast<TextureImpl*>(static_cast<const TextureImpl*>(texture));
    std::lock_guard<std::mutex> lock(TextureMutex());
    if (!RegionFits(impl, region, level, slice, "getBytes"))
        return;
    CopyRegion(impl, region, level, slice, static_cast<unsigned char*>(bytes), bytesPerRow, bytesPerImage, false);
}

void GetBytes(const Texture* texture, void* bytes, size_t bytesPerRow, Region region, uint32_t level)
{
    GetBytes(texture, bytes, bytesPerRow, 0, region, level, 0);
}

// --- States ---------------------------------------------------------------------------------

namespace
{
// Copy answers the base type and hands over one reference, which Adopt takes without adding
// another. The downcast relies on the class of the object overriding Copy to make its own kind.
template <class T>
Ref<T> CopyDescriptor(const T* descriptor)
{
    return Ref<T>::Adopt(static_cast<T*>(descriptor->Copy()));
}
} // namespace

SamplerState* NewSamplerState(Device* device, const SamplerDescriptor* descriptor)
{
    if (device == nullptr || descriptor == nullptr)
        return nullptr;
    SamplerStateImpl* state = new SamplerStateImpl;
    // Later changes to the caller's descriptor do not reach the state. The label is also set on
    // the object itself, where the general label functions find it.
    state->descriptor = CopyDescriptor(descriptor);
    SetLabel(state, descriptor->label.c_str());
    return state;
}

DepthStencilState* NewDepthStencilState(Device* device, const DepthStencilDescriptor* descriptor)
{
    if (device == nullptr || descriptor == nullptr)
        return nullptr;
    DepthStencilStateImpl* state = new DepthStencilStateImpl;
    // The copy is deep, so the front and back stencil descriptors are duplicated too and can be
    // reused by the caller.
    state->descriptor = CopyDescriptor(descriptor);
    SetLabel(state, descriptor->label.c_str());
    return state;
}

const SamplerDescriptor* GetDescriptor(const SamplerState* state)
{
    // The pointer is borrowed from the state: the caller must not release it, nor use it after the
    // state is gone. The two functions below work the same way.
    return state != nullptr ? static_cast<const SamplerStateImpl*>(state)->descriptor.Get() : nullptr;
}

const DepthStencilDescriptor* GetDescriptor(const DepthStencilState* state)
{
    return state != nullptr ? static_cast<const DepthStencilStateImpl*>(state)->descriptor.Get() : nullptr;
}

const RenderPipelineDescriptor* GetDescriptor(const RenderPipelineState* state)
{
    return state != nullptr ? static_cast<const RenderPipelineStateImpl*>(state)->descriptor.Get() : nullptr;
}

void Internal::SetError(Error** out, const std::string& description, const std::string& reason)
{
    // A caller may pass null when it does not want the details. Otherwise *out is overwritten
    // without being released, so it must not hold an error that is still owned.
    if (out == nullptr)
        return;
    ErrorImpl* error = new ErrorImpl;
    error->description = description;
    error->reason = reason;
    *out = error;
}

const char* GetLocalizedDescription(const Error* error)
{
    return error != nullptr ? static_cast<const ErrorImpl*>(error)->description.c_str() : nullptr;
}

const char* GetLocalizedFailureReason(const Error* error)
{
    // An empty reason answers null rather than an empty string, so callers can test the pointer
    // alone.
    if (error == nullptr || static_cast<const ErrorImpl*>(error)->reason.empty())
        return nullptr;
    return static_cast<const ErrorImpl*>(error)->reason.c_str();
}

// --- Pipelines ------------------------------------------------------------------------------

namespace
{
// The reason a descriptor cannot make a pipeline, or empty.
std::string PipelineProblem(const RenderPipelineDescriptor& descriptor)
{
    // The checks stop at the first problem, so a descriptor with several faults reports one at a
    // time. A fragment function is optional, a vertex function is not.
    const Function* vertex = descriptor.vertexFunction.Get();
    const Function* fragment = descriptor.fragmentFunction.Get();
    if (vertex == nullptr)
        return "No vertex function was set.";
    if (GetFunctionType(vertex) != FunctionType::Vertex)
        return Format("The vertex function '%s' is not a vertex function.", GetName(vertex));
    if (fragment != nullptr && GetFunctionType(fragment) != FunctionType::Fragment)
        return Format("The fragment function '%s' is not a fragment function.", GetName(fragment));
    if (descriptor.sampleCount != 1 && descriptor.sampleCount != 2 && descriptor.sampleCount != 4)
        return Format("Sample count %u is not supported.", descriptor.sampleCount);

    const VertexDescriptor* vertexDescriptor = descriptor.vertexDescriptor.Get();
    // Only attributes the vertex function reads are checked. Unused entries in the descriptor are
    // ignored, and a function that reads none needs no vertex descriptor.
    for (uint32_t attribute : GetFunctionInfo(vertex)->attributes)
    {
        // The number is compared with the limit before it indexes the array. A missing descriptor,
        // a number past the limit and an empty entry all end as null and share one message.
        const VertexAttributeDescriptor* element =
            vertexDescriptor != nullptr && attribute < kMaxVertexAttributes ? vertexDescriptor->attributes[attribute].Get()
                                                                            : nullptr;
        if (element == nullptr || element->format == VertexFormat::Invalid)
            return Format("Vertex attribute %u of function '%s' is missing from the vertex descriptor "
                          "(or has an invalid format).",
                          attribute, GetName(vertex));
        // Must come before the layout lookup, which uses bufferIndex as an array index. The
        // descriptor itself is known to exist there, because the element came from it.
        if (element->bufferIndex >= kMaxBufferBindings)
            return Format("Vertex attribute %u reads buffer index %u, past the last index %u.", attribute,
                          element->bufferIndex, kMaxBufferBindings - 1);
        const VertexBufferLayoutDescriptor* layout = vertexDescriptor->layouts[element->bufferIndex].Get();
        // A constant step function reads the same data for every vertex, so it needs no stride.
        // For the others an empty layout entry counts as stride 0 and is refused.
        const bool constant = layout != nullptr && layout->stepFunction == VertexStepFunction::Constant;
        if (!constant && (layout == nullptr || layout->stride == 0))
            return Format("Vertex attribute %u reads buffer index %u, whose layout has no stride.", attribute,
                          element->bufferIndex);
    }

    for (uint32_t i = 0; i < kMaxColorAttachments; ++i)
    {
        const RenderPipelineColorAttachmentDescriptor* attachment = descriptor.colorAttachments[i].Get();
        // An empty entry and one with an invalid format both mean an unused slot. Gaps are
        // allowed: slot 2 may be used while slot 1 is not.
        if (attachment == nullptr || attachment->pixelFormat == PixelFormat::Invalid)
            continue;
        const PixelFormatInfo* info = GetPixelFormatInfo(attachment->pixelFormat);
        if (info == nullptr || IsCompressed(*info) || info->depth || info->stencil)
            return Format("Colour attachment %u has pixel format %u, which cannot be rendered to.", i,
                          static_cast<uint32_t>(attachment->pixelFormat));
    }
    const PixelFormatInfo* depth = GetPixelFormatInfo(descriptor.depthAttachmentPixelFormat);
    // Invalid means no depth attachment and passes. A format whose info has both the depth and the
    // stencil flag passes this test and the stencil one below.
    if (descriptor.depthAttachmentPixelFormat != PixelFormat::Invalid && (depth == nullptr || !depth->depth))
        return Format("Depth attachment pixel format %u is not a depth format.",
                      static_cast<uint32_t>(descriptor.depthAttachmentPixelFormat));
    const PixelFormatInfo* stencil = GetPixelFormatInfo(descriptor.stencilAttachmentPixelFormat);
    if (descriptor.stencilAttachmentPixelFormat != PixelFormat::Invalid && (stencil == nullptr || !stencil->stencil))
        return Format("Stencil attachment pixel format %u is not a stencil format.",
                      static_cast<uint32_t>(descriptor.stencilAttachmentPixelFormat));
    return std::string();
}
} // namespace

RenderPipelineState* NewRenderPipelineState(Device* device, const RenderPipelineDescriptor* descriptor, Error** error)
{
    // Cleared before anything else, so success leaves null here. A null device or descriptor also
    // fails without setting an error, so callers must test the returned state, not the error.
    if (error != nullptr)
        *error = nullptr;
    if (device == nullptr || descriptor == nullptr)
        return nullptr;
    const std::string problem = PipelineProblem(*descriptor);
    if (!problem.empty())
    {
        SetError(error, "Render pipeline state creation failed", problem);
        // The failure reaches the validation list even when the caller passed no error pointer.
        AddValidationError(ValidationRule::Pipeline, "newRenderPipelineState: " + problem);
        return nullptr;
    }
    RenderPipelineStateImpl* state = new RenderPipelineStateImpl;
    // The copy is made only after the checks, so an existing state always holds a descriptor that
    // passed PipelineProblem.
    state->descriptor = CopyDescriptor(descriptor);
    SetLabel(state, descriptor->label.c_str());
    return state;
}
} // namespace Metal
