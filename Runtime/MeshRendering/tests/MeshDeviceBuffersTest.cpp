// Mesh device buffers: declarations for a pass's channels, lazy uploads, the draw records and the
// refused and clamped draws, on a recording device.
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/tests/BatchRecordingGfxDevice.h"
#include "Runtime/MeshRendering/MeshDrawing.h"
#include "Runtime/MeshRendering/VertexFormat.h"
#include "Runtime/MeshRendering/tests/MeshTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Hands out one stand-in declaration per call and keeps the layouts asked for.
class DeclarationRecordingDevice : public BatchRecordingGfxDevice
{
public:
    // Does no caching, so the number of recorded layouts equals the number of times the mesh code
    // asked. That is how the tests tell a reused declaration from a new request.
    VertexDeclaration* GetVertexDeclaration(const VertexChannelLayout& layout) override
    {
        m_DeclarationLayouts.push_back(layout);
        m_Declarations.push_back(std::make_unique<VertexDeclaration>());
        return m_Declarations.back().get();
    }
    std::vector<VertexChannelLayout> m_DeclarationLayouts;
    // Held by pointer because callers keep the address returned above. Growing the vector moves
    // the unique_ptrs but leaves the declarations where they are.
    std::vector<std::unique_ptr<VertexDeclaration>> m_Declarations;
};

// Installs its own recording device as the global one for the length of a test. Meshes local to a
// test body are destroyed before TearDown, so their buffers are still deleted through m_Device.
class MeshDeviceBuffersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // GetGfxDevice returns a reference, so it is called only when a device exists. Otherwise
        // null is kept and TearDown puts null back.
        m_PreviousDevice = GfxDeviceExists() ? &GetGfxDevice() : nullptr;
        // The capabilities are global and several tests overwrite this mask. Without the saved
        // value, a change would leak into whichever test runs next.
        m_PreviousRequired = GetGraphicsCaps().requiredVertexChannels;
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        GetGraphicsCaps().requiredVertexChannels = m_PreviousRequired;
        SetGfxDevice(m_PreviousDevice);
    }
    // Four vertices with positions and UV0, one sub-mesh of the given indices.
    void MakeMesh(Mesh& mesh, const std::vector<uint16_t>& indices, int topology)
    {
        const Vector3f positions[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        const Vector2f uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        mesh.SetVertices(positions, 4);
        mesh.SetUVs(0, uvs, 4);
        mesh.SetTrianglesUInt16(0, indices.data(), uint32_t(indices.size()), topology);
    }
    // Turns a channel mask into the bindings a pass would supply, one Bind per set bit. Bits at or
    // above kShaderChannelCount are ignored.
    static VertexChannelBindings Channels(uint32_t mask)
    {
        VertexChannelBindings channels;
        for (int c = 0; c < kShaderChannelCount; ++c)
            if (mask & (1u << c))
                channels.Bind(c, -1);
        return channels;
    }

    DeclarationRecordingDevice m_Device;
    GfxDevice* m_PreviousDevice = nullptr;
    unsigned m_PreviousRequired = 0;
};

