/*
 * Turns the shader's input slots and the mesh's channel layout into GL vertex attribute pointers
 * for a draw. The first pass walks the slots and records in a local table what each location
 * reads, taking channels the mesh lacks from the device's default stream. The table is then
 * applied in two steps: unused locations are disabled, and used ones get their buffer, enable and
 * pointer. Slots that can not be served are skipped, which leaves their location unused unless
 * another slot claims it.
 */
#include "Runtime/GraphicsDevice/GLES/GLESVertexAttributes.h"

#include "Runtime/GraphicsDevice/GLES/GLESBuffers.h"
#include "Runtime/GraphicsDevice/GLES/GLESEntryPoints.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/PlatformServices/Log.h"

#include <algorithm>

namespace
{
enum
{
    kFormatFloat = 0,
    kFormatHalf = 1,
    kFormatUnsignedByte = 2,
    kFormatByte = 3,
    kFormatUnsignedInt = 4,
    kMaxLocations = 32,
};

// Applies to slot 1 and slots 12 to 27: integer data there is scaled to 0..1 or -1..1, so an
// unsigned byte of 255 reads as 1.0. In other slots it would read as 255.0.
bool IsNormalizedSlotGLES(int slot)
{
    return slot == 1 || (slot >= 12 && slot <= 27);
}
} // namespace

// Slots 4 to 11 move down by one because slot 3 has no location: slot 4 gives 3 and slot 11 gives
// 10. Slots 12 to 27 map to 0 to 15 and so share locations with the earlier ones; slot 12 and slot
// 0 both give 0.
int VertexAttributeLocationGLES(int slot)
{
    if (slot >= 0 && slot <= 2)
        return slot;
    if (slot >= 4 && slot <= 11)
        return slot - 1;
    if (slot >= 12 && slot <= 27)
        return slot - 12;
    return -1;
}

void SetupVertexAttributes(const VertexChannelBindings& bindings, const VertexChannelLayout& layout,
                           const VertexStreamGLES* streams, int defaultStream, int defaultVertexCount,
                           GfxDevice* device)
{
    auto& gl = GLESEntryPoints;
    // Capped at kMaxLocations because locations index the fixed local arrays below.
    const int maxAttributes = std::min<int>(gGraphicsCaps.gles.maxAttributes, kMaxLocations);

    // What each used location gets, worked out first: the arrays that stay in use are never
    // disabled and enabled again, so a repeated draw leaves the call filter nothing to pass on.
    struct Pointer
    {
        DataBufferGLES* buffer;
        uint32_t stride;
        int size;
        GLenum type;
        bool normalized;
        bool integer;
        uint32_t offset;
    };
    // Left uninitialized on purpose of speed or not, an entry may be read only where used is true.
    Pointer pointers[kMaxLocations];
    bool used[kMaxLocations] = {};

    for (int slot = 0; slot < VertexChannelBindings::kSlotCount && bindings.inputMask != 0; ++slot)
    {
        if (!(bindings.inputMask & (1u << slot)))
            continue;
        const int channel = bindings.slots[slot];
        if (channel >= kShaderChannelCount)
            continue;
        const ChannelInfo& info = layout.channels[channel];
        if (info.dimension == 0)
            continue;

        GLenum type = GL_FLOAT;
        switch (info.format)
        {
        case kFormatFloat: type = GL_FLOAT; break;
        case kFormatHalf: type = gGraphicsCaps.gles.halfFloatType; break;
        case kFormatUnsignedByte: type = GL_UNSIGNED_BYTE; break;
        case kFormatByte: type = GL_BYTE; break;
        case kFormatUnsignedInt: type = GL_UNSIGNED_INT; break;
        default: ErrorString("Unknown channel format!"); break;
        }

        VertexStreamGLES stream;
        // Streams above the default one name no entry to read from, so the slot is dropped.
        if (info.stream > defaultStream)
            continue;
        if (info.stream == defaultStream)
        {
            if (defaultVertexCount <= 0 || !device)
                continue;
            // normals and tangents read (1, 0, 0) style defaults, everything else zero / white
            const int kind = (channel == kShaderChannelNormal || channel == kShaderChannelTangent) ? 1 : 0;
            const VertexStream fallback = device->GetDefaultVertexStream(kind, defaultVertexCount);
            stream.buffer = GetDataBufferGLES(fallback.buffer);
            stream.stride = fallback.stride;
            // drawn from now on: a later rebuild must not overwrite it under the GPU
            if (stream.buffer)
                stream.buffer->MarkUsed();
        }
        else
        {
            stream = streams[info.stream];
        }
        if (!stream.buffer)
            continue;

        if (slot == 3)
        {
            PrintConsole("Warning: unspecified texcoord bound\n");
            continue;
        }
        const int location = VertexAttributeLocationGLES(slot);
        if (location < 0 || location >= maxAttributes)
        {
            PrintConsole("Warning: Exceeds maximum vertex attributes.\n");
            continue;
        }
        // When two slots share a location, the higher slot is handled later and replaces the
        // entry.
        Pointer& p = pointers[location];
        p.buffer = stream.buffer;
        p.stride = stream.stride;
        // Unsigned byte channels are read as four components whatever dimension the layout gives.
        p.size = info.format == kFormatUnsignedByte ? 4 : info.dimension;
        p.type = type;
        p.normalized = IsNormalizedSlotGLES(slot);
        p.integer = info.format == kFormatUnsignedInt;
        p.offset = info.offset;
        used[location] = true;
    }

    // Starts at 1, so location 0 is not disabled here even when no slot uses it.
    for (int location = 1; location < maxAttributes; ++location)
        if (!used[location])
            gl.glDisableVertexAttribArray(location);

    DataBufferGLES* bound = nullptr;
    for (int location = 0; location < maxAttributes; ++location)
    {
        if (!used[location])
            continue;
        const Pointer& p = pointers[location];
        // A pointer call captures the buffer bound at that moment, so the bind has to come first.
        // Neighboring locations fed from one interleaved buffer share a single bind.
        if (p.buffer != bound)
        {
            gl.glBindBuffer(GL_ARRAY_BUFFER, p.buffer->GetName());
            bound = p.buffer;
        }
        gl.glEnableVertexAttribArray(location);
        // With a buffer bound, GL takes this pointer argument as a byte offset into it.
        const void* offset = reinterpret_cast<const void*>(static_cast<uintptr_t>(p.offset));
        if (p.integer)
        {
            // integer attributes exist from OpenGL ES 3.0 on
            if (gl.glVertexAttribIPointer)
                gl.glVertexAttribIPointer(location, p.size, GL_UNSIGNED_INT, GLsizei(p.stride), offset);
        }
        else
        {
            gl.glVertexAttribPointer(location, p.size, p.type, p.normalized ? GL_TRUE : GL_FALSE, GLsizei(p.stride),
                                     offset);
        }
    }
}
