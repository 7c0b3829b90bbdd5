/*
 * Feeds runs of fake render items to DynamicBatchRender on a recording device, then checks which
 * items were merged and how the rest were drawn. The fixture owns the meshes and nodes; items
 * point at nodes and nodes at meshes, so all of them have to live through the draw. Merged
 * geometry shows up in m_Batches, while single draws and static-batch draws both show up in
 * m_DrawCalls. These lists keep growing from one Draw to the next, so a test that draws again
 * clears what it counts.
 */
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/tests/BatchRecordingGfxDevice.h"
#include "Runtime/MeshRendering/DynamicBatchRender.h"
#include "Runtime/MeshRendering/tests/FakeBatchMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
float ReadFloat(const uint8_t* p)
{
    float f;
    std::memcpy(&f, p, 4);
    return f;
}

class DynamicBatchRenderTest : public ::testing::Test
{
protected:
    void SetUp() override { ResetGraphicsCaps(); }
    void TearDown() override { ResetGraphicsCaps(); }

    // The returned reference survives later calls: the vector owns the mesh through a pointer, so
    // growing it moves the pointer and not the mesh. Tests rely on this when they hold several
    // meshes at once.
    FakeBatchMesh& Mesh(uint32_t channels, int vertexCount, int indexCount = 6,
                        GfxPrimitiveType topology = kPrimitiveTriangles, int uvFormat = 0)
    {
        m_Meshes.push_back(std::make_unique<FakeBatchMesh>(m_Device, channels, vertexCount, uvFormat));
        m_Meshes.back()->AddSubMesh(indexCount, topology);
        return *m_Meshes.back();
    }
    FakeRenderNode& Node(IBatchMesh* mesh, int32_t staticID = 0, uint8_t kind = kRenderNodeMeshRenderer)
    {
        m_Nodes.push_back(std::make_unique<FakeRenderNode>(mesh, staticID, kind));
        return *m_Nodes.back();
    }
    void Draw(uint32_t passMask, bool allowed = true)
    {
        BatchRenderItemRun run;
        run.items = m_Items.data();
        run.count = int32_t(m_Items.size());
        run.batchingAllowed = allowed;
        DynamicBatchRender(m_Device, run, PassChannels(passMask));
    }
    // The item count of each dynamic batch, in draw order.
    std::vector<uint32_t> BatchSizes() const
    {
        std::vector<uint32_t> sizes;
        for (const auto& b : m_Device.m_Batches)
            sizes.push_back(b.itemCount);
        return sizes;
    }

    BatchRecordingGfxDevice m_Device;
    std::vector<std::unique_ptr<FakeBatchMesh>> m_Meshes;
    std::vector<std::unique_ptr<FakeRenderNode>> m_Nodes;
    std::vector<BatchRenderItem> m_Items;
};

struct BudgetCase
{
    const char* name;
    int vertexCount;
    uint32_t passMask;
    bool batched;
};

class DynamicBatchBudgetTest : public DynamicBatchRenderTest, public ::testing::WithParamInterface<BudgetCase>
{
};

// Two items of one mesh: merged when the mesh is within the budget, drawn singly otherwise.
// The budget counts the filled mask: a pass reading UV0 and UV3 carries UV1 and UV2 as well.
TEST_P(DynamicBatchBudgetTest, TwoItemsMergeOnlyWithinTheBudget)
{
    const BudgetCase& c = GetParam();
    // The mesh carries the filled mask, so no channel the batch asks for is absent and the budget
    // alone decides.
    FakeBatchMesh& mesh = Mesh(FillBatchChannelMask(c.passMask), c.vertexCount);
    EXPECT_EQ(CanDynamicBatchMesh(mesh, FillBatchChannelMask(c.passMask), c.vertexCount), c.batched);
    const FakeRenderNode& node = Node(&mesh);
    m_Items = {MakeItem(node, 0.0f), MakeItem(node, 100.0f)};
    Draw(c.passMask);
    if (c.batched)
    {
        ASSERT_EQ(BatchSizes(), std::vector<uint32_t>{2});
        EXPECT_TRUE(m_Device.m_DrawCalls.empty());
        EXPECT_EQ(m_Device.m_Batches[0].vertexCount(), uint32_t(2 * c.vertexCount));
        EXPECT_EQ(m_Device.m_SharedDataReleases, 2);
    }
    else
    {
        EXPECT_TRUE(m_Device.m_Batches.empty());
        EXPECT_EQ(m_Device.m_DrawCalls.size(), 2u);
    }
}

