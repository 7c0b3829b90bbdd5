// The generic dynamic VBO over a device whose buffers live in memory: chunk placement in each
// buffer mode, quads drawn as triangles, and the base's batching and immediate mode through it.

#include "Runtime/GraphicsDevice/GenericDynamicVBO.h"
#include "Runtime/GraphicsDevice/BatchGeometry.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/tests/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Makes its dynamic VBO in the mode (and with the initial sizes) the test asks for.
class VBORecordingDevice : public RecordingGfxDevice
{
public:
    // The VBO was built with a reference to this device, so it is deleted here, while this class's
    // fields and overrides still exist.
    ~VBORecordingDevice() override { DeleteDynamicVBO(); }
    // The mode and sizes are read when the VBO is made, so a test has to set them before its first
    // call of VBO().
    DynamicVBO* CreateDynamicVBO() override { return new GenericDynamicVBO(*this, m_Mode, m_VertexBytes, m_IndexBytes); }
    GenericDynamicVBO& VBO() { return *static_cast<GenericDynamicVBO*>(GetDynamicVBO()); }

    // Mode 1, the default, starts every chunk at 0 and sizes the buffer to the chunk, as mode 4
    // does; mode 2 appends chunks one after the other.
    int32_t m_Mode = 1;
    uint32_t m_VertexBytes = 0;
    uint32_t m_IndexBytes = 0;
};

class DynamicVBOTest : public ::testing::Test
{
protected:
    // The caps are global and one test here turns on immediateModeUsesDynamicVBO, so they are
    // reset on both sides of a test.
    void SetUp() override { ResetGraphicsCaps(); }
    void TearDown() override { ResetGraphicsCaps(); }

    // Writes count vertices whose first float is their number.
    void WriteChunk(uint32_t stride, uint32_t vertices, uint32_t indices, GfxPrimitiveType type,
                    const std::vector<uint16_t>& indexData = {})
    {
        void* v = nullptr;
        uint16_t* i = nullptr;
        // A failed ASSERT returns from this helper alone; the test that called it runs on.
        ASSERT_TRUE(m_Device.VBO().GetChunk(stride, vertices, indices, type, &v, &i));
        for (uint32_t k = 0; k < vertices; ++k)
        {
            const float value = float(k);
            std::memcpy(static_cast<uint8_t*>(v) + k * stride, &value, sizeof(value));
        }
        // With no index data i is left alone, so a chunk that asked for no indices needs no index
        // pointer. A caller that passes data must ask for at least that many indices.
        if (!indexData.empty())
            std::memcpy(i, indexData.data(), 2 * indexData.size());
        // All vertices count as written, but just the indices that were passed: asking for 3
        // indices without data releases the chunk with 0, which the tests of empty chunks rely on.
        m_Device.VBO().ReleaseChunk(vertices, uint32_t(indexData.size()));
    }

    VBORecordingDevice m_Device;
};

TEST_F(DynamicVBOTest, ChunkOfNoVerticesIsRefused)
{
    // Starts as a non-null value so that the null check below proves GetChunk cleared it on
    // refusal.
    void* v = reinterpret_cast<void*>(1);
    uint16_t* i = nullptr;
    EXPECT_FALSE(m_Device.VBO().GetChunk(24, 0, 6, kPrimitiveTriangles, &v, &i));
    EXPECT_EQ(v, nullptr);
    EXPECT_FALSE(m_Device.VBO().IsChunkLocked());
}

TEST_F(DynamicVBOTest, AppendingModeAlignsToTheStrideAndWrapsAtAnExactEnd)
{
    m_Device.m_Mode = 2;
    m_Device.m_VertexBytes = 480;
    m_Device.m_IndexBytes = 64;
    ASSERT_EQ(m_Device.VBO().GetVertexBuffer()->size, 512u) << "grown to a power of two";

    WriteChunk(20, 5, 0, kPrimitiveTriangles); // 100 bytes
    EXPECT_EQ(m_Device.VBO().GetVertexWriteOffset(), 100u);
    // The start must be a whole number of strides, because the draw names its first vertex by
    // number and not by byte. From 120 the three vertices take 72 bytes and end at 192.
    WriteChunk(24, 3, 0, kPrimitiveTriangles);
    EXPECT_EQ(m_Device.VBO().GetChunkVertexStart(), 120u) << "100 raised to a multiple of 24";
    m_Device.VBO().DrawChunk(VertexChannelBindings(), nullptr);
    ASSERT_EQ(m_Device.m_Draws.size(), 1u);
    EXPECT_EQ(m_Device.m_Draws[0].range.firstVertex, 5) << "120 / 24";

    // 192 is a multiple of 32 already; 192 + 320 ends exactly at 512
    WriteChunk(32, 10, 0, kPrimitiveTriangles);
    EXPECT_EQ(m_Device.VBO().GetChunkVertexStart(), 0u) << "a chunk reaching the end renews and starts at 0";
}

