/*
 * Packs a mesh's vertex channels, skin and indices into bit vectors and rebuilds a mesh from them.
 * CompressMesh quantises what the mesh holds, keeping only x and y of normals and tangents plus
 * sign bits, and leaving out a fourth skin weight, which follows from the first three.
 * DecompressCompressedMesh calls IsConsistent first, and its unpacking loops rely on the counts
 * and ranges proven there. The skin stream carries no per-vertex lengths, so the encoder,
 * WalkWeights and the decoder must agree on where a vertex ends. Quantising is lossy: a round trip
 * gives close values, not equal ones.
 */
#include "Runtime/MeshRendering/CompressedMesh.h"

#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Serialize/TransferBackends.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

// Each row is one set of bit sizes as CompressMesh takes them. From row 1 to row 3 no size grows,
// so a later row is coarser.
const MeshCompressionBits kMeshCompressionBits[4] = {{0, 0, 0, 0}, {20, 8, 16, 8}, {16, 8, 10, 6}, {10, 6, 8, 4}};

// m_UVInfo has four bits for each of the four channels: bit 2 marks the channel as present and the
// low two bits hold its dimension less one. 0x65, for example, has field 5 for channel 0 (present,
// 2 floats) and field 6 for channel 1 (present, 3 floats). Absent channels get dimension 0, and
// dimensions must have room for four entries.
uint32_t CompressedUVChannels(const CompressedMesh& compressed, uint32_t vertexCount, int* dimensions)
{
    uint32_t channels = 0;
    for (int i = 0; i < 4; ++i)
        dimensions[i] = 0;
    if (compressed.m_UVInfo == 0)
    {
        if (!compressed.m_UV.IsEmpty())
        {
            channels |= 1u;
            dimensions[0] = 2;
            // The older layout has two floats a channel, so 100 vertices with 400 items fill
            // channels 0 and 1, and with 200 only channel 0.
            if (uint64_t(compressed.m_UV.m_NumItems) == uint64_t(vertexCount) * 4)
            {
                channels |= 2u;
                dimensions[1] = 2;
            }
        }
        return channels;
    }
    for (int i = 0; i < 4; ++i)
    {
        const uint32_t field = (compressed.m_UVInfo >> (4 * i)) & 0xFu;
        if (field & 4u)
        {
            channels |= 1u << i;
            dimensions[i] = int(field & 3u) + 1;
        }
    }
    return channels;
}

namespace
{
constexpr uint32_t kMaxCompressedVertices = 65536;
constexpr uint32_t kMaxCompressedIndices = 1u << 24;

struct WeightWalk
{
    uint64_t vertices = 0;
    uint64_t boneIndices = 0;
    bool endsInsideVertex = false;
};

// The weight scheme's walk without writing: how many vertices and bone indices the stream uses.
WeightWalk WalkWeights(const std::vector<uint32_t>& weights)
{
    // A vertex ends when its weights reach 31, the fixed-point form of 1, or after three weights.
    // In the second case the fourth weight is implied and only its bone index is stored, hence two
    // indices for that step. The stream 15, 16, 31, 10, 10, 5 is three vertices: 15 + 16 with two
    // indices, 31 with one, and 10 + 10 + 5 with four, seven indices in total.
    WeightWalk walk;
    uint32_t slot = 0;
    uint32_t sum = 0;
    for (uint32_t w : weights)
    {
        sum += w;
        if (sum >= 31)
        {
            ++walk.vertices;
            walk.boneIndices += 1;
            slot = 0;
            sum = 0;
        }
        else if (slot == 2)
        {
            ++walk.vertices;
            walk.boneIndices += 2;
            slot = 0;
            sum = 0;
        }
        else
        {
            ++slot;
            walk.boneIndices += 1;
        }
    }
    // A zero weight moves slot on while sum stays 0, so sum alone wouldn't show an unfinished
    // vertex.
    walk.endsInsideVertex = slot != 0 || sum != 0;
    return walk;
}
} // namespace

