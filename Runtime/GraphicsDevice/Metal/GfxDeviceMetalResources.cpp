// The Metal device's buffers, vertex declarations, GPU programs, textures, samplers and its
// fixed-function emulation.

#include "Runtime/GraphicsDevice/Metal/GfxDeviceMetal.h"

#include "Platform/Metal/CommandBuffer.h"
#include "Platform/Metal/Descriptors.h"
#include "Platform/Metal/Device.h"
#include "Runtime/GraphicsDevice/GenericDynamicVBO.h"
#include "Runtime/GraphicsDevice/GfxDeviceEngineHooks.h"
#include "Runtime/GraphicsDevice/GpuProgramParameters.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/Metal/MetalFixedFunctionGenerator.h"
#include "Runtime/GraphicsResources/Images/HalfConversion.h"
#include "Runtime/GraphicsResources/Images/Image.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/PlatformServices/Log.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
// Adds Metal storage to an engine buffer class through multiple inheritance, so one heap object is
// both the GfxBuffer the engine holds and the BufferMetal this device works on. Neither base
// derives from the other, so moving between them takes a dynamic_cast across the object.
template <class Base>
struct BufferMetalImpl final : Base, GfxDeviceMetal::BufferMetal
{
};

// Cross-casts from the engine's view of a buffer to its Metal side. A null pointer, or a buffer
// that is not a BufferMetalImpl, comes back as null, which is why callers test the result and not
// the argument.
GfxDeviceMetal::BufferMetal* AsBufferMetal(GfxBuffer* buffer)
{
    return dynamic_cast<GfxDeviceMetal::BufferMetal*>(buffer);
}

const GfxDeviceMetal::BufferMetal* AsBufferMetal(const GfxBuffer* buffer)
{
    return dynamic_cast<const GfxDeviceMetal::BufferMetal*>(buffer);
}