// Mode 2 renews a buffer's storage (a same-size respecification without data) whenever writing
// starts again at 0, the vertex and the index buffer each at its own wrap, and only then.
TEST_F(DynamicVBOTest, AppendingModeRenewsTheStorageAtEachWrap)
{
    m_Device.m_Mode = 2;
    m_Device.m_VertexBytes = 512;
    m_Device.m_IndexBytes = 64;
    const auto renewals = [&](const char* call)
    {
        int count = 0;
        for (const std::string& line : m_Device.GetCallLog())
            count += line.rfind(call, 0) == 0 && line.find(",2,1,") != std::string::npos ? 1 : 0;
        return count;
    };
    const std::vector<uint16_t> indices(20, 0);
    WriteChunk(32, 10, 20, kPrimitiveTriangles, indices); // 320 vertex bytes, 40 index bytes
    m_Device.StartCallLog();
    // Indices take 2 bytes, so this chunk would need index bytes 40 to 80 of a 64-byte buffer and
    // wraps, while its vertices still fit behind the first 320 bytes.
    WriteChunk(32, 5, 20, kPrimitiveTriangles, indices); // 160 more: 480; 40 more indices pass 64
    EXPECT_EQ(renewals("UpdateVertexBuffer"), 0);
    EXPECT_EQ(renewals("UpdateIndexBuffer"), 1);
    WriteChunk(32, 2, 0, kPrimitiveTriangles); // 480 + 64 passes 512
    EXPECT_EQ(renewals("UpdateVertexBuffer"), 1);
    EXPECT_EQ(renewals("UpdateIndexBuffer"), 1);
    EXPECT_EQ(m_Device.VBO().GetChunkVertexStart(), 0u);
}

TEST_F(DynamicVBOTest, ExactModesStartEveryChunkAtZeroAndSizeExactly)
{
    for (int mode : {1, 4})
    {
        VBORecordingDevice device;
        device.m_Mode = mode;
        GenericDynamicVBO& vbo = *static_cast<GenericDynamicVBO*>(device.GetDynamicVBO());
        // The second chunk is the smaller one, so the size check (160 bytes, then 64) also proves
        // that the buffer shrinks.
        for (uint32_t count : {10u, 4u})
        {
            void* v = nullptr;
            uint16_t* i = nullptr;
            ASSERT_TRUE(vbo.GetChunk(16, count, 0, kPrimitivePoints, &v, &i));
            EXPECT_EQ(vbo.GetVertexBuffer()->size, 16 * count) << "mode " << mode;
            vbo.ReleaseChunk(count, 0);
            EXPECT_EQ(vbo.GetChunkVertexStart(), 0u);
        }
        EXPECT_TRUE(device.m_IndexUpdateSizes.empty()) << "chunks without indices leave the index buffer alone";
    }
}

TEST_F(DynamicVBOTest, QuadsDrawAsIndexedTriangles)
{
    // Eight vertices without indices are two quads. A quad a, b, c, d turns into two triangles
    // sharing the edge from a to c, so 8 vertices give 12 indices.
    WriteChunk(12, 8, 0, kPrimitiveQuads);
    m_Device.VBO().DrawChunk(VertexChannelBindings(), nullptr);
    ASSERT_EQ(m_Device.m_Draws.size(), 1u);
    const RecordedDraw& draw = m_Device.m_Draws[0];
    EXPECT_TRUE(draw.indexed);
    EXPECT_EQ(draw.range.topology, kPrimitiveTriangles);
    EXPECT_EQ(draw.indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));

    // the caller's own quad indices become (a, b, c), (a, c, d)
    m_Device.m_Draws.clear();
    // Four indices make one quad, though the chunk holds eight vertices: the index count decides
    // what is drawn.
    WriteChunk(12, 8, 4, kPrimitiveQuads, {4, 5, 6, 7});
    m_Device.VBO().DrawChunk(VertexChannelBindings(), nullptr);
    ASSERT_EQ(m_Device.m_Draws.size(), 1u);
    EXPECT_EQ(m_Device.m_Draws[0].indices, (std::vector<uint16_t>{4, 5, 6, 4, 6, 7}));
}