TEST_F(MeshDeviceBuffersTest, MissingTexCoordReadsTheLowerSetAndUnrequiredNormalIsDropped)
{
    // With nothing required, a channel the mesh lacks gets no default stream, which is what lets
    // the normal drop out below.
    GetGraphicsCaps().requiredVertexChannels = 0;
    MeshTest::MeshHolder mesh;
    MakeMesh(*mesh, {0, 1, 2}, kPrimitiveTriangles);
    // The mesh holds positions and UV0 only, so of these three channels the normal and UV1 are
    // both missing.
    const uint32_t pass = kShaderChannelVertexBit | kShaderChannelNormalBit | kShaderChannelTexCoord1Bit;
    ASSERT_TRUE(DrawMeshWithChannels(Channels(pass), *mesh, 0));
    ASSERT_EQ(m_Device.m_DeclarationLayouts.size(), 1u);
    const VertexChannelLayout& layout = m_Device.m_DeclarationLayouts[0];
    // The expected values come from the mesh's own record, so the checks hold wherever UV0 is
    // placed in the vertex.
    const ChannelInfo& uv0 = mesh->GetVertexDataRecord().GetChannel(kShaderChannelTexCoord0);
    const ChannelInfo& uv1 = layout.channels[kShaderChannelTexCoord1];
    EXPECT_EQ(uv1.stream, uv0.stream);
    EXPECT_EQ(uv1.offset, uv0.offset);
    EXPECT_EQ(uv1.format, uv0.format);
    EXPECT_EQ(uv1.dimension, uv0.dimension);
    // A dimension of 0 marks a channel as absent from the declaration.
    EXPECT_EQ(layout.channels[kShaderChannelNormal].dimension, 0);
    EXPECT_EQ(layout.channels[kShaderChannelTexCoord0].dimension, 0); // not asked for
    ASSERT_EQ(m_Device.m_DrawCalls.size(), 1u);
}

TEST_F(MeshDeviceBuffersTest, RequiredColourGetsOneWhiteDefaultStream)
{
    GetGraphicsCaps().requiredVertexChannels = kShaderChannelColorBit;
    MeshTest::MeshHolder mesh;
    MakeMesh(*mesh, {0, 1, 2}, kPrimitiveTriangles);
    MeshBuffers buffers;
    const uint32_t pass = kShaderChannelVertexBit | kShaderChannelColorBit;
    ASSERT_TRUE(mesh->GetMeshBuffers(buffers, pass, nullptr, false));
    // Stream 0 is the mesh's own data and stream 1 is the added default.
    ASSERT_EQ(buffers.streamCount, 2);
    EXPECT_EQ(buffers.streams[1].stride, 8u);
    ASSERT_EQ(m_Device.m_DeclarationLayouts.size(), 1u);
    const ChannelInfo& colour = m_Device.m_DeclarationLayouts[0].channels[kShaderChannelColor];
    EXPECT_EQ(colour.stream, 1);
    // The default element is 8 bytes and the colour takes the last four, so offset 4 with stride 8
    // covers bytes 4 to 7. These are the bytes read back below.
    EXPECT_EQ(colour.offset, 4);
    EXPECT_EQ(colour.format, kChannelFormatColor);
    EXPECT_EQ(colour.dimension, 4);
    const auto* data = static_cast<const MemoryVertexBuffer*>(buffers.streams[1].buffer);
    ASSERT_GE(data->data.size(), 8u);
    for (int i = 4; i < 8; ++i)
        EXPECT_EQ(data->data[size_t(i)], 255);
}

