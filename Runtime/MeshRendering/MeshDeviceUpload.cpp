// Mesh's device side: lazy upload of vertex and index buffers, the draw record for a pass's
// channels, the converted index ranges of strips and quads.
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/MeshRendering/MeshDrawing.h"
#include "Runtime/MeshRendering/VertexFormat.h"
#include "Runtime/PlatformServices/Log.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace
{
// Normals and tangents share one kind of default stream and all other channels the second.
// CountDefaultStreams and AddDefaultStreams must both split by this test, or the count no longer
// matches what is added.
bool IsNormalKind(int channel) { return channel == kShaderChannelNormal || channel == kShaderChannelTangent; }

void AppendTriangle(std::vector<uint16_t>& out, uint16_t a, uint16_t b, uint16_t c)
{
    out.push_back(a);
    out.push_back(b);
    out.push_back(c);
}
} // namespace

// Appends a triangle list for each strip or quad sub-mesh behind the mesh's own indices and
// records where it landed. The source indices stay in place because GetSubMeshDrawInfo still hands
// out the original range for one of the two topologies. With 4 source indices forming one strip,
// convertedFirstByte is 8 and convertedIndexCount is 6.
void Mesh::ConvertSubMeshesToTriangleLists(std::vector<SubMesh>& subMeshes, std::vector<uint16_t>& indices)
{
    // The source indices are read by position, and appending may move the array.
    const size_t sourceCount = indices.size();
    for (SubMesh& subMesh : subMeshes)
    {
        const size_t first = (subMesh.firstByte & ~1u) / 2;
        // A range reaching past the source indices is cut there, and one starting beyond them is
        // empty. Testing first before subtracting keeps the unsigned difference from wrapping.
        const size_t count = first < sourceCount ? std::min<size_t>(subMesh.indexCount, sourceCount - first) : 0;
        const size_t start = indices.size();
        if (subMesh.topology == kPrimitiveTriangleStrip && count > 2)
        {
            for (size_t k = 0; k + 2 < count; ++k)
            {
                uint16_t a = indices[first + k], b = indices[first + k + 1];
                const uint16_t c = indices[first + k + 2];
                // A triangle with a repeated index has no area and is dropped. k still advances,
                // so later triangles keep the winding that their position in the strip gives them.
                if (a == b || b == c || a == c)
                    continue;
                // Every second strip triangle runs the other way round, so two corners trade
                // places: strip 0 1 2 3 gives (0, 1, 2) and (2, 1, 3).
                if (k & 1)
                    std::swap(a, b);
                AppendTriangle(indices, a, b, c);
            }
        }
        else if (subMesh.topology == kPrimitiveQuads && count > 3)
        {
            // Takes whole quads only, so of 6 indices the last 2 are ignored. Quad 0 1 2 3 becomes
            // (0, 1, 2) and (0, 2, 3).
            for (size_t q = 0; q + 4 <= count; q += 4)
            {
                const uint16_t a = indices[first + q], b = indices[first + q + 1];
                const uint16_t c = indices[first + q + 2], d = indices[first + q + 3];
                AppendTriangle(indices, a, b, c);
                AppendTriangle(indices, a, c, d);
            }
        }
        else if (subMesh.topology != kPrimitiveTriangleStrip && subMesh.topology != kPrimitiveQuads)
            continue;
        // Strips and quads too short to give a triangle also arrive here and record a count of 0,
        // which replaces the range of an earlier conversion.
        subMesh.convertedFirstByte = uint32_t(start * 2);
        subMesh.convertedIndexCount = uint32_t(indices.size() - start);
    }
}