TEST_F(DynamicVBOTest, ChunksThatDrawNothing)
{
    // indices asked for, none written
    WriteChunk(12, 3, 3, kPrimitiveTriangles);
    // A chunk that asked for indices must not fall back to a draw without them, which would show
    // the three vertices after all.
    m_Device.VBO().DrawChunk(VertexChannelBindings(), nullptr);
    // a refused lock leaves nothing locked
    m_Device.m_FailLock = true;
    void* v = nullptr;
    uint16_t* i = nullptr;
    EXPECT_FALSE(m_Device.VBO().GetChunk(12, 3, 3, kPrimitiveTriangles, &v, &i));
    EXPECT_FALSE(m_Device.VBO().IsChunkLocked());
    EXPECT_TRUE(m_Device.m_Draws.empty());
}

// A mesh of four position-only vertices.
struct StripMesh
{
    float positions[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    BatchVertexData data;
    StripMesh()
    {
        // The pointer leads into this object's own positions array, so the mesh has to outlive the
        // batching calls, and a copy would still point at the original's array.
        data.data = reinterpret_cast<const uint8_t*>(positions);
        data.streams[0].channelMask = 1u << kShaderChannelVertex;
        data.streams[0].stride = 12;
        data.channels[kShaderChannelVertex] = {0, 0, 0, 3};
        data.availableChannels = 1u << kShaderChannelVertex;
        data.vertexCount = 4;
    }
};

TEST_F(DynamicVBOTest, StripBatchesJoinThroughTheChunkAndDrawOnce)
{
    StripMesh mesh;
    const uint32_t mask = 1u << kShaderChannelVertex;
    VertexChannelLayout layout;
    const uint32_t stride = BuildBatchVertexLayout(mesh.data, mask, layout);
    // Room for 8 vertices and 16 indices: the two meshes use 8 vertices and 4 + 2 + 4 = 10
    // indices, two of them for the join.
    ASSERT_TRUE(m_Device.BeginDynamicBatching(VertexChannelBindings(), mask, stride, nullptr, 8, 16,
                                              kPrimitiveTriangleStrip));
    Matrix4x4f identity;
    identity.SetIdentity();
    const uint16_t strip[4] = {0, 1, 2, 3};
    m_Device.DynamicBatchMesh(identity, &mesh.data, 0, 4, strip, 4, 0);
    m_Device.DynamicBatchMesh(identity, &mesh.data, 0, 4, strip, 4, 0);
    m_Device.EndDynamicBatching(0);

    ASSERT_EQ(m_Device.m_Draws.size(), 1u);
    EXPECT_EQ(m_Device.m_Draws[0].range.topology, kPrimitiveTriangleStrip);
    // The second mesh's indices are moved up by 4, the vertices already in the chunk. The repeated
    // 3 and 4 give triangles without area (2 3 3, 3 3 4, 3 4 4, 4 4 5) and let 4 5 6 start at an
    // even place, which keeps its winding.
    EXPECT_EQ(m_Device.m_Draws[0].indices, (std::vector<uint16_t>{0, 1, 2, 3, 3, 4, 4, 5, 6, 7}));
    EXPECT_EQ(m_Device.m_Draws[0].range.vertexCount, 8);
    EXPECT_EQ(m_Device.GetFrameStats().m_Batches, 1);
    EXPECT_EQ(m_Device.GetFrameStats().m_BatchedItems, 2);
}

// A first mesh with vertices but no indices leaves the chunk without an index: the next strip has
// nothing before it to join from, and reads nothing before the chunk.
TEST_F(DynamicVBOTest, AStripAfterAMeshWithoutIndicesJoinsNothing)
{
    StripMesh mesh;
    const uint32_t mask = 1u << kShaderChannelVertex;
    VertexChannelLayout layout;
    const uint32_t stride = BuildBatchVertexLayout(mesh.data, mask, layout);
    ASSERT_TRUE(m_Device.BeginDynamicBatching(VertexChannelBindings(), mask, stride, nullptr, 8, 16,
                                              kPrimitiveTriangleStrip));
    Matrix4x4f identity;
    identity.SetIdentity();
    const uint16_t strip[4] = {0, 1, 2, 3};
    // Adds four vertices and no index, so the next mesh's indices are still moved up by 4.
    m_Device.DynamicBatchMesh(identity, &mesh.data, 0, 4, nullptr, 0, 0);
    m_Device.DynamicBatchMesh(identity, &mesh.data, 0, 4, strip, 4, 0);
    m_Device.EndDynamicBatching(0);

    ASSERT_EQ(m_Device.m_Draws.size(), 1u);
    EXPECT_EQ(m_Device.m_Draws[0].indices, (std::vector<uint16_t>{4, 5, 6, 7}));
}

TEST_F(DynamicVBOTest, RefusedChunkRefusesTheBatch)
{
    m_Device.m_FailLock = true;
    EXPECT_FALSE(m_Device.BeginDynamicBatching(VertexChannelBindings(), 1, 12, nullptr, 8, 16, kPrimitiveTriangles));
    // Called although the batch was refused: it must draw nothing and count no batch.
    m_Device.EndDynamicBatching(0);
    EXPECT_TRUE(m_Device.m_Draws.empty());
    EXPECT_EQ(m_Device.GetFrameStats().m_Batches, 0);
}

TEST_F(DynamicVBOTest, ImmediateModeOfTheDynamicVBODrawsEachBatchFromAChunk)
{
    // Set before the device below is made, so that it holds whenever that device reads it.
    gGraphicsCaps.immediateModeUsesDynamicVBO = true;
    VBORecordingDevice device;
    device.ImmediateBegin(kPrimitiveQuads, nullptr);
    for (int i = 0; i < 8; ++i)
        device.ImmediateVertex(float(i), 0, 0);
    device.ImmediateEnd();
    ASSERT_EQ(device.m_Draws.size(), 1u);
    EXPECT_TRUE(device.m_Draws[0].indexed);
    EXPECT_EQ(device.m_Draws[0].range.indexCount, 12);
    EXPECT_EQ(device.m_Draws[0].stride, 88u);

    // 1,000 strip vertices: two chunks, the second starting with the 767th and 768th again
    device.m_Draws.clear();
    device.ImmediateBegin(kPrimitiveTriangleStrip, nullptr);
    for (int i = 0; i < 1000; ++i)
        device.ImmediateVertex(float(i), 0, 0);
    device.ImmediateEnd();
    ASSERT_EQ(device.m_Draws.size(), 2u);
    // The two draws give 766 + 232 = 998 triangles, as many as 1,000 vertices in a single strip
    // would.
    EXPECT_EQ(device.m_Draws[0].range.vertexCount, 768);
    EXPECT_EQ(device.m_Draws[1].range.vertexCount, 1000 - 768 + 2);
    float first = 0;
    ASSERT_GE(device.m_Draws[1].vertices.size(), 88u);
    // The x position is the first float of a vertex and counts from 0, so the 767th vertex holds
    // 766.
    std::memcpy(&first, device.m_Draws[1].vertices.data(), sizeof(first));
    EXPECT_EQ(first, 766.0f);
}
} // namespace

TEST_F(DynamicVBOTest, ExactModeResizesToEachChunkAndAnEmptyIndexedChunkDrawsNothing)
{
    // 100 vertices of stride 24, then 50: the buffer follows each chunk's size exactly.
    for (uint32_t count : {100u, 50u})
    {
        WriteChunk(24, count, 0, kPrimitiveTriangles);
        EXPECT_EQ(m_Device.VBO().GetVertexBuffer()->size, 24 * count);
    }
    m_Device.m_Draws.clear();
    WriteChunk(24, 6, 6, kPrimitiveTriangles); // released with 0 indices
    m_Device.VBO().DrawChunk(VertexChannelBindings(), nullptr);
    EXPECT_TRUE(m_Device.m_Draws.empty());
}