bool CompressedMesh::IsConsistent(uint32_t& vertexCountOut) const
{
    const uint32_t items = m_Vertices.m_NumItems;
    if (items % 3 != 0)
        return false;
    const uint32_t vc = items / 3;
    // Written before the remaining checks, so a caller can get a count even with a false answer
    // and must go by the return value.
    vertexCountOut = vc;
    // Zero-bit vectors carry any count without bytes: bound every count by what a mesh can have
    // (16-bit indices, at most three stored weights and four bone indices a vertex) before
    // anything is sized from it.
    if (vc > kMaxCompressedVertices || uint64_t(m_Weights.m_NumItems) > 3ull * vc ||
        uint64_t(m_BoneIndices.m_NumItems) > 4ull * vc || m_Triangles.m_NumItems > kMaxCompressedIndices)
        return false;
    // A normal is stored as x and y plus one sign. The decoder unpacks the signs into a vector of
    // vc entries, so their count must match too.
    if (!m_Normals.IsEmpty() && (uint64_t(m_Normals.m_NumItems) != 2ull * vc || m_NormalSigns.m_NumItems != vc))
        return false;
    // Tangents have two signs a vertex, for z and for w, so signs and items are both 2 * vc.
    if (!m_Tangents.IsEmpty() &&
        (uint64_t(m_Tangents.m_NumItems) != 2ull * vc || m_TangentSigns.m_NumItems != m_Tangents.m_NumItems))
        return false;
    if (!m_FloatColors.IsEmpty() && uint64_t(m_FloatColors.m_NumItems) != 4ull * vc)
        return false;

    // Stored data is read through these, so each byte string must hold its items.
    if (!m_Vertices.IsWellFormed() || !m_UV.IsWellFormed() || !m_Normals.IsWellFormed() ||
        !m_Tangents.IsWellFormed() || !m_Weights.IsWellFormed() || !m_NormalSigns.IsWellFormed() ||
        !m_TangentSigns.IsWellFormed() || !m_FloatColors.IsWellFormed() || !m_BoneIndices.IsWellFormed() ||
        !m_Triangles.IsWellFormed())
        return false;

    int dimensions[4];
    const uint32_t uvChannels = CompressedUVChannels(*this, vc, dimensions);
    uint64_t uvItems = 0;
    for (int i = 0; i < 4; ++i)
        if (uvChannels & (1u << i))
            uvItems += uint64_t(dimensions[i]) * vc;
    // With a layout in m_UVInfo the items must add up exactly: 0x65 over 100 vertices needs 200 +
    // 300 = 500. The older layout allows only two or four floats a vertex.
    if (m_UVInfo == 0 ? (!m_UV.IsEmpty() && uint64_t(m_UV.m_NumItems) != 2ull * vc && uint64_t(m_UV.m_NumItems) != 4ull * vc)
                      : uint64_t(m_UV.m_NumItems) != uvItems)
        return false;

    if (!m_Weights.IsEmpty())
    {
        std::vector<uint32_t> weights(m_Weights.m_NumItems);
        m_Weights.UnpackInts(weights.data());
        const WeightWalk walk = WalkWeights(weights);
        // More bone indices than the walk needs are accepted; fewer would let the decoder read
        // past their end. The vertex count must match exactly, since the decoder steps to the next
        // skin entry at each finished vertex.
        if (walk.endsInsideVertex || walk.vertices != vc || walk.boneIndices > m_BoneIndices.m_NumItems)
            return false;
    }
    if (!m_Triangles.IsEmpty())
    {
        std::vector<uint32_t> indices(m_Triangles.m_NumItems);
        m_Triangles.UnpackInts(indices.data());
        for (uint32_t index : indices)
            if (index >= vc)
                return false;
    }
    return true;
}