void Mesh::CreateSharedMeshBuffers()
{
    if (!m_VerticesDirty && !m_IndicesDirty)
        return;
    // Without a device the data waits; the first draw after one exists uploads it.
    if (!GfxDeviceExists())
        return;
    GfxDevice& device = GetGfxDevice();
    if (m_DeviceBuffers.deviceSerial != device.GetDeviceSerial())
    {
        // Buffers of another device went with it; everything goes up again on this one.
        m_DeviceBuffers = MeshDeviceBuffers();
        // The old pointers are dropped without a delete. The new serial is stored now because
        // UnloadVertexBuffer and UnloadIndexBuffer compare it with the current device.
        m_DeviceBuffers.deviceSerial = device.GetDeviceSerial();
        m_VerticesDirty = m_IndicesDirty = 1;
    }
    SharedMeshData* shared = AcquireSharedMeshData();
    const int32_t usage = m_IsDynamic ? kBufferUsageDynamic : kBufferUsageStatic;
    const int32_t hint = m_StreamUsageHint;
    if (m_VerticesDirty)
    {
        const VertexData& data = shared->m_VertexData;
        UnloadSkinWeightBuffers();
        for (int s = 0; s < kMaxVertexStreams; ++s)
        {
            const StreamInfo& stream = data.GetStream(s);
            VertexStream& target = m_DeviceBuffers.streams[s];
            // A stream without channels or data loses its buffer in the else branch, so
            // CountOwnStreams cannot pick up vertices of an earlier layout.
            if (stream.channelMask != 0 && data.GetVertexCount() > 0 && data.GetDataPtr())
            {
                if (!target.buffer)
                    target.buffer = device.CreateVertexBuffer();
                if (!target.buffer)
                    continue;
                device.UpdateVertexBuffer(target.buffer, usage, hint, data.GetVertexCount() * stream.stride,
                                          data.GetDataPtr() + stream.offset);
                device.SetVertexBufferName(target.buffer, GetName());
                target.stride = stream.stride;
            }
            else
                UnloadVertexBuffer(s);
        }
        VertexChannelLayout layout;
        std::memcpy(layout.channels, data.GetChannels(), sizeof(layout.channels));
        m_VertexFormat = GetVertexFormatRegistry().GetOrCreate(layout);
    }
    if (m_IndicesDirty)
    {
        const std::vector<uint8_t>& indexBytes = shared->m_IndexBuffer;
        if (indexBytes.size() < 2)
            UnloadIndexBuffer();
        else
        {
            if (!m_DeviceBuffers.indexBuffer)
                m_DeviceBuffers.indexBuffer = device.CreateIndexBuffer();
            if (IndexBuffer* buffer = m_DeviceBuffers.indexBuffer)
            {
                bool convert = false;
                for (const SubMesh& subMesh : m_SubMeshes)
                    convert = convert || subMesh.topology == kPrimitiveQuads || subMesh.topology == kPrimitiveTriangleStrip;
                if (convert)
                {
                    // Only converted lists need a copy: the triangle lists go after the mesh's own indices.
                    std::vector<uint16_t> indices(indexBytes.size() / 2);
                    // The element count was rounded down, so a stray last byte is left out: 7
                    // bytes give 3 indices and 6 copied bytes.
                    std::memcpy(indices.data(), indexBytes.data(), indices.size() * 2);
                    // This also writes the converted ranges into m_SubMeshes; they fit only the
                    // index buffer uploaded from this same array.
                    ConvertSubMeshesToTriangleLists(m_SubMeshes, indices);
                    device.UpdateIndexBuffer(buffer, usage, hint, uint32_t(indices.size() * 2), indices.data());
                }
                else
                    device.UpdateIndexBuffer(buffer, usage, hint, uint32_t(indexBytes.size() & ~size_t(1)),
                                             indexBytes.data());
                device.SetIndexBufferName(buffer, GetName());
            }
        }
    }
    // data and indexBytes refer into the shared data, so it may be released only after the last
    // upload has read them.
    device.ReleaseSharedMeshData(shared);
    m_VerticesDirty = m_IndicesDirty = 0;
    UnloadSkinWeightBuffers();
}

// Deletes the buffer only on the device that made it. If the serials differ, say 3 recorded and 4
// current, or no device exists, the pointer is just forgotten.
void Mesh::UnloadVertexBuffer(int stream)
{
    VertexStream& target = m_DeviceBuffers.streams[stream];
    if (target.buffer && GfxDeviceExists() && GetGfxDevice().GetDeviceSerial() == m_DeviceBuffers.deviceSerial)
        GetGfxDevice().DeleteVertexBuffer(target.buffer);
    target = VertexStream();
}