// A record spanning three ranges of 3, 4 and 5 vertices gets default streams for 12: one stream
// for the normal (kind 1) and one for the colour (kind 0), after what the record held.
TEST_F(MeshDeviceBuffersTest, DefaultStreamsForATotalCoverTheSumOfTheThreeCounts)
{
    GetGraphicsCaps().requiredVertexChannels = kShaderChannelNormalBit | kShaderChannelColorBit;
    MeshBuffers buffers;
    // Pretends the record already holds one stream. Stream 0 itself is never filled in, so the
    // checks start at stream 1.
    buffers.streamCount = 1;
    const uint32_t pass = kShaderChannelVertexBit | kShaderChannelNormalBit | kShaderChannelColorBit;
    // The last mask names the channels already present. Normal and colour are asked for, required
    // and not in it, so each adds a stream: 1 + 2 = 3.
    Mesh::PrepareBuffersForTotal(buffers, MeshVertexTotals{{3, 4, 5}}, pass, kShaderChannelVertexBit);
    ASSERT_EQ(buffers.streamCount, 3);
    const uint8_t normalDefault[8] = {255, 0, 0, 0, 0, 0, 255, 0};
    const uint8_t otherDefault[8] = {0, 0, 0, 0, 255, 255, 255, 255};
    const uint8_t* expected[2] = {normalDefault, otherDefault};
    for (int s = 1; s < 3; ++s)
    {
        SCOPED_TRACE(s);
        EXPECT_EQ(buffers.streams[s].stride, 8u);
        const auto* data = static_cast<const MemoryVertexBuffer*>(buffers.streams[s].buffer);
        ASSERT_NE(data, nullptr);
        // Each count alone would fit in 8 elements; their sum takes the next power of two, 16.
        ASSERT_EQ(data->data.size(), 16u * 8u);
        // Every element repeats the same 8 bytes, so i % 8 picks the expected byte. Stream 1 is
        // compared with expected[0] and stream 2 with expected[1].
        for (size_t i = 0; i < data->data.size(); ++i)
            ASSERT_EQ(data->data[i], expected[s - 1][i % 8]) << i;
    }
    // A negative count adds nothing: 5 vertices fit the streams already made.
    MeshBuffers again;
    // A plain sum would give -35, but here the total is 5. This record starts with no streams, so
    // the defaults land at 0 and 1 instead of 1 and 2.
    Mesh::PrepareBuffersForTotal(again, MeshVertexTotals{{-40, 0, 5}}, pass, kShaderChannelVertexBit);
    ASSERT_EQ(again.streamCount, 2);
    EXPECT_EQ(again.streams[0].buffer, buffers.streams[1].buffer);
    // Five vertices alone would need only 8 elements. The size stays at 16 because the larger
    // buffer from the first call is shared, not replaced by a smaller one.
    EXPECT_EQ(static_cast<const MemoryVertexBuffer*>(again.streams[0].buffer)->data.size(), 16u * 8u);
}

TEST_F(MeshDeviceBuffersTest, OneMaskAsksTheDeviceOnceAndANewMaskAgain)
{
    MeshTest::MeshHolder mesh;
    MakeMesh(*mesh, {0, 1, 2}, kPrimitiveTriangles);
    const VertexChannelBindings channels = Channels(kShaderChannelVertexBit | kShaderChannelTexCoord0Bit);
    EXPECT_TRUE(DrawMeshWithChannels(channels, *mesh, 0));
    EXPECT_TRUE(DrawMeshWithChannels(channels, *mesh, 0));
    EXPECT_EQ(m_Device.m_DeclarationLayouts.size(), 1u);
    // This mask is a subset of the first one, yet it still needs its own declaration: a
    // declaration is reused for an equal mask, not for a wider one.
    EXPECT_TRUE(DrawMeshWithChannels(Channels(kShaderChannelVertexBit), *mesh, 0));
    EXPECT_EQ(m_Device.m_DeclarationLayouts.size(), 2u);
    // The cache sits in the vertex format and keeps the first declaration when the second is
    // added.
    EXPECT_EQ(mesh->GetVertexFormat()->GetCachedDeclarationCount(), 2u);
}

struct TopologyCase
{
    const char* name;
    std::vector<uint16_t> indices;
    int topology;
    // Size of the whole index buffer: the source indices at 2 bytes each, plus the converted
    // triangle list where there is one.
    uint32_t deviceIndexBytes;
    // Can differ from the source topology, since quads are drawn from their converted list.
    int drawnTopology;
    std::vector<uint16_t> drawnIndices; // of the drawn range
};

class MeshUploadTopologyTest : public MeshDeviceBuffersTest, public ::testing::WithParamInterface<TopologyCase>
{
};