// The cases sit on either side of two limits. Channels times vertices: 3 * 300 = 900 merges, 4 *
// 300 = 1200 does not. Mask 0x4B fills to 0x7B, six channels, so 6 * 150 = 900 merges and 6 * 151
// = 906 does not. OneChannel301 comes to just 301 and still fails, which shows a separate limit on
// the vertex count.
const BudgetCase kBudgetCases[] = {
    {"ThreeChannels300", 300, 0x0B, true},
    {"FourChannels300", 300, 0x0F, false},
    {"OneChannel301", 301, 0x01, false},
    {"FilledUV0ToUV3At150", 150, 0x4B, true},
    {"FilledUV0ToUV3At151", 151, 0x4B, false},
};
INSTANTIATE_TEST_SUITE_P(Cases, DynamicBatchBudgetTest, ::testing::ValuesIn(kBudgetCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FillBatchChannelMask, FillsBetweenLowestAndHighestOfColourAndUVs)
{
    // Bits 3 and 6 are set, so 4 and 5 are added: 0x4B | 0x30 = 0x7B. Bits 0 and 1 lie below the
    // filled range and stay as they are.
    EXPECT_EQ(FillBatchChannelMask(0x4B), 0x7Bu);
    EXPECT_EQ(FillBatchChannelMask(0x83), 0x83u);
    EXPECT_EQ(FillBatchChannelMask(0x8D), 0x8Du);
    // Colour, bit 2, counts as the lower end: bits 2 and 6 pull in 3, 4 and 5, giving 0x45 | 0x38
    // = 0x7D.
    EXPECT_EQ(FillBatchChannelMask(0x45), 0x7Du);
}

// Consecutive items become one batch; a texture-coordinate format change starts a new run (a run
// of one is drawn singly).
TEST_F(DynamicBatchRenderTest, NewUVFormatStartsANewRun)
{
    const FakeRenderNode& a = Node(&Mesh(0x0B, 4));
    const FakeRenderNode& b = Node(&Mesh(0x0B, 4, 6, kPrimitiveTriangles, /*half*/ 1));
    m_Items = {MakeItem(a, 0), MakeItem(a, 10), MakeItem(b, 20), MakeItem(b, 30), MakeItem(a, 40)};
    Draw(0x0B);
    // The item at x = 40 has the same mesh as the first two but does not go back to their batch:
    // runs are made of neighbours, so draw order is kept.
    EXPECT_EQ(BatchSizes(), (std::vector<uint32_t>{2, 2}));
    ASSERT_EQ(m_Device.m_DrawCalls.size(), 1u);
    EXPECT_EQ(m_Device.m_DrawCalls[0].world.GetPosition().x, 40.0f);
}

TEST_F(DynamicBatchRenderTest, BatchHoldsEveryItemTransformedAndRebased)
{
    const FakeRenderNode& node = Node(&Mesh(0x0B, 3, 3));
    m_Items = {MakeItem(node, 0), MakeItem(node, 10)};
    Draw(0x0B);
    ASSERT_EQ(m_Device.m_Batches.size(), 1u);
    const RecordedBatch& batch = m_Device.m_Batches[0];
    EXPECT_EQ(batch.channelMask, 0x0Bu);
    EXPECT_EQ(batch.stride, 32u);
    // The second item's 0, 1, 2 become 3, 4, 5: its indices move up by the three vertices already
    // in the batch.
    EXPECT_EQ(batch.indices, (std::vector<uint16_t>{0, 1, 2, 3, 4, 5}));
    // Vertex 1 of the second item: x = 1 moved by 10.
    EXPECT_EQ(ReadFloat(batch.vertices.data() + 4 * 32), 11.0f);
    // The batch draws at the identity: the item matrices are in its vertices.
    EXPECT_EQ(m_Device.GetWorldMatrix().GetPosition().x, 0.0f);
}

TEST_F(DynamicBatchRenderTest, SingleItemAndMirroredItemsDrawAlone)
{
    const FakeRenderNode& node = Node(&Mesh(0x0B, 4));
    m_Items = {MakeItem(node, 0)};
    Draw(0x0B);
    EXPECT_TRUE(m_Device.m_Batches.empty());
    EXPECT_EQ(m_Device.m_DrawCalls.size(), 1u);

    m_Device.m_DrawCalls.clear();
    m_Items = {MakeItem(node, 0), MakeItem(node, 1), MakeItem(node, 2, kItemOddNegativeScale), MakeItem(node, 3),
               MakeItem(node, 4)};
    Draw(0x0B);
    // The mirrored item at x = 2 splits the five into 0 and 1, itself, then 3 and 4. It keeps its
    // own draw call and transform type.
    EXPECT_EQ(BatchSizes(), (std::vector<uint32_t>{2, 2}));
    ASSERT_EQ(m_Device.m_DrawCalls.size(), 1u);
    EXPECT_EQ(m_Device.m_DrawCalls[0].world.GetPosition().x, 2.0f);
    EXPECT_EQ(m_Device.m_DrawCalls[0].transformType, uint32_t(kItemOddNegativeScale));
}

// Items that cannot take part draw singly: batching off, additional streams, line strips, and
// every item when the device grants no chunk.
TEST_F(DynamicBatchRenderTest, IneligibleRunsDrawSingly)
{
    const FakeRenderNode& node = Node(&Mesh(0x0B, 4));
    m_Items = {MakeItem(node, 0), MakeItem(node, 1), MakeItem(node, 2)};
    Draw(0x0B, /*allowed*/ false);
    EXPECT_EQ(m_Device.m_DrawCalls.size(), 3u);

    m_Device.m_DrawCalls.clear();
    // With chunks refused, the same run that could have merged falls back to one draw per item, so
    // nothing goes missing.
    m_Device.m_GrantChunks = false;
    Draw(0x0B);
    EXPECT_EQ(m_Device.m_DrawCalls.size(), 3u);
    m_Device.m_GrantChunks = true;

    FakeRenderNode& streamed = Node(&Mesh(0x0B, 4));
    // The mesh just made doubles as the node's additional streams, which is enough to rule the
    // node out of merging.
    streamed.m_Additional = m_Meshes.back().get();
    const FakeRenderNode& lines = Node(&Mesh(0x0B, 4, 4, kPrimitiveLineStrip));
    m_Device.m_DrawCalls.clear();
    m_Items = {MakeItem(streamed, 0), MakeItem(streamed, 1), MakeItem(lines, 2), MakeItem(lines, 3)};
    Draw(0x0B);
    EXPECT_TRUE(m_Device.m_Batches.empty());
    EXPECT_EQ(m_Device.m_DrawCalls.size(), 4u);
}

// The run's index total stays within 32000: ten meshes of 3000 indices merge, the eleventh is
// left to the next run.
TEST_F(DynamicBatchRenderTest, IndexTotalEndsTheRun)
{
    const FakeRenderNode& node = Node(&Mesh(0x01, 300, 3000));
    for (int i = 0; i < 13; ++i)
        m_Items.push_back(MakeItem(node, float(i)));
    Draw(0x01);
    // After ten items the total is 10 * 3000 = 30000; an eleventh would make 33000. The other
    // three start over with 9000.
    EXPECT_EQ(BatchSizes(), (std::vector<uint32_t>{10, 3}));
    EXPECT_EQ(m_Device.m_Batches[0].maxIndices, 30000u);
}

TEST_F(DynamicBatchRenderTest, StripsJoinIntoOneBatch)
{
    const FakeRenderNode& node = Node(&Mesh(0x01, 4, 3, kPrimitiveTriangleStrip));
    m_Items = {MakeItem(node, 0), MakeItem(node, 1)};
    Draw(0x01);
    ASSERT_EQ(m_Device.m_Batches.size(), 1u);
    // Index total: 3 + 1 for the first strip, 3 + 3 for the second.
    EXPECT_EQ(m_Device.m_Batches[0].maxIndices, 10u);
    // The first strip is 0, 1, 2 with its last index doubled. The join then repeats 2 and the
    // first index of the second strip, 4, before 4, 5, 6 and a closing 6. The triangles made by
    // the repeats have no area, and the second strip begins at position 6; an even position keeps
    // its winding.
    EXPECT_EQ(m_Device.m_Batches[0].indices, (std::vector<uint16_t>{0, 1, 2, 2, 2, 4, 4, 5, 6, 6}));
}

// A pass reading normals with a non-uniformly scaled item asks for renormalised normals.
TEST_F(DynamicBatchRenderTest, NonUniformScaleRenormalisesNormals)
{
    const FakeRenderNode& node = Node(&Mesh(0x03, 2, 3));
    m_Items = {MakeItem(node, 0, kItemNonUniformScale), MakeItem(node, 0, kItemNonUniformScale)};
    for (auto& item : m_Items)
        item.worldMatrix.SetScale(Vector3f(3.0f, 1.0f, 1.0f));
    Draw(0x03);
    ASSERT_EQ(m_Device.m_Batches.size(), 1u);
    const uint8_t* normal = m_Device.m_Batches[0].vertices.data() + 12;
    const float x = ReadFloat(normal), y = ReadFloat(normal + 4);
    EXPECT_NEAR(std::sqrt(x * x + y * y), 1.0f, 1e-6f);
    // Normals take the inverse scale: (0.6, 0.8) becomes (0.2, 0.8), a ratio of 0.25. Scaling by 3
    // directly would give 1.8 / 0.8 = 2.25. The length before renormalising is about 0.82, which
    // the check above would catch.
    EXPECT_NEAR(x / y, (0.6f / 3.0f) / 0.8f, 1e-5f);
}

TEST_F(DynamicBatchRenderTest, ItemsWithoutMeshOrBuffersAreSkipped)
{
    FakeBatchMesh& noBuffers = Mesh(0x0B, 4);
    noBuffers.m_HasBuffers = false;
    const FakeRenderNode& a = Node(&noBuffers);
    // The node still hands out a mesh when asked, so it is the kind alone that gets it skipped.
    const FakeRenderNode& light = Node(&Mesh(0x0B, 4), 0, /*kind without a mesh*/ 3);
    const FakeRenderNode& custom = Node(&Mesh(0x0B, 4), 0, kRenderNodeFirstCustomMesh);
    m_Items = {MakeItem(a, 0), MakeItem(light, 1), MakeItem(custom, 2)};
    Draw(0x0B);
    ASSERT_EQ(m_Device.m_DrawCalls.size(), 1u);
    EXPECT_EQ(m_Device.m_DrawCalls[0].world.GetPosition().x, 2.0f);
}

TEST_F(DynamicBatchRenderTest, FirstNodesPropertyBlockBeforeDrawingAndEachSingleDraw)
{
    FakeRenderNode& node = Node(&Mesh(0x0B, 4));
    node.m_Properties = reinterpret_cast<const MaterialPropertyBlock*>(&node); // only compared with null
    const FakeRenderNode& mirrored = Node(m_Meshes.back().get());
    m_Items = {MakeItem(node, 0), MakeItem(node, 1), MakeItem(mirrored, 2, kItemOddNegativeScale)};
    Draw(0x0B);
    EXPECT_EQ(BatchSizes(), std::vector<uint32_t>{2});
    // Three items give two applications: the merged pair counts once, the mirrored item's own draw
    // once.
    EXPECT_EQ(m_Device.m_PropertyApplications, 2);
}

class StaticBatchRunTest : public DynamicBatchRenderTest
{
protected:
    // One static-batch mesh with a sub-mesh per item, all in one vertex buffer.
    FakeBatchMesh& StaticMesh(int subMeshes, int indexCount)
    {
        m_Meshes.push_back(std::make_unique<FakeBatchMesh>(m_Device, 0x0B, 3));
        for (int i = 0; i < subMeshes; ++i)
            m_Meshes.back()->AddSubMesh(indexCount);
        return *m_Meshes.back();
    }
};

// 16384 indices each: three items fill 49152, the fourth starts the next run.
TEST_F(StaticBatchRunTest, OneDrawPerRunWithinTheIndexLimit)
{
    FakeBatchMesh& mesh = StaticMesh(4, 16384);
    const FakeRenderNode& node = Node(&mesh, 7);
    for (int i = 0; i < 4; ++i)
        m_Items.push_back(MakeItem(node, float(i + 1), 0, i));
    Draw(0x0B);
    ASSERT_EQ(m_Device.m_DrawCalls.size(), 2u);
    EXPECT_EQ(m_Device.m_DrawCalls[0].ranges.size(), 3u);
    EXPECT_EQ(m_Device.m_DrawCalls[1].ranges.size(), 1u);
    EXPECT_EQ(m_Device.m_DrawCalls[1].ranges[0].firstIndexByte, 3 * 16384 * 2);
    // Drawn at the first item's matrix with transform type 0.
    EXPECT_EQ(m_Device.m_DrawCalls[0].world.GetPosition().x, 1.0f);
    EXPECT_EQ(m_Device.m_DrawCalls[0].transformType, 0u);
    const GfxDeviceStats& stats = m_Device.GetFrameStats();
    EXPECT_EQ(stats.m_StaticBatches, 2);
    EXPECT_EQ(stats.m_StaticBatchedDrawCalls, 4);
    // Triangles are rounded down per item: 16384 / 3 = 5461, times 4 is 21844. Dividing the sum of
    // 65536 indices would give 21845.
    EXPECT_EQ(stats.m_StaticBatchedPrimitives, 4 * (16384 / 3));
    EXPECT_EQ(stats.m_StaticBatchedVertices, 4 * 3);
    EXPECT_TRUE(m_Device.m_Batches.empty());
}

// The run ends at another static-batch ID, another vertex buffer or another topology; an
// out-of-range sub-mesh index takes the last sub-mesh.
TEST_F(StaticBatchRunTest, RunEndsWhereItemsDiffer)
{
    FakeBatchMesh& mesh = StaticMesh(2, 6);
    FakeBatchMesh& other = StaticMesh(1, 6);
    VertexBuffer shared;
    mesh.m_SharedVertexBuffer = &shared;
    const FakeRenderNode& a = Node(&mesh, 7);
    const FakeRenderNode& b = Node(&mesh, 8);
    const FakeRenderNode& c = Node(&other, 8);
    // The arguments are node, x, transform type and sub-mesh. The second item asks for sub-mesh 5
    // of two and gets 1. The third differs from it in ID, the fourth from the third in vertex
    // buffer, so the runs are 2, 1 and 1.
    m_Items = {MakeItem(a, 0, 0, 0), MakeItem(a, 0, 0, 5), MakeItem(b, 0, 0, 1), MakeItem(c, 0, 0, 0)};
    Draw(0x0B);
    ASSERT_EQ(m_Device.m_DrawCalls.size(), 3u);
    ASSERT_EQ(m_Device.m_DrawCalls[0].ranges.size(), 2u);
    EXPECT_EQ(m_Device.m_DrawCalls[0].ranges[1].firstIndexByte, 12);
    EXPECT_EQ(m_Device.m_DrawCalls[1].ranges.size(), 1u);
    EXPECT_EQ(m_Device.m_DrawCalls[2].ranges.size(), 1u);
}

// Long runs keep their draw records off the stack; a bound domain program reaches the draw info.
TEST_F(StaticBatchRunTest, LongRunAndTessellation)
{
    FakeBatchMesh& mesh = StaticMesh(100, 3);
    const FakeRenderNode& node = Node(&mesh, 7);
    for (int i = 0; i < 100; ++i)
        m_Items.push_back(MakeItem(node, 0, 0, i));
    m_Device.m_TessellationActive = true;
    Draw(0x0B);
    ASSERT_EQ(m_Device.m_DrawCalls.size(), 1u);
    ASSERT_EQ(m_Device.m_DrawCalls[0].ranges.size(), 100u);
    EXPECT_EQ(m_Device.m_DrawCalls[0].ranges[99].firstIndexByte, 99 * 6);
    ASSERT_EQ(mesh.m_TessellationAsked.size(), 100u);
    EXPECT_TRUE(mesh.m_TessellationAsked[0]);
}

TEST(ClampSubMeshIndex, ClampsToTheLastAndAnswersZeroWithoutSubMeshes)
{
    BatchRecordingGfxDevice device;
    FakeBatchMesh mesh(device, 0x01, 3);
    // With no sub-meshes the answer 0 is not a usable index; GetSubMesh must not be called with
    // it.
    EXPECT_EQ(ClampSubMeshIndex(mesh, 4), 0);
    mesh.AddSubMesh(3);
    mesh.AddSubMesh(3);
    EXPECT_EQ(ClampSubMeshIndex(mesh, 1), 1);
    EXPECT_EQ(ClampSubMeshIndex(mesh, 9), 1);
    EXPECT_EQ(ClampSubMeshIndex(mesh, -1), 0);
    mesh.m_HasVertexData = false;
    // Three vertices are well within the budget, so the absent vertex data is the sole reason for
    // the refusal.
    EXPECT_FALSE(CanDynamicBatchMesh(mesh, 0x01, 3));
}
} // namespace