// This is a range test, so it relies on the PVRTC enumerators being contiguous between the two
// named ends.
bool IsPVRTC(int format)
{
    return format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatPVRTC_RGBA4;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Buffers

Metal::Buffer* GfxDeviceMetal::GetMetalBuffer(const GfxBuffer* buffer) const
{
    const BufferMetal* metal = buffer ? AsBufferMetal(buffer) : nullptr;
    return metal ? metal->buffer.Get() : nullptr;
}

// Stamps the buffer with the ring's current frame. IsInFlight later compares that stamp with the
// completed frame to decide whether the storage can be rewritten in place.
void GfxDeviceMetal::MarkBufferUsed(GfxBuffer* buffer)
{
    BufferMetal* metal = buffer ? AsBufferMetal(buffer) : nullptr;
    if (metal)
        metal->usedFrame = m_Ring.GetFrame();
}

namespace
{
// Whether a command buffer the GPU has not completed may read the storage.
bool IsInFlight(const GfxDeviceMetal::BufferMetal* buffer, int32_t completedFrame)
{
    // A usedFrame of -1 means nothing has used this storage since it was allocated. With usedFrame
    // 7 and completedFrame 5 the difference is 2 and the buffer is in flight; once frame 7
    // completes the difference is 0 and it is free.
    return buffer->buffer && buffer->usedFrame >= 0 && buffer->usedFrame - completedFrame > 0;
}
} // namespace

// Shared by index and vertex updates. It either replaces the storage or copies over it, then
// brings the engine-side fields into line with the result. Null data sets size and usage without
// writing contents.
void GfxDeviceMetal::UpdateBuffer(BufferMetal* metal, int32_t usageMode, int32_t kind, uint32_t size,
                                  const void* data)
{
    // The size, usage mode and kind live on the engine base, so this casts back across the object
    // that AsBufferMetal came from.
    GfxBuffer* buffer = dynamic_cast<GfxBuffer*>(metal);
    const size_t length = Metal::GetLength(metal->buffer.Get());
    // Only usage modes 1 and 2 may reuse storage; any other mode gets a new allocation on each
    // update. Even a dynamic buffer is reallocated when its length differs in either direction, so
    // a 256-byte buffer updated with 128 bytes is not reused.
    const bool dynamic = usageMode == 1 || usageMode == 2;
    // rewriting storage a command buffer in flight reads would change what it draws
    const bool fresh = !metal->buffer || usageMode != buffer->usageMode || !dynamic || size != length ||
                       IsInFlight(metal, m_Ring.GetCompletedFrame());
    if (fresh)
    {
        Metal::Buffer* storage = data ? Metal::NewBufferWithBytes(m_Device.Get(), data, size, 0)
                                      : Metal::NewBuffer(m_Device.Get(), size, 0);
        // Adopt takes over the reference that creation returned. The assignment drops this
        // object's reference to the old storage, and command buffers that use it keep it alive
        // under Metal's default retained references.
        metal->buffer = Metal::Ref<Metal::Buffer>::Adopt(storage);
        // New storage has not been drawn from yet, so the old stamp must go. Keeping it would make
        // the next update see the buffer as in flight and reallocate again.
        metal->usedFrame = -1;
    }
    else if (data)
    {
        std::memcpy(Metal::GetContents(metal->buffer.Get()), data, size);
    }
    buffer->size = uint32_t(Metal::GetLength(metal->buffer.Get()));
    buffer->usageMode = usageMode;
    buffer->kind = kind;
}

// Returns a CPU pointer at the given offset into the storage, or null when there is no storage or
// the offset lies beyond the end. An offset equal to the size passes and gives a pointer with no
// room behind it.
void* GfxDeviceMetal::BeginWrite(BufferMetal* metal, uint32_t offset)
{
    if (!metal->buffer)
        return nullptr;
    GfxBuffer* buffer = dynamic_cast<GfxBuffer*>(metal);
    // appends past what was drawn stay in place; a write over bytes in flight gets fresh storage
    // holding the old bytes
    if (offset == 0 && IsInFlight(metal, m_Ring.GetCompletedFrame()))
    {
        const size_t length = Metal::GetLength(metal->buffer.Get());
        Metal::Buffer* storage =
            Metal::NewBufferWithBytes(m_Device.Get(), Metal::GetContents(metal->buffer.Get()), length, 0);
        metal->buffer = Metal::Ref<Metal::Buffer>::Adopt(storage);
        metal->usedFrame = -1;
        buffer->size = uint32_t(Metal::GetLength(storage));
    }
    // Fetched after the possible swap above, because a pointer taken earlier would address the
    // replaced storage.
    uint8_t* contents = static_cast<uint8_t*>(Metal::GetContents(metal->buffer.Get()));
    if (!contents || offset > buffer->size)
        return nullptr;
    return contents + offset;
}

IndexBuffer* GfxDeviceMetal::CreateIndexBuffer()
{
    // The caller gets the IndexBuffer base pointer, and the device also links the buffer into its
    // own list. DeleteIndexBuffer has to undo both.
    auto* buffer = new BufferMetalImpl<IndexBuffer>();
    LinkIndexBuffer(buffer);
    return buffer;
}

void GfxDeviceMetal::UpdateIndexBuffer(IndexBuffer* buffer, int32_t usageMode, int32_t kind, uint32_t size,
                                       const void* data)
{
    BufferMetal* metal = AsBufferMetal(buffer);
    if (!metal)
        return;
    UpdateBuffer(metal, usageMode, kind, size, data);
    // An upload counts in the statistics only when bytes are supplied; an update that just sizes
    // the buffer does not.
    if (data)
    {
        ++m_Stats.m_IndexUploads;
        m_Stats.m_IndexUploadBytes += int32_t(size);
    }
}

void* GfxDeviceMetal::BeginWriteIndices(IndexBuffer* buffer, uint32_t offset, uint32_t)
{
    BufferMetal* metal = AsBufferMetal(buffer);
    if (!metal)
        return nullptr;
    ++m_Stats.m_IndexUploads;
    // The length argument is unnamed and unused, so the statistics are charged with the whole
    // buffer size however little gets written. A 100-byte write into a 64 KB buffer adds 64 KB.
    m_Stats.m_IndexUploadBytes += int32_t(buffer->size);
    return BeginWrite(metal, offset);
}

// Nothing to do here: BeginWrite hands out a pointer straight into the Metal buffer's contents,
// with no staging copy to flush.
void GfxDeviceMetal::EndWriteIndices(IndexBuffer*, uint32_t)
{
}

void GfxDeviceMetal::DeleteIndexBuffer(IndexBuffer* buffer)
{
    if (!buffer)
        return;
    // Unlinking comes first, since the list would otherwise keep a pointer to freed memory.
    UnlinkIndexBuffer(buffer);
    delete buffer;
}

VertexBuffer* GfxDeviceMetal::CreateVertexBuffer()
{
    auto* buffer = new BufferMetalImpl<VertexBuffer>();
    LinkVertexBuffer(buffer);
    return buffer;
}

void GfxDeviceMetal::UpdateVertexBuffer(VertexBuffer* buffer, int32_t usageMode, int32_t kind, uint32_t size,
                                        const void* data)
{
    BufferMetal* metal = AsBufferMetal(buffer);
    if (!metal)
        return;
    UpdateBuffer(metal, usageMode, kind, size, data);
    if (data)
    {
        ++m_Stats.m_VertexUploads;
        m_Stats.m_VertexUploadBytes += int32_t(size);
    }
}

void* GfxDeviceMetal::BeginWriteVertices(VertexBuffer* buffer, uint32_t offset, uint32_t)
{
    BufferMetal* metal = AsBufferMetal(buffer);
    if (!metal)
        return nullptr;
    ++m_Stats.m_VertexUploads;
    m_Stats.m_VertexUploadBytes += int32_t(buffer->size);
    return BeginWrite(metal, offset);
}

void GfxDeviceMetal::EndWriteVertices(VertexBuffer*, uint32_t)
{
}

void GfxDeviceMetal::DeleteVertexBuffer(VertexBuffer* buffer)
{
    if (!buffer)
        return;
    // The bound slots hold raw Metal pointers. A later buffer could be allocated at the same
    // address and look already bound, so matching slots are cleared and their offset set to -1
    // before the storage goes.
    for (int i = 0; i < 4; ++i)
        if (m_BoundVertexBuffers[i] == GetMetalBuffer(buffer))
        {
            m_BoundVertexBuffers[i] = nullptr;
            m_BoundVertexOffsets[i] = -1;
        }
    UnlinkVertexBuffer(buffer);
    delete buffer;
}

void GfxDeviceMetal::SetVertexBufferName(VertexBuffer* buffer, const char* name)
{
    Metal::SetLabel(GetMetalBuffer(buffer), name);
}

void GfxDeviceMetal::SetIndexBufferName(IndexBuffer* buffer, const char* name)
{
    Metal::SetLabel(GetMetalBuffer(buffer), name);
}

// Returns one shared declaration per distinct layout, so callers can compare declarations by
// pointer. The device owns them, and callers must not delete the result.
VertexDeclaration* GfxDeviceMetal::GetVertexDeclaration(const VertexChannelLayout& layout)
{
    auto found = m_VertexDeclarations.find(layout);
    if (found != m_VertexDeclarations.end())
        return found->second.get();
    auto declaration = std::make_unique<VertexDeclarationMetal>(layout);
    // The raw pointer is taken before the move into the map empties the unique_ptr. The object
    // itself does not move, so the pointer stays valid while the map entry exists.
    VertexDeclaration* result = declaration.get();
    m_VertexDeclarations.emplace(layout, std::move(declaration));
    return result;
}

DynamicVBO* GfxDeviceMetal::CreateDynamicVBO()
{
    return new GenericDynamicVBO(*this, 2, 4194304u, 65536u);
}

// ---------------------------------------------------------------------------------------------
// GPU programs

GpuProgramMetal::GpuProgramMetal(int32_t stage) : m_Stage(stage == 1 ? 1 : 2)
{
    m_Reserved = 2;
}

GpuProgramMetal::~GpuProgramMetal() = default;

namespace
{
// Converts floats to the shader's data type and packs them with no padding: 4 bytes apart for
// types 0 and 1, 2 bytes for types 3 and 4, one byte for type 2. The third value of type 3 lands
// at address + 4. An unknown type writes nothing.
void WriteConstant(uint8_t* address, int32_t dataType, const float* values, int count)
{
    for (int i = 0; i < count; ++i)
    {
        switch (dataType)
        {
        case 0: std::memcpy(address + 4 * i, &values[i], 4); break;
        case 1:
        {
            // The cast truncates toward zero, so 2.9 becomes 2 and -2.9 becomes -2. The memcpy
            // calls here avoid assuming that the address is aligned for the type.
            const int32_t value = int32_t(values[i]);
            std::memcpy(address + 4 * i, &value, 4);
            break;
        }
        case 2: address[i] = values[i] != 0.0f ? 1 : 0; break;
        case 3:
        {
            const uint16_t half = FloatToHalf(values[i]);
            std::memcpy(address + 2 * i, &half, 2);
            break;
        }
        case 4:
        {
            const int16_t value = int16_t(values[i]);
            std::memcpy(address + 2 * i, &value, 2);
            break;
        }
        default: break;
        }
    }
}

// Steps over the records for the loose value parameters without reading them. Each record's size
// depends on its shape, so the parameter list has to be walked to find where the constant buffer
// values begin.
const uint8_t* SkipValues(const std::vector<GpuProgramValueParam>& params, const uint8_t* at)
{
    for (const GpuProgramValueParam& param : params)
        at += (param.rows == 1 && !param.isMatrix) ? kGpuProgramVectorValueSize : kGpuProgramMatrixValueSize;
    return at;
}
} // namespace

// Unpacks a flat value stream whose order is fixed: loose value parameters, then the parameters of
// each constant buffer, then textures. The cursor must advance by exactly one record per
// parameter, because a single wrong step misreads everything after it.
void GpuProgramMetal::ApplyGpuProgram(const GpuProgramParameters& params, const uint8_t* values)
{
    GfxDeviceMetal* device = MetalDeviceInstance();
    if (!device || !values)
        return;
    const uint8_t* at = SkipValues(params.GetValueParams(), values);
    const auto& buffers = params.GetConstantBuffers();
    // Constants are written straight into the space the device reserved for this stage. If there
    // is none, they are skipped while the cursor still moves, so the textures at the end are still
    // found.
    uint8_t* stage = device->StageAddress(m_Stage);
    for (size_t b = 0; b < buffers.size(); ++b)
    {
        for (const GpuProgramValueParam& param : buffers[b].params)
        {
            const bool vector = param.rows == 1 && !param.isMatrix;
            // Only the first constant buffer is copied. Parameters of later buffers fall through
            // to the cursor step below.
            if (b == 0 && stage && param.index >= 0 && param.index + 64 <= buffers[0].size + 64)
            {
                float numbers[16];
                if (vector)
                {
                    std::memcpy(numbers, at, 16);
                    // A vector record carries four floats whatever its width, and just the
                    // declared columns are written. A three-column vector thus leaves the bytes
                    // after its third value alone.
                    WriteConstant(stage + param.index, param.type, numbers, std::min<int>(param.columns, 4));
                }
                else
                {
                    // A matrix record begins with 4 bytes that are not matrix data; the 16 floats
                    // follow them.
                    std::memcpy(numbers, at + 4, 64);
                    WriteConstant(stage + param.index, param.type, numbers, 16);
                }
            }
            at += vector ? kGpuProgramVectorValueSize : kGpuProgramMatrixValueSize;
        }
    }
    for (const GpuProgramTextureParam& texture : params.GetTextureParams())
    {
        TexEnvBindingData binding;
        std::memcpy(&binding, at, sizeof(binding));
        at += kGpuProgramTextureValueSize;
        // The low four bits of the dimension field hold the texture dimension, so the rest is
        // masked off. The mip bias is passed on for the fragment stage alone, and the vertex stage
        // gets 0.
        device->SetTexture(ShaderType(m_Stage), texture.index, texture.samplerIndex, binding.textureID,
                           TextureDimension(binding.dimension & 0x0F), m_Stage == 2 ? binding.mipBias : 0.0f);
    }
}

// Compiles source text at run time and returns a library the caller must release, or null after
// printing the compiler's message and the full source.
Metal::Library* GfxDeviceMetal::CompileMetalLibrary(const char* source)
{
    Metal::Error* error = nullptr;
    Metal::Library* library = Metal::NewLibraryWithSource(m_Device.Get(), source, &error);
    if (!library)
    {
        const char* description = Metal::GetLocalizedDescription(error);
        const char* reason = Metal::GetLocalizedFailureReason(error);
        PrintConsole("%s\n%s\n\n", description ? description : "<unknown>", reason ? reason : "");
        PrintLongMessage(source ? source : "");
    }
    // Released on both paths, since Metal can hand back an error object with warnings even when
    // compilation succeeds.
    Metal::Release(error);
    return library;
}

namespace
{
Metal::Function* NewEntry(Metal::Library* library, const char* name)
{
    Metal::Function* function = Metal::NewFunction(library, name);
    if (!function)
        PrintConsole("Metal: Failed to get shader entry point '%s'\n", name);
    return function;
}
} // namespace

// Returns null when the library is null or lacks the entry point, so callers can pass on the
// result of a failed compile without testing it.
GpuProgramMetal* GfxDeviceMetal::CreateGpuProgramFromLibrary(int32_t stage, Metal::Library* library,
                                                             const char* entryName)
{
    if (!library)
        return nullptr;
    Metal::Function* function = NewEntry(library, entryName);
    if (!function)
        return nullptr;
    GpuProgramMetal* program = new GpuProgramMetal(stage);
    program->SetFunction(function);
    // Drops the reference from NewEntry; the program keeps the function through SetFunction.
    Metal::Release(function);
    return program;
}

GpuProgramMetal* GfxDeviceMetal::CreateGpuProgramFromSource(int32_t stage, const char* source, const char* entryName)
{
    Metal::Library* library = CompileMetalLibrary(source);
    GpuProgramMetal* program = CreateGpuProgramFromLibrary(stage, library, entryName);
    Metal::Release(library);
    return program;
}

// Builds a program from text that starts with an eight-character stage tag and one separator
// character. Failure still returns a program, marked as not supported, whereas
// CreateGpuProgramFromLibrary returns null.
GpuProgram* CreateGpuProgramMetal(const std::string& text, GpuProgramParameters&)
{
    // Any text that does not start with metal_vs is treated as a fragment program.
    const int32_t stage = text.compare(0, 8, "metal_vs") == 0 ? 1 : 2;
    GpuProgramMetal* program = new GpuProgramMetal(stage);
    GfxDeviceMetal* device = MetalDeviceInstance();
    // The source begins at index 9, after the tag and separator. Text of nine characters or fewer
    // gives an empty source, as substr would throw if asked to start past the end.
    const std::string source = text.size() > 9 ? text.substr(9) : std::string();
    Metal::Library* library = device ? device->CompileMetalLibrary(source.c_str()) : nullptr;
    Metal::Function* function = library ? NewEntry(library, "xlatMtlMain") : nullptr;
    if (function)
        program->SetFunction(function);
    else
        program->MarkNotSupported();
    Metal::Release(function);
    Metal::Release(library);
    return program;
}

// Removes each device-side reference to the program before the base class destroys it. The order
// matters because the pipeline cache and the current program slots are matched by address.
void GfxDeviceMetal::DestroyGpuProgram(GpuProgram* program)
{
    if (!program)
        return;
    // a new program at this address must not find this one's pipelines
    for (auto it = m_PipelineStates.begin(); it != m_PipelineStates.end();)
    {
        if (it->first.vertexProgram == program || it->first.fragmentProgram == program)
        {
            // Erasing the entry drops the cache's reference to the pipeline, so the raw current
            // pointer is cleared first.
            if (m_CurrentPipeline == it->second.Get())
                m_CurrentPipeline = nullptr;
            it = m_PipelineStates.erase(it);
        }
        else
        {
            ++it;
        }
    }
    for (int type = 0; type < kShaderTypeCount; ++type)
        if (m_CurrentPrograms[type] == program)
            m_CurrentPrograms[type] = nullptr;
    GfxThreadableDevice::DestroyGpuProgram(program);
}

void GfxDeviceMetal::DestroySubProgram(ShaderLab::SubProgram* subprogram)
{
    EngineDestroySubProgram(subprogram);
}

void GfxDeviceMetal::SetGpuProgramName(GpuProgram* program, const char* name)
{
    GpuProgramMetal* metal = dynamic_cast<GpuProgramMetal*>(program);
    if (metal)
        metal->SetLabel(name);
}

// ---------------------------------------------------------------------------------------------
// Textures and samplers

uint32_t MetalPixelFormatForTexture(int format, bool sRGB, int* uploadFormat)
{
    int upload = format;
    uint32_t pixel = 0;
    switch (format)
    {
    case 1: pixel = 1; break;
    // Formats 2 and 13 share a pixel format, but only format 2 has to be converted to reach it.
    case 2: pixel = 42; upload = kTexFormatRGBA4444; break;
    case 13: pixel = 42; break;
    // These three are stored as kTexFormatRGBA32 and converted on upload. The sRGB flag changes
    // the pixel format alone, never the upload layout, which UploadTextureSubData2D relies on.
    case 3: case 5: case 8: pixel = sRGB ? 71 : 70; upload = kTexFormatRGBA32; break;
    case 4: pixel = sRGB ? 71 : 70; break;
    case 6: case 20: pixel = 125; break;
    case 7: pixel = 40; break;
    case 9: pixel = 20; break;
    case 14: pixel = sRGB ? 81 : 80; break;
    case 15: pixel = 25; break;
    case 16: pixel = 65; break;
    case 17: pixel = 115; break;
    case 18: pixel = 55; break;
    case 19: pixel = 105; break;
    case 30: pixel = sRGB ? 161 : 160; break;
    case 31: pixel = sRGB ? 165 : 164; break;
    case 32: pixel = sRGB ? 163 : 162; break;
    case 33: pixel = sRGB ? 167 : 166; break;
    case 41: pixel = 170; break;
    case 42: pixel = 172; break;
    case 43: pixel = 174; break;
    case 44: pixel = 176; break;
    case 45: pixel = sRGB ? 181 : 180; break;
    case 46: pixel = sRGB ? 183 : 182; break;
    case 47: pixel = sRGB ? 179 : 178; break;
    default: pixel = 0; break;
    }
    if (uploadFormat)
        *uploadFormat = upload;
    return pixel;
}

// Points an ID at a Metal texture. For a known ID only the texture is swapped, so the filter, wrap
// and anisotropy set earlier survive a re-upload at another size. The entry takes its own
// reference, and the caller keeps the one it came with.
void GfxDeviceMetal::RegisterTexture(TextureID id, Metal::Texture* texture)
{
    auto found = m_Textures.find(id);
    if (found != m_Textures.end())
    {
        found->second.texture.Reset(texture);
        return;
    }
    MetalTextureEntry entry;
    entry.texture.Reset(texture);
    m_Textures.emplace(id, std::move(entry));
}

MetalTextureEntry* GfxDeviceMetal::FindTextureEntry(TextureID id)
{
    auto found = m_Textures.find(id);
    return found != m_Textures.end() ? &found->second : nullptr;
}

const MetalTextureEntry* GfxDeviceMetal::FindTexture(TextureID id) const
{
    auto found = m_Textures.find(id);
    return found != m_Textures.end() ? &found->second : nullptr;
}

void GfxDeviceMetal::DeleteTexture(TextureID id)
{
    m_Textures.erase(id);
}

void GfxDeviceMetal::RegisterNativeTexture(TextureID id, intptr_t nativeTexture)
{
    RegisterTexture(id, reinterpret_cast<Metal::Texture*>(nativeTexture));
}

void GfxDeviceMetal::UnregisterNativeTexture(TextureID id)
{
    DeleteTexture(id);
}

void* GfxDeviceMetal::GetNativeTexturePointer(TextureID id)
{
    const MetalTextureEntry* entry = FindTexture(id);
    return entry ? entry->texture.Get() : nullptr;
}

void GfxDeviceMetal::SetTextureName(TextureID id, const char* name)
{
    const MetalTextureEntry* entry = FindTexture(id);
    if (entry)
        Metal::SetLabel(entry->texture.Get(), name);
}

// Returns the texture under this ID if its type, format, size and level count all match, and
// otherwise creates a replacement and registers it. New storage starts without the old contents,
// so callers have to upload each level they need.
Metal::Texture* GfxDeviceMetal::EnsureTexture(TextureID id, int type, uint32_t pixelFormat, int32_t width,
                                              int32_t height, int32_t depth, int32_t levels)
{
    MetalTextureEntry* entry = FindTextureEntry(id);
    Metal::Texture* existing = entry ? entry->texture.Get() : nullptr;
    if (existing && uint32_t(Metal::GetTextureType(existing)) == uint32_t(type) &&
        uint32_t(Metal::GetPixelFormat(existing)) == pixelFormat && Metal::GetWidth(existing) == uint32_t(width) &&
        Metal::GetHeight(existing) == uint32_t(height) && Metal::GetDepth(existing) == uint32_t(depth) &&
        Metal::GetMipmapLevelCount(existing) == uint32_t(levels))
        return existing;
    // another size, format or level count: the old texture cannot hold the new levels
    Metal::TextureDescriptor* descriptor = Metal::NewDescriptor<Metal::TextureDescriptor>(GetMetalClass(13));
    if (!descriptor)
        descriptor = new Metal::TextureDescriptor();
    descriptor->textureType = Metal::TextureType(type);
    descriptor->pixelFormat = Metal::PixelFormat(pixelFormat);
    descriptor->width = uint32_t(width);
    descriptor->height = uint32_t(height);
    descriptor->depth = uint32_t(depth);
    descriptor->arrayLength = 1;
    descriptor->mipmapLevelCount = uint32_t(std::max(levels, 1));
    Metal::Texture* texture = Metal::NewTexture(m_Device.Get(), descriptor);
    Metal::Release(descriptor);
    RegisterTexture(id, texture);
    // The entry made by RegisterTexture now holds the texture, so the creation reference can go
    // and the returned pointer stays valid for as long as the ID keeps it.
    Metal::Release(texture);
    return texture;
}

// Uploads one mip level, cube face or depth slice, converting it first if the stored layout
// differs. Tightly packed rows in the source format are expected.
void GfxDeviceMetal::ReplaceTextureLevel(Metal::Texture* texture, int32_t level, int32_t slice, int32_t z,
                                         int32_t width, int32_t height, const uint8_t* data, int32_t format,
                                         int32_t uploadFormat)
{
    if (!texture || !data)
        return;
    size_t rowBytes = size_t(TextureFormatRowBytes(width, format));
    size_t imageBytes = size_t(ComputeTextureImageSize(width, height, format));
    // Declared outside the branch because data may point into it until ReplaceRegion has copied
    // the bytes.
    std::vector<uint8_t> converted;
    if (uploadFormat != format)
    {
        rowBytes = size_t(TextureFormatRowBytes(width, uploadFormat));
        // The sizes now describe the converted copy; a 20-byte row and a height of 3 make a
        // 60-byte image.
        imageBytes = rowBytes * size_t(height);
        converted.resize(imageBytes);
        ImageReference source(width, height, int32_t(TextureFormatRowBytes(width, format)), format,
                              const_cast<uint8_t*>(data));
        ImageReference destination(width, height, int32_t(rowBytes), uploadFormat, converted.data());
        destination.BlitImage(source, kImageBlitCopy);
        data = converted.data();
    }
    // Metal requires zero for the row and image sizes of PVRTC data, which is not laid out in
    // rows.
    if (IsPVRTC(format))
        rowBytes = imageBytes = 0;
    Metal::ReplaceRegion(texture, Metal::Region{{0, 0, uint32_t(z)}, {uint32_t(width), uint32_t(height), 1}},
                         uint32_t(level), uint32_t(slice), data, rowBytes, imageBytes);
}

// Uploads a whole mip chain stored back to back, largest level first. Null data still creates the
// texture but fills none of its levels.
void GfxDeviceMetal::UploadTexture2D(TextureID id, TextureDimension, const uint8_t* data, int32_t, int32_t width,
                                     int32_t height, int32_t format, int32_t mipCount, uint32_t, int32_t colorSpace,
                                     int32_t)
{
    if (width <= 0 || height <= 0)
        return;
    int upload = format;
    const uint32_t pixel = MetalPixelFormatForTexture(format, colorSpace == 1, &upload);
    mipCount = std::max(mipCount, 1);
    Metal::Texture* texture = EnsureTexture(id, int(Metal::TextureType::Type2D), pixel, width, height, 1, mipCount);
    const uint8_t* at = data;
    int32_t w = width, h = height;
    for (int32_t level = 0; level < mipCount && at; ++level)
    {
        ReplaceTextureLevel(texture, level, 0, 0, w, h, at, format, upload);
        // The step uses the source format even when the level was converted, because the caller's
        // data is still in that layout. Each side halves but stops at 1, so an 8x2 texture goes
        // 8x2, 4x1, 2x1, 1x1.
        at += ComputeTextureImageSize(w, h, format);
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
    }
}

// Replaces a rectangle in one level of a texture that already exists; an unknown ID or an empty
// rectangle is ignored.
void GfxDeviceMetal::UploadTextureSubData2D(TextureID id, const uint8_t* data, int32_t, int32_t mipLevel, int32_t x,
                                            int32_t y, int32_t width, int32_t height, int32_t format, int32_t)
{
    MetalTextureEntry* entry = FindTextureEntry(id);
    if (!entry || !entry->texture || !data || width <= 0 || height <= 0)
        return;
    int upload = format;
    // Only the upload layout is wanted here. Passing false for sRGB is harmless, since that flag
    // does not affect the layout.
    MetalPixelFormatForTexture(format, false, &upload);
    std::vector<uint8_t> converted;
    size_t rowBytes = size_t(TextureFormatRowBytes(width, format));
    if (upload != format)
    {
        // stored converted, so the rectangle must arrive converted too
        rowBytes = size_t(TextureFormatRowBytes(width, upload));
        converted.resize(rowBytes * size_t(height));
        ImageReference source(width, height, int32_t(TextureFormatRowBytes(width, format)), format,
                              const_cast<uint8_t*>(data));
        ImageReference destination(width, height, int32_t(rowBytes), upload, converted.data());
        destination.BlitImage(source, kImageBlitCopy);
        data = converted.data();
    }
    Metal::ReplaceRegion(entry->texture.Get(),
                         Metal::MakeRegion(uint32_t(x), uint32_t(y), uint32_t(width), uint32_t(height)),
                         uint32_t(mipLevel), data, rowBytes);
}

void GfxDeviceMetal::UploadTextureCube(TextureID id, const uint8_t* data, int32_t, int32_t faceDataSize,
                                       int32_t size, int32_t format, int32_t mipCount, uint32_t, int32_t colorSpace)
{
    if (size <= 0)
        return;
    // Levels below the format's minimum size are left out of cube textures. With k at 3 and a
    // mipCount of 7, levels becomes 7 + 1 - 3 = 5, so a size of 64 ends at 4. If k exceeds
    // mipCount, only the top level is kept.
    const int minimum = (format == 32 || format == 33) ? 16 : TextureFormatMinimumMipSize(format);
    const int k = CalculateMipMapCount3D(minimum, minimum, 1);
    const int32_t levels = k <= mipCount ? mipCount + 1 - k : 1;
    int upload = format;
    const uint32_t pixel = MetalPixelFormatForTexture(format, colorSpace == 1, &upload);
    Metal::Texture* texture = EnsureTexture(id, int(Metal::TextureType::TypeCube), pixel, size, size, 1, levels);
    for (int face = 0; face < 6 && data; ++face)
    {
        // Each face starts at a multiple of faceDataSize and not where the last one stopped, so
        // the bytes of omitted small levels are passed over.
        const uint8_t* at = data + ptrdiff_t(face) * faceDataSize;
        int32_t s = size;
        for (int32_t level = 0; level < levels; ++level)
        {
            ReplaceTextureLevel(texture, level, face, 0, s, s, at, format, upload);
            at += ComputeTextureImageSize(s, s, format);
            s = std::max(s / 2, 1);
        }
    }
}

// Uploads a volume slice by slice. Each level holds all its depth slices before the next level
// starts, and depth halves along with width and height: 8x8x4 is four slices, then two of 4x4,
// then one of 2x2.
void GfxDeviceMetal::UploadTexture3D(TextureID id, const uint8_t* data, int32_t, int32_t width, int32_t height,
                                     int32_t depth, int32_t format, int32_t mipCount, uint32_t)
{
    if (width <= 0 || height <= 0 || depth <= 0)
        return;
    int upload = format;
    const uint32_t pixel = MetalPixelFormatForTexture(format, false, &upload);
    mipCount = std::max(mipCount, 1);
    Metal::Texture* texture =
        EnsureTexture(id, int(Metal::TextureType::Type3D), pixel, width, height, depth, mipCount);
    const uint8_t* at = data;
    int32_t w = width, h = height, d = depth;
    for (int32_t level = 0; level < mipCount && at; ++level)
    {
        for (int32_t z = 0; z < d; ++z)
        {
            ReplaceTextureLevel(texture, level, 0, z, w, h, at, format, upload);
            at += ComputeTextureImageSize(w, h, format);
        }
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
        d = std::max(d / 2, 1);
    }
}

// Stores sampling settings in the entry without creating a sampler; BindTexture looks that up
// later. An unregistered ID is ignored, so the texture has to be registered first.
void GfxDeviceMetal::SetTextureParams(TextureID id, TextureDimension, int32_t filter, int32_t wrap,
                                      int32_t anisoLevel, bool hasMipMaps)
{
    MetalTextureEntry* entry = FindTextureEntry(id);
    if (!entry)
        return;
    entry->filter = uint8_t(filter);
    entry->wrap = uint8_t(wrap);
    // Clamped to what the byte can hold, as a bare cast would turn 256 into 0. The limit of 16 is
    // applied when the sampler is built.
    entry->aniso = uint8_t(std::clamp(anisoLevel, 0, 255));
    if (hasMipMaps)
        entry->samplerFlags |= 1;
    else
        entry->samplerFlags &= uint8_t(~1u);
}

// Returns a sampler shared by all entries with the same settings. The cache owns it, so callers
// must not release it.
Metal::SamplerState* GfxDeviceMetal::GetSamplerState(const MetalTextureEntry& entry)
{
    uint64_t key = 0;
    // Every byte of the key is filled from a field, so equal settings always give equal keys. A
    // field that affects the descriptor must be part of this key, or textures with different
    // settings would share a sampler.
    const uint8_t bytes[8] = {uint8_t(entry.reserved), uint8_t(entry.reserved >> 8), uint8_t(entry.reserved >> 16),
                              uint8_t(entry.reserved >> 24), entry.filter, entry.wrap, entry.aniso,
                              entry.samplerFlags};
    std::memcpy(&key, bytes, sizeof(key));
    auto found = m_Samplers.find(key);
    if (found != m_Samplers.end())
        return found->second.Get();
    Metal::SamplerDescriptor* descriptor = Metal::NewDescriptor<Metal::SamplerDescriptor>(m_Classes[9]);
    if (!descriptor)
        descriptor = new Metal::SamplerDescriptor();
    // Filter 0 is nearest throughout, 1 is linear within a level but nearest between levels, and 2
    // is linear in both.
    const Metal::SamplerMinMagFilter minMag =
        entry.filter == 0 ? Metal::SamplerMinMagFilter::Nearest : Metal::SamplerMinMagFilter::Linear;
    descriptor->minFilter = descriptor->magFilter = minMag;
    descriptor->mipFilter = entry.filter == 2 ? Metal::SamplerMipFilter::Linear : Metal::SamplerMipFilter::Nearest;
    // Metal accepts values from 1 to 16, so 0 leaves the descriptor's default and larger values
    // are capped.
    if (entry.aniso != 0)
        descriptor->maxAnisotropy = std::min<uint32_t>(entry.aniso, 16);
    const Metal::SamplerAddressMode address =
        entry.wrap == 0 ? Metal::SamplerAddressMode::Repeat : Metal::SamplerAddressMode::ClampToEdge;
    descriptor->rAddressMode = descriptor->sAddressMode = descriptor->tAddressMode = address;
    char label[48];
    std::snprintf(label, sizeof(label), "Sampler_flt%i_wrap%i", int(entry.filter), int(entry.wrap));
    descriptor->label = label;
    Metal::SamplerState* state = Metal::NewSamplerState(m_Device.Get(), descriptor);
    Metal::SetLabel(state, label);
    Metal::Release(descriptor);
    m_Samplers.emplace(key, Metal::Ref<Metal::SamplerState>::Adopt(state));
    return state;
}

// Sets a texture and its sampler on the current encoder. It returns false only for an unknown ID;
// a stage other than 1 or 2 sets nothing and still returns true.
bool GfxDeviceMetal::BindTexture(int32_t stage, int32_t index, int32_t samplerIndex, TextureID id)
{
    const MetalTextureEntry* entry = FindTexture(id);
    if (!entry)
        return false;
    Metal::SamplerState* sampler = GetSamplerState(*entry);
    if (stage == 2)
    {
        Metal::SetFragmentTexture(m_Encoder.Get(), entry->texture.Get(), uint32_t(index));
        Metal::SetFragmentSamplerState(m_Encoder.Get(), sampler, uint32_t(samplerIndex));
    }
    else if (stage == 1)
    {
        Metal::SetVertexTexture(m_Encoder.Get(), entry->texture.Get(), uint32_t(index));
        Metal::SetVertexSamplerState(m_Encoder.Get(), sampler, uint32_t(samplerIndex));
    }
    return true;
}

// Filters out repeated binds by remembering the last ID per stage and unit. Stages outside 0 to 5
// and units outside 0 to 31 are dropped, because they would index past that table.
void GfxDeviceMetal::SetTexture(ShaderType stage, int32_t unit, int32_t samplerUnit, TextureID texture,
                                TextureDimension, float)
{
    if (stage < 0 || stage >= 6 || unit < 0 || unit >= 32)
        return;
    if (texture == m_BoundTextures[stage][unit])
        return;
    // Recorded only on success, so an ID that is not registered yet is tried again on the next
    // call.
    if (BindTexture(stage, unit, samplerUnit, texture))
        m_BoundTextures[stage][unit] = texture;
}

void GfxDeviceMetal::BindPlaceholderTexture(TextureID id)
{
    if (!m_WhiteTexture)
    {
        Metal::TextureDescriptor* descriptor = Metal::NewDescriptor<Metal::TextureDescriptor>(m_Classes[13]);
        if (!descriptor)
            descriptor = new Metal::TextureDescriptor();
        descriptor->textureType = Metal::TextureType::Type2D;
        descriptor->pixelFormat = Metal::PixelFormat::BGRA8Unorm;
        descriptor->width = descriptor->height = 4;
        descriptor->mipmapLevelCount = 1;
        m_WhiteTexture = Metal::Ref<Metal::Texture>::Adopt(Metal::NewTexture(m_Device.Get(), descriptor));
        Metal::Release(descriptor);
    }
    RegisterTexture(id, m_WhiteTexture.Get());
    // Has to follow RegisterTexture, since settings for an unknown ID are discarded. The values
    // select linear filtering within a level and clamped addressing.
    SetTextureParams(id, kTexDim2D, 1, 1, 1, false);
}

// ---------------------------------------------------------------------------------------------
// Fixed function

void GfxDeviceMetal::SetFFLighting(bool lightingOn, bool separateSpecular, int32_t colorMaterialMode)
{
    m_FF.SetLighting(lightingOn, separateSpecular, colorMaterialMode);
}

void GfxDeviceMetal::SetMaterial(const GfxMaterialParams& params)
{
    m_FF.SetMaterial(params);
}

void GfxDeviceMetal::SetColor(const float color[4])
{
    // The colour goes to two places: the built-in value that fixed-function constants are filled
    // from, and the immediate-mode colour.
    m_BuiltinParamValues.GetVector(kShaderVecFFColor) = Vector4f(color[0], color[1], color[2], color[3]);
    ImmediateColor(color[0], color[1], color[2], color[3]);
}

void GfxDeviceMetal::EnableFog(const GfxFogParams& fog)
{
    m_FogParams = fog;
}

void GfxDeviceMetal::DisableFog()
{
    // Mode 0 is what PrepareFixedFunction feeds into the program key, so the next fixed-function
    // draw selects its program without fog. The remaining fog fields keep their old values.
    m_FogParams.mode = 0;
    m_FogParams.density = 0.0f;
}

void GfxDeviceMetal::DisableLights(int32_t startIndex)
{
    m_FF.DisableLights(startIndex, gGraphicsCaps.maxLights, m_BuiltinParamValues);
}

void GfxDeviceMetal::SetLight(int32_t index, const GfxVertexLight& light)
{
    // The light type is recorded in the fixed-function state first, and a false result drops the
    // light before the base class stores its values.
    if (!m_FF.SetLightType(index, light.type))
        return;
    GfxThreadableDevice::SetLight(index, light);
}

void GfxDeviceMetal::SetAmbient(const float color[4])
{
    GfxThreadableDevice::SetAmbient(color);
}

TextureCombinersHandle GfxDeviceMetal::CreateTextureCombiners(int32_t stageCount,
                                                              const FixedFunctionStageBinding bindings[],
                                                              const ShaderLab::PropertySheet*, uint32_t)
{
    return CreateTextureCombinersMetal(stageCount, bindings);
}

void GfxDeviceMetal::DeleteTextureCombiners(TextureCombinersHandle& handle)
{
    DeleteTextureCombinersMetal(handle);
}

void GfxDeviceMetal::SetTextureCombiners(TextureCombinersHandle handle, const ShaderLab::PropertySheet* props)
{
    // The resolved values live on this stack frame, so SetTextureCombinersThreadable must finish
    // with them before it returns.
    FixedFunctionStageValues stages[kMetalFFMaxUnits];
    const int32_t count = ResolveTextureCombinersMetal(handle, props, stages);
    SetTextureCombinersThreadable(count, stages);
}

// Takes stages already resolved to plain values, so no property sheet is needed. The untyped
// pointer must refer to an array of FixedFunctionStageValues with at least as many elements as the
// units in use.
void GfxDeviceMetal::SetTextureCombinersThreadable(int32_t stageCount, const void* resolvedStages)
{
    const FixedFunctionStageValues* stages = static_cast<const FixedFunctionStageValues*>(resolvedStages);
    const int32_t units = m_FF.SetTextureUnits(stageCount, stages, gGraphicsCaps.maxTexUnits);
    // Stage i uses texture slot i and sampler slot i. The bound is the count m_FF returned, not
    // the one requested, and null stages bind nothing.
    for (int32_t i = 0; i < units && stages; ++i)
        SetTexture(kShaderFragment, i, i, stages[i].texture, TextureDimension(stages[i].dimension & 0x0F),
                   stages[i].mipBias);
}

// Builds both programs from one compiled library. If compilation fails, the requested outputs are
// set to null; an output whose entry name is null is left untouched.
void GfxDeviceMetal::CompileFixedFunctionPrograms(const std::string& source, const char* vertexEntry,
                                                  const char* fragmentEntry, GpuProgram** vertex,
                                                  GpuProgram** fragment)
{
    Metal::Library* library = CompileMetalLibrary(source.c_str());
    if (vertexEntry && vertex)
        *vertex = CreateGpuProgramFromLibrary(1, library, vertexEntry);
    if (fragmentEntry && fragment)
        *fragment = CreateGpuProgramFromLibrary(2, library, fragmentEntry);
    Metal::Release(library);
}

// Readies the device for a draw without shaders: it picks programs matching the current state,
// makes them current and fills their constants. False means the draw must be skipped.
bool GfxDeviceMetal::PrepareFixedFunction(const VertexChannelBindings& channels)
{
    // Without a blend state, alpha testing counts as 0 in the key.
    const uint8_t alphaTest = m_BlendState ? m_BlendState->alphaTest : 0;
    const MetalFixedFunctionKey key = BuildFixedFunctionKey(m_FF, m_FogParams.mode, alphaTest, channels);
    m_LastFFKey = key;
    // Derives built-in values from the lighting, material and fog state. This has to come before
    // the WriteFixedFunctionConstants calls below, which copy from m_BuiltinParamValues.
    WriteFixedFunctionBuiltins(m_FF, m_FogParams, m_BuiltinParamValues);
    const MetalFixedFunctionPrograms programs = GetFixedFunctionPrograms(key, *this);
    if (!programs.IsComplete())
    {
        // a text that did not compile was reported; drawing with another program would be wrong
        return false;
    }
    EnsureRenderPass();
    m_UsingFixedFunction = true;
    // The downcasts hold because CompileFixedFunctionPrograms hands out only GpuProgramMetal
    // objects.
    m_CurrentPrograms[kShaderVertex] = static_cast<GpuProgramMetal*>(programs.vertex);
    m_CurrentPrograms[kShaderFragment] = static_cast<GpuProgramMetal*>(programs.fragment);
    const GpuProgramParameters& vertexLayout = GetFixedFunctionVertexLayout();
    const GpuProgramParameters& fragmentLayout = GetFixedFunctionFragmentLayout();
    // The addresses of these layouts are kept after this call, so the getters must return objects
    // that outlive it.
    m_CurrentParams[kShaderVertex] = &vertexLayout;
    m_CurrentParams[kShaderFragment] = &fragmentLayout;
    // Clears what an earlier shader may have left in the later stages, so that only the vertex and
    // fragment programs remain current.
    for (int type = 3; type < kShaderTypeCount; ++type)
    {
        m_CurrentPrograms[type] = nullptr;
        m_CurrentParams[type] = nullptr;
    }
    // The ring needs this order: open a block, reserve both stages, align, and only then ask for
    // stage addresses. If AlignBlock fails there is nowhere to write the constants, so the draw is
    // given up.
    m_Ring.BeginBlock();
    m_Ring.ReserveStage(kShaderVertex, kMetalFFVertexConstantsSize);
    m_Ring.ReserveStage(kShaderFragment, kMetalFFFragmentConstantsSize);
    if (!m_Ring.AlignBlock())
        return false;
    WriteFixedFunctionConstants(vertexLayout, m_BuiltinParamValues, m_Ring.StageAddress(kShaderVertex));
    WriteFixedFunctionConstants(fragmentLayout, m_BuiltinParamValues, m_Ring.StageAddress(kShaderFragment));
    // Notes where each layout keeps its per-object matrices, so they can be written separately
    // from the constants copied above.
    SetBuiltinObjectMatrixBindings(kShaderVertex, vertexLayout.GetObjectMatrixBindings());
    SetBuiltinObjectMatrixBindings(kShaderFragment, fragmentLayout.GetObjectMatrixBindings());
    // Derived from the same key as the programs, so the vertex inputs agree with what the chosen
    // vertex program reads.
    m_FFAttributeCount = FixedFunctionAttributeInputs(key, m_FFAttributeInputs);
    return true;
}