TEST_P(MeshUploadTopologyTest, UploadsConvertedListsAndDrawsTheRightRange)
{
    const TopologyCase& c = GetParam();
    MeshTest::MeshHolder mesh;
    // Five vertices, because the strip case uses index 4. MakeMesh supplies only four.
    const Vector3f positions[5] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 1, 0}};
    mesh->SetVertices(positions, 5);
    mesh->SetTrianglesUInt16(0, c.indices.data(), uint32_t(c.indices.size()), c.topology);
    ASSERT_TRUE(DrawMeshWithChannels(Channels(kShaderChannelVertexBit), *mesh, 0));
    const auto* indexBuffer = static_cast<const MemoryIndexBuffer*>(mesh->GetDeviceBuffers().indexBuffer);
    ASSERT_NE(indexBuffer, nullptr);
    EXPECT_EQ(indexBuffer->data.size(), c.deviceIndexBytes);
    ASSERT_EQ(m_Device.m_DrawCalls.size(), 1u);
    ASSERT_EQ(m_Device.m_DrawCalls[0].ranges.size(), 1u);
    const DrawBuffersRange& range = m_Device.m_DrawCalls[0].ranges[0];
    EXPECT_EQ(range.topology, c.drawnTopology);
    ASSERT_EQ(size_t(range.indexCount), c.drawnIndices.size());
    // firstIndexByte counts bytes, so it is added to the byte pointer before the cast. For the
    // quad it has to skip the 4 source indices, 8 bytes, to reach the converted list.
    const uint16_t* drawn = reinterpret_cast<const uint16_t*>(indexBuffer->data.data() + range.firstIndexByte);
    EXPECT_EQ(std::vector<uint16_t>(drawn, drawn + range.indexCount), c.drawnIndices);
}

// The strip has 5 indices, 10 bytes, and converts to 3 triangles of 3 indices, 18 bytes, yet is
// still drawn as a strip. The quad has 8 bytes of source and 6 converted indices, 12 bytes. A
// triangle list needs no conversion and stays at 6 bytes.
INSTANTIATE_TEST_SUITE_P(
    Topologies, MeshUploadTopologyTest,
    ::testing::Values(TopologyCase{"Strip", {0, 1, 2, 3, 4}, kPrimitiveTriangleStrip, 10 + 18, kPrimitiveTriangleStrip,
                                   {0, 1, 2, 3, 4}},
                      TopologyCase{"Quad", {0, 1, 2, 3}, kPrimitiveQuads, 8 + 12, kPrimitiveTriangles, {0, 1, 2, 0, 2, 3}},
                      TopologyCase{"Triangles", {0, 1, 2}, kPrimitiveTriangles, 6, kPrimitiveTriangles, {0, 1, 2}}),
    [](const ::testing::TestParamInfo<TopologyCase>& info) { return std::string(info.param.name); });

TEST_F(MeshDeviceBuffersTest, StripConvertsToAlternatingTrianglesSkippingDegenerates)
{
    std::vector<SubMesh> subMeshes(1);
    subMeshes[0].topology = kPrimitiveTriangleStrip;
    subMeshes[0].indexCount = 6;
    std::vector<uint16_t> indices = {0, 1, 2, 2, 3, 4};
    // Works on plain vectors, with no mesh or device. The converted list is appended, so the six
    // source indices stay in front and the result starts at element 6.
    Mesh::ConvertSubMeshesToTriangleLists(subMeshes, indices);
    // k = 0 (0,1,2); k = 1, 2 degenerate; k = 3 odd (3,2,4).
    EXPECT_EQ(std::vector<uint16_t>(indices.begin() + 6, indices.end()), (std::vector<uint16_t>{0, 1, 2, 3, 2, 4}));
    // Six source indices of 2 bytes precede the list. Of the four strip triangles two are
    // degenerate, leaving 2 x 3 = 6 converted indices. The odd one, (2,3,4), has its first two
    // swapped to keep the winding.
    EXPECT_EQ(subMeshes[0].convertedFirstByte, 12u);
    EXPECT_EQ(subMeshes[0].convertedIndexCount, 6u);
}

TEST_F(MeshDeviceBuffersTest, SubMeshWithoutIndicesIssuesNoDraw)
{
    MeshTest::MeshHolder mesh;
    MakeMesh(*mesh, {0, 1, 2}, kPrimitiveTriangles);
    // Adds a second sub-mesh with no indices. Index 1 is therefore in range, and the draw is
    // refused for being empty rather than moved to sub-mesh 0.
    mesh->SetSubMeshCount(2);
    EXPECT_FALSE(DrawMeshWithChannels(Channels(kShaderChannelVertexBit), *mesh, 1));
    EXPECT_TRUE(m_Device.m_DrawCalls.empty());
}