// Channels the mesh lacks are skipped and their vectors stay as they were (only m_UVInfo is
// reset), so compressed should be a fresh object.
void Mesh::CompressMesh(CompressedMesh& compressed, Mesh& mesh, const MeshCompressionBits& bits)
{
    const uint32_t vc = mesh.GetVertexCount();
    const VertexData& data = mesh.GetVertexDataRecord();
    const bool hasData = data.GetDataPtr() != nullptr;

    if (hasData && data.HasChannel(kShaderChannelVertex))
    {
        std::vector<Vector3f> positions(vc);
        mesh.GetVerticesFloat3(positions.data());
        compressed.m_Vertices.PackFloats(&positions[0].x, 3, sizeof(Vector3f), int(vc), bits.positions, false);
    }

    const std::vector<uint8_t>& indexBuffer = mesh.GetIndexBuffer();
    std::vector<uint16_t> indices(indexBuffer.size() / 2);
    if (!indices.empty())
        std::memcpy(indices.data(), indexBuffer.data(), indices.size() * 2);
    compressed.m_Triangles.PackInts(indices.data(), int(indices.size()));

    compressed.m_UVInfo = 0;
    // The channels are laid one after another in this array and packed by one call, so they share
    // one m_Start and m_Range. The decoder must walk them in the same order.
    std::vector<float> uvs;
    for (int i = 0; i < 4; ++i)
    {
        const int channel = kShaderChannelTexCoord0 + i;
        if (!hasData || !data.HasChannel(channel))
            continue;
        const int d = data.GetChannel(channel).dimension;
        // Two floats give (2 - 1) | 4 = 5. The 4 keeps the field of a one-float channel from
        // looking absent.
        compressed.m_UVInfo |= uint32_t((d - 1) | 4) << (4 * i);
        const size_t at = uvs.size();
        uvs.resize(at + size_t(vc) * size_t(d));
        mesh.GetUVs(i, uvs.data() + at, d);
    }
    if (!uvs.empty())
        compressed.m_UV.PackFloats(uvs.data(), 1, 4, int(uvs.size()), bits.uvs, true);

    if (hasData && data.HasChannel(kShaderChannelNormal))
    {
        std::vector<Vector3f> normals(vc);
        mesh.GetNormals(normals.data());
        std::vector<float> pairs(size_t(vc) * 2);
        std::vector<uint32_t> signs(vc);
        // z isn't stored: DecodeUnitXY rebuilds its size from x and y, and this bit gives its
        // side. A z of exactly 0 counts as negative, and a length other than 1 is lost.
        for (uint32_t v = 0; v < vc; ++v)
        {
            pairs[2 * v] = normals[v].x;
            pairs[2 * v + 1] = normals[v].y;
            signs[v] = normals[v].z > 0.0f ? 1u : 0u;
        }
        compressed.m_Normals.PackFloats(pairs.data(), 2, 8, int(vc), bits.normals, false);
        compressed.m_NormalSigns.PackInts(signs.data(), int(vc));
    }

    if (hasData && data.HasChannel(kShaderChannelTangent))
    {
        std::vector<Vector4f> tangents(vc);
        VertexData view;
        view.MakeSingleChannelView(tangents.data(), vc, kShaderChannelTangent, {kChannelFormatFloat, 4});
        VertexData::CopyChannelsInto(vc, kShaderChannelTangentBit, data, view);
        std::vector<float> pairs(size_t(vc) * 2);
        std::vector<uint32_t> signs(size_t(vc) * 2);
        for (uint32_t v = 0; v < vc; ++v)
        {
            pairs[2 * v] = tangents[v].x;
            pairs[2 * v + 1] = tangents[v].y;
            signs[2 * v] = tangents[v].z > 0.0f ? 1u : 0u;
            signs[2 * v + 1] = tangents[v].w > 0.0f ? 1u : 0u;
        }
        compressed.m_Tangents.PackFloats(pairs.data(), 2, 8, int(vc), bits.normals, false);
        compressed.m_TangentSigns.PackInts(signs.data(), int(signs.size()));
    }

    if (hasData && data.HasChannel(kShaderChannelColor))
    {
        std::vector<ColorRGBAf> colors(vc);
        mesh.GetColors(colors.data());
        compressed.m_FloatColors.PackFloats(&colors[0].r, 4, sizeof(ColorRGBAf), int(vc), bits.colors, false);
    }

    const std::vector<BoneInfluence>& skin = mesh.GetSkin();
    if (!skin.empty())
    {
        std::vector<uint32_t> weights;
        std::vector<uint32_t> boneIndices;
        for (const BoneInfluence& influence : skin)
        {
            int last = 0;
            for (int k = 3; k >= 1; --k)
                if (influence.weight[k] != 0.0f)
                {
                    last = k;
                    break;
                }
            uint32_t sum = 0;
            for (int k = 0; k <= 2 && k <= last && sum <= 30; ++k)
            {
                const float scaled = 31.0f * influence.weight[k];
                // Truncates to 0 to 31: 0.5 becomes 15.5 and then 15. The test also turns a
                // negative weight into 0.
                const uint32_t q = scaled > 0.0f ? uint32_t(std::min(scaled, 31.0f)) : 0u;
                weights.push_back(q);
                boneIndices.push_back(uint32_t(influence.boneIndex[k]));
                sum += q;
            }
            // Closes the vertex so that the decoder sees its end. With a fourth weight only the
            // bone index is added, as the weight is what remains of 31: four times 0.25 stores 7,
            // 7, 7 and decodes the last as 10/31. Otherwise the rounding loss goes to the last
            // stored weight: 0.5 and 0.5 give 15 and 15, stored as 15 and 16. All-zero weights
            // become a full weight on the first bone.
            if (last == 3 && sum <= 30)
                boneIndices.push_back(uint32_t(influence.boneIndex[3]));
            else if (last <= 2 && sum <= 30)
                weights.back() += 31 - sum;
        }
        compressed.m_Weights.PackInts(weights.data(), int(weights.size()));
        compressed.m_BoneIndices.PackInts(boneIndices.data(), int(boneIndices.size()));
    }
}