void Mesh::UnloadIndexBuffer()
{
    if (m_DeviceBuffers.indexBuffer && GfxDeviceExists() &&
        GetGfxDevice().GetDeviceSerial() == m_DeviceBuffers.deviceSerial)
        GetGfxDevice().DeleteIndexBuffer(m_DeviceBuffers.indexBuffer);
    m_DeviceBuffers.indexBuffer = nullptr;
}

void Mesh::UnloadMeshBuffers()
{
    UnloadIndexBuffer();
    for (int s = 0; s < kMaxVertexStreams; ++s)
        UnloadVertexBuffer(s);
    UnloadSkinWeightBuffers();
    // Cleared last, because the unload functions delete only while the serial still matches the
    // device. With 0 here GetMeshBuffers refuses the mesh until a dirty flag leads to a new
    // upload.
    m_DeviceBuffers.deviceSerial = 0;
}

// Tells how many streams AddDefaultStreams will add, so that GetMeshBuffers can refuse a draw
// before filling the record. A channel counts when the pass requests it, the mesh lacks it and the
// device requires it. If normal, tangent and one other channel count, the answer is 2, not 3.
int Mesh::CountDefaultStreams(uint32_t requested, uint32_t available)
{
    const uint32_t missing = requested & ~available & GetGraphicsCaps().requiredVertexChannels;
    bool normalSlot = false, otherSlot = false;
    for (int c = 0; c < kShaderChannelCount; ++c)
        if (missing & (1u << c))
            (IsNormalKind(c) ? normalSlot : otherSlot) = true;
    return int(normalSlot) + int(otherSlot);
}

void Mesh::AddDefaultStreams(MeshBuffers& buffers, int vertexCount, uint32_t requested, uint32_t available)
{
    const uint32_t missing = requested & ~available & GetGraphicsCaps().requiredVertexChannels;
    bool normalSlot = false, otherSlot = false;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if (!(missing & (1u << c)))
            continue;
        bool& used = IsNormalKind(c) ? normalSlot : otherSlot;
        if (used)
            continue;
        used = true;
        // The caller has checked that the streams fit.
        if (buffers.streamCount >= MeshBuffers::kMaxStreams)
            return;
        buffers.streams[buffers.streamCount++] = GetGfxDevice().GetDefaultVertexStream(IsNormalKind(c) ? 1 : 0, vertexCount);
    }
}

void Mesh::PrepareBuffersForTotal(MeshBuffers& buffers, const MeshVertexTotals& totals, uint32_t requested,
                                  uint32_t available)
{
    // Summed in 64 bits with negative counts taken as 0, then capped at INT32_MAX: counts 100, -5
    // and 50 give 150.
    int64_t total = 0;
    for (int32_t count : totals.counts)
        total += std::max<int32_t>(count, 0);
    AddDefaultStreams(buffers, int(std::min<int64_t>(total, INT32_MAX)), requested, available);
}

namespace
{
int CountOwnStreams(const MeshDeviceBuffers& buffers)
{
    // Stops at the first stream without a buffer, so GetMeshBuffers can copy this many from the
    // front.
    int count = 0;
    while (count < MeshDeviceBuffers::kMaxStreams && buffers.streams[count].buffer)
        ++count;
    return count;
}

void ClearRecord(MeshBuffers& out)
{
    out = MeshBuffers();
}
} // namespace