TEST_F(MeshDeviceBuffersTest, EachUploadReleasesItsSharedDataReferenceOnce)
{
    MeshTest::MeshHolder mesh;
    MakeMesh(*mesh, {0, 1, 2}, kPrimitiveTriangles);
    const VertexChannelBindings channels = Channels(kShaderChannelVertexBit);
    ASSERT_TRUE(DrawMeshWithChannels(channels, *mesh, 0));
    EXPECT_EQ(m_Device.m_SharedDataReleases, 1);
    ASSERT_TRUE(DrawMeshWithChannels(channels, *mesh, 0)); // nothing dirty, no upload
    EXPECT_EQ(m_Device.m_SharedDataReleases, 1);
    const Vector3f moved[4] = {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    // Setting vertices makes the mesh dirty again, so the next draw uploads and releases a second
    // time.
    mesh->SetVertices(moved, 4);
    ASSERT_TRUE(DrawMeshWithChannels(channels, *mesh, 0));
    EXPECT_EQ(m_Device.m_SharedDataReleases, 2);
    // Every reference taken was handed back: only the mesh holds its data.
    SharedMeshData* shared = mesh->AcquireSharedMeshData();
    // One reference is the mesh's and one was just taken by the Acquire above. An upload that kept
    // its reference would push this to 3 or more.
    EXPECT_EQ(shared->GetRefCount(), 2);
    // Balances the Acquire, otherwise the data would outlive the mesh.
    shared->Release(kSharedMeshDataLabel);
}

TEST_F(MeshDeviceBuffersTest, NonReadableMeshWithoutKeptVerticesNeverReuploads)
{
    MeshTest::MeshHolder mesh;
    MakeMesh(*mesh, {0, 1, 2}, kPrimitiveTriangles);
    mesh->SetIsReadable(false);
    const VertexChannelBindings channels = Channels(kShaderChannelVertexBit);
    ASSERT_FALSE(DrawMeshWithChannels(channels, *mesh, 0)); // never uploaded, nothing to draw
    mesh->SetIsReadable(true);
    // The one upload of this test happens here, while the mesh is readable.
    ASSERT_TRUE(DrawMeshWithChannels(channels, *mesh, 0));
    mesh->SetIsReadable(false);
    const auto* stream0 = static_cast<const MemoryVertexBuffer*>(mesh->GetDeviceBuffers().streams[0].buffer);
    // A copy, because stream0 points at the live buffer and a later upload would change both sides
    // of the comparison.
    const std::vector<uint8_t> before = stream0->data;
    const Vector3f moved[4] = {{5, 5, 5}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    mesh->SetVertices(moved, 4);
    // The draw still succeeds, using the vertices uploaded earlier. The moved positions never
    // reach the device, so the release count stays at 1.
    ASSERT_TRUE(DrawMeshWithChannels(channels, *mesh, 0));
    EXPECT_EQ(stream0->data, before);
    EXPECT_EQ(m_Device.m_SharedDataReleases, 1);
}

TEST_F(MeshDeviceBuffersTest, DrawNeedingFiveStreamsIsRefusedAndLoggedOnce)
{
    // The normal is required too, but the passes below do not ask for it, so it adds no stream.
    // Only the colour does.
    GetGraphicsCaps().requiredVertexChannels = kShaderChannelColorBit | kShaderChannelNormalBit;
    MeshTest::MeshHolder mesh;
    MakeMesh(*mesh, {0, 1, 2}, kPrimitiveTriangles);
    // Four streams of its own: position, UV0, UV1 and the tangent apart.
    const Vector2f uvs[4] = {};
    const Vector4f tangents[4] = {};
    mesh->SetUVs(1, uvs, 4);
    mesh->SetTangents(tangents, 4);
    // One mask per stream. Giving each channel a stream of its own fills the four the record can
    // hold.
    const uint32_t layout[4] = {kShaderChannelVertexBit, kShaderChannelTexCoord0Bit, kShaderChannelTexCoord1Bit,
                                kShaderChannelTangentBit};
    // Read after the UV1 and tangent calls so that the mask includes them.
    const uint32_t channels = mesh->GetAvailableChannels();
    mesh->ResizeVerticesWithFormats(4, channels, channels, kDefaultChannelFormats, layout);
    MeshTest::LoggedErrors errors;
    // The once-set is made at start-up, which this program does not run (making it twice is harmless).
    InitializeLogStringOnceSet();
    // Forgets messages logged earlier in the process. One left over would suppress the error
    // expected here and make the count 0.
    ClearLogStringOnceSet();
    const VertexChannelBindings pass = Channels(channels | kShaderChannelColorBit);
    EXPECT_FALSE(DrawMeshWithChannels(pass, *mesh, 0));
    // Refused again, but without a second message, hence the count of 1 for two failed draws.
    EXPECT_FALSE(DrawMeshWithChannels(pass, *mesh, 0));
    EXPECT_TRUE(m_Device.m_DrawCalls.empty());
    EXPECT_EQ(errors.Count(), 1u);
    EXPECT_TRUE(errors.Contains("vertex streams"));
    // Without the colour the four streams fit.
    EXPECT_TRUE(DrawMeshWithChannels(Channels(channels), *mesh, 0));
    ClearLogStringOnceSet();
}

TEST_F(MeshDeviceBuffersTest, SubsetIndicesClampIntoTheSubMeshes)
{
    MeshTest::MeshHolder mesh;
    MakeMesh(*mesh, {0, 1, 2}, kPrimitiveTriangles);
    mesh->SetSubMeshCount(2);
    const uint16_t second[3] = {1, 2, 3};
    mesh->SetTrianglesUInt16(1, second, 3);
    const VertexChannelBindings channels = Channels(kShaderChannelVertexBit);
    // -1 clamps to sub-mesh 0, and 7 clamps to the last one, sub-mesh 1. The start byte of each
    // drawn range shows which was chosen.
    ASSERT_TRUE(DrawMeshWithChannels(channels, *mesh, -1));
    ASSERT_TRUE(DrawMeshWithChannels(channels, *mesh, 7));
    ASSERT_EQ(m_Device.m_DrawCalls.size(), 2u);
    EXPECT_EQ(m_Device.m_DrawCalls[0].ranges[0].firstIndexByte, int32_t(mesh->GetSubMeshFull(0).firstByte));
    EXPECT_EQ(m_Device.m_DrawCalls[1].ranges[0].firstIndexByte, int32_t(mesh->GetSubMeshFull(1).firstByte));
    mesh->SetSubMeshCount(0);
    // With no sub-meshes there is nothing to clamp to, so the draw is refused and the call count
    // stays at 2.
    EXPECT_FALSE(DrawMeshWithChannels(channels, *mesh, 0));
    EXPECT_EQ(m_Device.m_DrawCalls.size(), 2u);
}

TEST_F(MeshDeviceBuffersTest, DestroyedMeshDeletesItsDeviceBuffers)
{
    const int before = m_Device.m_LiveBuffers;
    {
        MeshTest::MeshHolder mesh;
        MakeMesh(*mesh, {0, 1, 2}, kPrimitiveTriangles);
        ASSERT_TRUE(DrawMeshWithChannels(Channels(kShaderChannelVertexBit), *mesh, 0));
        // Shows that the draw did create buffers. Without this, the final comparison would also
        // pass if nothing had been uploaded.
        EXPECT_GT(m_Device.m_LiveBuffers, before);
    }
    // The holder's scope has ended, so the mesh is gone while the device is still installed and
    // able to count the deletions.
    EXPECT_EQ(m_Device.m_LiveBuffers, before);
}
} // namespace