namespace
{
// Rebuilds a unit vector from x and y: 0.6 and 0 give z = 0.8. Quantising can push x and y outside
// the unit circle, where the root has no real value; both are then scaled back onto it with z at
// 0, as 0.8 and 0.8 become about 0.707 each.
Vector3f DecodeUnitXY(float x, float y, bool positiveZ)
{
    const float zz = 1.0f - x * x - y * y;
    float z;
    if (zz >= 0.0f)
        z = std::sqrt(zz);
    else
    {
        const float length = std::sqrt(x * x + y * y);
        x /= length;
        y /= length;
        z = 0.0f;
    }
    if (!positiveZ)
        z = -z;
    return Vector3f(x, y, z);
}
} // namespace

bool Mesh::DecompressCompressedMesh(CompressedMesh& compressed, Mesh& mesh)
{
    uint32_t vc = 0;
    // Checked before the mesh is touched, so a refused record leaves it as it was.
    if (!compressed.IsConsistent(vc))
    {
        ErrorString("Corrupt compressed mesh");
        return false;
    }
    mesh.UnshareMeshData();

    std::vector<uint8_t>& indexBuffer = mesh.GetIndexBuffer();
    indexBuffer.assign(size_t(compressed.m_Triangles.m_NumItems) * 2, 0);
    if (!indexBuffer.empty())
    {
        std::vector<uint16_t> indices(compressed.m_Triangles.m_NumItems);
        compressed.m_Triangles.UnpackInts(indices.data());
        std::memcpy(indexBuffer.data(), indices.data(), indexBuffer.size());
    }

    ChannelFormatDimension formats[kShaderChannelCount];
    std::memcpy(formats, kDefaultChannelFormats, sizeof(formats));
    uint32_t channels = 0;
    if (!compressed.m_Vertices.IsEmpty())
        channels |= kShaderChannelVertexBit;
    if (!compressed.m_Normals.IsEmpty())
        channels |= kShaderChannelNormalBit;
    int dimensions[4];
    const uint32_t uvChannels = CompressedUVChannels(compressed, vc, dimensions);
    for (int i = 0; i < 4; ++i)
        if (uvChannels & (1u << i))
        {
            channels |= 1u << (kShaderChannelTexCoord0 + i);
            formats[kShaderChannelTexCoord0 + i] = {kChannelFormatFloat, uint8_t(dimensions[i])};
        }
    if (!compressed.m_Tangents.IsEmpty())
        channels |= kShaderChannelTangentBit;
    bool floatColors = false;
    if (!compressed.m_FloatColors.IsEmpty())
    {
        channels |= kShaderChannelColorBit;
        // Colours outside 0 to 1 don't fit in bytes, so the range of the whole vector picks the
        // format: start 0 with range 1 stays in four bytes a vertex, range 2 needs four floats.
        floatColors = compressed.m_FloatColors.m_Start < 0.0f ||
                      compressed.m_FloatColors.m_Start + compressed.m_FloatColors.m_Range > 1.0f;
        if (floatColors)
            formats[kShaderChannelColor] = {kChannelFormatFloat, 4};
    }
    uint32_t layout[kMaxVertexStreams];
    mesh.GetDefaultStreamLayout(layout);
    // The channel mask and formats must be final here: the pointers and strides used below come
    // from the resized record.
    mesh.GetVertexDataRecord().Resize(vc, channels, ~channels, layout, formats);
    VertexData& data = mesh.GetVertexDataRecord();
    if (!mesh.GetSkin().empty())
        mesh.GetSkin().resize(vc);

    if (channels & kShaderChannelVertexBit)
        compressed.m_Vertices.UnpackFloats(reinterpret_cast<float*>(data.GetChannelPointer(kShaderChannelVertex)), 3,
                                           int(data.GetChannelStride(kShaderChannelVertex)), 0, int(vc));
    // First item of the current channel in m_UV: with 100 vertices and two floats in channel 0,
    // channel 1 starts at 200.
    int uvItem = 0;
    for (int i = 0; i < 4; ++i)
    {
        if ((uvChannels & (1u << i)) == 0)
            continue;
        const int channel = kShaderChannelTexCoord0 + i;
        compressed.m_UV.UnpackFloats(reinterpret_cast<float*>(data.GetChannelPointer(channel)), dimensions[i],
                                     int(data.GetChannelStride(channel)), uvItem, int(vc));
        uvItem += dimensions[i] * int(vc);
    }
    if (channels & kShaderChannelNormalBit)
    {
        std::vector<float> pairs(size_t(vc) * 2);
        std::vector<uint32_t> signs(vc);
        compressed.m_Normals.UnpackFloats(pairs.data(), 2, 8, 0, int(vc));
        compressed.m_NormalSigns.UnpackInts(signs.data());
        uint8_t* at = data.GetChannelPointer(kShaderChannelNormal);
        const uint32_t stride = data.GetChannelStride(kShaderChannelNormal);
        for (uint32_t v = 0; v < vc; ++v, at += stride)
        {
            const Vector3f n = DecodeUnitXY(pairs[2 * v], pairs[2 * v + 1], signs[v] != 0);
            std::memcpy(at, &n, sizeof(n));
        }
    }
    if (channels & kShaderChannelTangentBit)
    {
        std::vector<float> pairs(size_t(vc) * 2);
        std::vector<uint32_t> signs(size_t(vc) * 2);
        compressed.m_Tangents.UnpackFloats(pairs.data(), 2, 8, 0, int(vc));
        compressed.m_TangentSigns.UnpackInts(signs.data());
        uint8_t* at = data.GetChannelPointer(kShaderChannelTangent);
        const uint32_t stride = data.GetChannelStride(kShaderChannelTangent);
        for (uint32_t v = 0; v < vc; ++v, at += stride)
        {
            const Vector3f t = DecodeUnitXY(pairs[2 * v], pairs[2 * v + 1], signs[2 * v] != 0);
            const float tangent[4] = {t.x, t.y, t.z, signs[2 * v + 1] != 0 ? 1.0f : -1.0f};
            std::memcpy(at, tangent, sizeof(tangent));
        }
    }
    if (channels & kShaderChannelColorBit)
    {
        std::vector<ColorRGBAf> colors(vc);
        compressed.m_FloatColors.UnpackFloats(&colors[0].r, 4, sizeof(ColorRGBAf), 0, int(vc));
        uint8_t* at = data.GetChannelPointer(kShaderChannelColor);
        const uint32_t stride = data.GetChannelStride(kShaderChannelColor);
        for (uint32_t v = 0; v < vc; ++v, at += stride)
        {
            if (floatColors)
                std::memcpy(at, &colors[v], sizeof(ColorRGBAf));
            else
            {
                // Stored and device byte order are the same on this platform.
                const ColorRGBA32 c = ColorRGBA32::FromColorRGBAf(colors[v]);
                std::memcpy(at, &c, 4);
            }
        }
    }
    if (!compressed.m_Weights.IsEmpty())
    {
        std::vector<uint32_t> weights(compressed.m_Weights.m_NumItems);
        std::vector<uint32_t> boneIndices(compressed.m_BoneIndices.m_NumItems);
        compressed.m_Weights.UnpackInts(weights.data());
        compressed.m_BoneIndices.UnpackInts(boneIndices.data());
        std::vector<BoneInfluence>& skin = mesh.GetSkin();
        skin.assign(vc, BoneInfluence{});
        // IsConsistent walked the same stream: v stays below vc and m inside boneIndices.
        uint32_t v = 0, k = 0, m = 0, s = 0;
        for (uint32_t w : weights)
        {
            BoneInfluence& influence = skin[v];
            influence.weight[k] = float(double(w) / 31.0);
            influence.boneIndex[k] = int32_t(boneIndices[m]);
            s += w;
            // The steps mirror WalkWeights. Reaching 31 ends the vertex, and the slots it didn't
            // use are cleared.
            if (s >= 31)
            {
                for (uint32_t rest = k + 1; rest < 4; ++rest)
                {
                    influence.weight[rest] = 0.0f;
                    influence.boneIndex[rest] = 0;
                }
                ++v, k = 0, ++m, s = 0;
            }
            else if (k == 2)
            {
                // The weight the encoder left out: after 10, 10 and 5 it is (31 - 25) / 31 = 6/31.
                // Its bone index has no weight of its own in the stream, so m moves by two.
                influence.weight[3] = float(double(31 - s) / 31.0);
                influence.boneIndex[3] = int32_t(boneIndices[m + 1]);
                ++v, k = 0, m += 2, s = 0;
            }
            else
                ++k, ++m;
        }
    }
    mesh.SetChannelsDirty(channels, true);
    return true;
}

// The members are packed numbers without object references, so the remapping backend is given
// nothing. For the others, names and order describe the stored layout.
template <class TransferFunction> void CompressedMesh::Transfer(TransferFunction& transfer)
{
    if constexpr (!std::is_same_v<TransferFunction, RemapPPtrTransfer>)
    {
        transfer.Transfer(m_Vertices, "m_Vertices");
        transfer.Transfer(m_UV, "m_UV");
        transfer.Transfer(m_Normals, "m_Normals");
        transfer.Transfer(m_Tangents, "m_Tangents");
        transfer.Transfer(m_Weights, "m_Weights");
        transfer.Transfer(m_NormalSigns, "m_NormalSigns");
        transfer.Transfer(m_TangentSigns, "m_TangentSigns");
        transfer.Transfer(m_FloatColors, "m_FloatColors");
        transfer.Transfer(m_BoneIndices, "m_BoneIndices");
        transfer.Transfer(m_Triangles, "m_Triangles");
        transfer.Transfer(m_UVInfo, "m_UVInfo");
    }
}

INSTANTIATE_TEMPLATE_TRANSFER(CompressedMesh)