// Without appendOnly this starts a fresh record with index buffer, default streams and
// declaration. With it, only vertex streams are added behind those already in out, and default
// streams are left to the caller, who can add them for a summed vertex count through
// PrepareBuffersForTotal.
bool Mesh::GetMeshBuffers(MeshBuffers& out, uint32_t requested, const Mesh* additional, bool appendOnly)
{
    if (m_IsReadable || m_KeepVertices)
        CreateSharedMeshBuffers();
    if (!m_VertexFormat || !m_SharedData || GetVertexCount() == 0 || m_DeviceBuffers.deviceSerial == 0)
    {
        ClearRecord(out);
        return false;
    }
    uint32_t available = GetAvailableChannels();
    const int own = CountOwnStreams(m_DeviceBuffers);
    // The additional mesh is const and is not uploaded here; it contributes only if its buffers
    // already exist on the device that made this mesh's buffers.
    const bool additionalUsable = additional && additional->m_VertexFormat &&
                                  additional->m_DeviceBuffers.deviceSerial == m_DeviceBuffers.deviceSerial;
    const int extra = additionalUsable ? CountOwnStreams(additional->m_DeviceBuffers) : 0;
    const uint32_t withAdditional = extra > 0 ? (available | additional->GetAvailableChannels()) : available;
    const int defaults = appendOnly ? 0 : CountDefaultStreams(requested, withAdditional);
    const int already = appendOnly ? out.streamCount : 0;
    // For example, 2 own, 1 additional and 2 default streams make 5 and are refused.
    if (already + own + extra + defaults > MeshBuffers::kMaxStreams)
    {
        // The record has room for four streams; a draw needing more is refused, not truncated.
        char text[256];
        std::snprintf(text, sizeof(text),
                      "Mesh '%s' cannot be drawn: it needs %d vertex streams (own, additional and default), at most %d fit",
                      GetName(), already + own + extra + defaults, int(MeshBuffers::kMaxStreams));
        LogStringOnce(text, kLogError, GetInstanceID());
        // This also wipes what an appendOnly caller had gathered. Callers that ignore the result
        // rely on the null index buffer.
        ClearRecord(out);
        return false;
    }
    if (!appendOnly)
    {
        out.indexBuffer = m_DeviceBuffers.indexBuffer;
        out.streamCount = 0;
    }
    // Own streams go first, because DrawSkinnedMeshSubset replaces streams[0] and expects the
    // mesh's first stream there.
    for (int s = 0; s < own; ++s)
        out.streams[out.streamCount++] = m_DeviceBuffers.streams[s];
    const VertexFormat* additionalFormat = nullptr;
    for (int s = 0; s < extra; ++s)
        out.streams[out.streamCount++] = additional->m_DeviceBuffers.streams[s];
    if (extra > 0)
    {
        available = withAdditional;
        additionalFormat = additional->m_VertexFormat;
    }
    out.vertexBuffer = out.streamCount > 0 ? out.streams[0].buffer : nullptr;
    if (!appendOnly)
    {
        AddDefaultStreams(out, int(GetVertexCount()), requested, available);
        out.vertexDeclaration = m_VertexFormat->GetVertexDeclaration(requested, additionalFormat);
    }
    return out.indexBuffer != nullptr || out.streamCount > 0;
}

bool Mesh::GetMeshBuffers(BatchMeshBuffers& out, uint32_t channelMask, const IBatchMesh* additionalStreams)
{
    return GetMeshBuffers(out, channelMask, dynamic_cast<const Mesh*>(additionalStreams), false);
}

void Mesh::GetSubMeshDrawInfo(DrawBuffersRange& out, int index, bool tessellation) const
{
    // The index is not checked here; the caller must keep it in range, as DrawMeshSubset does by
    // clamping.
    const SubMesh& subMesh = m_SubMeshes[size_t(index)];
    out.topology = subMesh.topology;
    out.firstIndexByte = int32_t(subMesh.firstByte);
    out.indexCount = int32_t(subMesh.indexCount);
    out.baseVertex = int32_t(subMesh.baseVertex);
    out.firstVertex = int32_t(subMesh.firstVertex);
    out.vertexCount = int32_t(subMesh.vertexCount);
    // With a hull or domain shader active, strips are replaced by their lists and quads stay
    // quads; otherwise quads are replaced and strips stay strips. The vertex range still holds
    // because converted lists reuse the same index values.
    const int32_t converted = tessellation ? kPrimitiveTriangleStrip : kPrimitiveQuads;
    if (subMesh.topology == converted)
    {
        out.topology = kPrimitiveTriangles;
        out.firstIndexByte = int32_t(subMesh.convertedFirstByte);
        out.indexCount = int32_t(subMesh.convertedIndexCount);
    }
}

void Mesh::DrawSubset(const BatchMeshBuffers& buffers, const VertexChannelBindings& channels, int subMesh)
{
    DrawMeshSubset(buffers, *this, channels, subMesh);
}
