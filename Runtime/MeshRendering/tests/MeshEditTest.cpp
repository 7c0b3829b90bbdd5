/*
 * Checks a mesh's editing calls through what they leave behind: counts, channels, index bytes,
 * bounds, logged errors and messages to users. The mesh tests mostly start from a fresh holder
 * filled with a quad or with generated positions, make one edit at a time, and read the state back
 * after it. Refused edits are checked twice, once for the exact error text and once for the old
 * data still being there. The later tests turn to data shared by reference, user lists,
 * transformed copies and the lightmap UV extent, which has to follow edits to the second UV set.
 */
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/MeshRendering/tests/MeshTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
using MeshTest::LoggedErrors;
using MeshTest::MeshHolder;

// Lays the points on a grid 100 wide, so they are all distinct and exact as floats: index 250
// gives (50, 2, 0).
std::vector<Vector3f> Positions(uint32_t count)
{
    std::vector<Vector3f> positions(count);
    for (uint32_t i = 0; i < count; ++i)
        positions[i] = Vector3f(float(i % 100), float(i / 100), 0.0f);
    return positions;
}

// The boundary lies between 65535, which is accepted, and 65536, whatever figure the message
// quotes. The text is compared literally, so rewording the message breaks this test.
TEST(MeshEditTest, VertexCountLimit)
{
    MeshHolder mesh;
    LoggedErrors errors;
    std::vector<Vector3f> positions = Positions(65536);
    mesh->SetVertices(positions.data(), 65536);
    EXPECT_TRUE(errors.Contains("Mesh.vertices is too large. A mesh may not have more than 65000 vertices."));
    // A refused call leaves the mesh as it was, here empty, rather than cutting the array to the
    // limit.
    EXPECT_EQ(mesh->GetVertexCount(), 0u);
    mesh->SetVertices(positions.data(), 65535);
    EXPECT_EQ(mesh->GetVertexCount(), 65535u);
}

// The quad's triangles use vertex 3. With three vertices only 0 to 2 would exist, so the whole
// call is refused and the count stays at 4.
TEST(MeshEditTest, ShrinkingBelowAUsedIndexIsRefused)
{
    MeshHolder mesh;
    MeshTest::FillQuad(*mesh);
    LoggedErrors errors;
    std::vector<Vector3f> positions = Positions(3);
    mesh->SetVertices(positions.data(), 3);
    EXPECT_TRUE(errors.Contains("Mesh.vertices is too small. The supplied vertex array has less vertices than are "
                                "referenced by the triangles array."));
    EXPECT_EQ(mesh->GetVertexCount(), 4u);
}

// The stored box is recomputed by SetVertices only when the vertex count changes. Callers that
// move vertices without changing their number must call RecalculateBounds themselves.
TEST(MeshEditTest, SameCountKeepsBoundsAndNewCountRecomputesThem)
{
    MeshHolder mesh;
    MeshTest::FillQuad(*mesh);
    EXPECT_EQ(mesh->GetLocalAABB().GetExtent(), Vector3f(0.5f, 0, 0.5f));
    const Vector3f far[4] = {{0, 0, 0}, {4, 0, 0}, {0, 0, 1}, {1, 0, 1}};
    mesh->SetVertices(far, 4);
    // The point at x = 4 would make the x extent 2, but four vertices replaced four, so the old
    // box stays.
    EXPECT_EQ(mesh->GetLocalAABB().GetExtent(), Vector3f(0.5f, 0, 0.5f));
    const Vector3f five[5] = {{0, 0, 0}, {4, 0, 0}, {0, 0, 1}, {1, 0, 1}, {0, 2, 0}};
    mesh->SetVertices(five, 5);
    // Five points span x 0 to 4, y 0 to 2 and z 0 to 1, and half of each span is the extent (2, 1,
    // 0.5).
    EXPECT_EQ(mesh->GetLocalAABB().GetExtent(), Vector3f(2, 1, 0.5f));
}

// Channels that exist when the mesh grows are extended with it: old vertices keep their values,
// new colours are opaque white and new normals are zero.
TEST(MeshEditTest, GrowingGivesNewVerticesWhiteAndZeros)
{
    MeshHolder mesh;
    std::vector<Vector3f> positions = Positions(6);
    mesh->SetVertices(positions.data(), 4);
    const ColorRGBA32 red[4] = {{255, 0, 0, 255}, {255, 0, 0, 255}, {255, 0, 0, 255}, {255, 0, 0, 255}};
    mesh->SetColors32(red, 4);
    const Vector3f up[4] = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}};
    mesh->SetNormals(up, 4);
    mesh->SetVertices(positions.data(), 6);
    std::vector<ColorRGBA32> colours(6);
    mesh->GetColors32(colours.data());
    // Red and white share r = 255, so green tells them apart: 0 on the kept vertex 3, 255 on the
    // new vertex 4.
    EXPECT_EQ(colours[3].g, 0);
    EXPECT_EQ(colours[4].r, 255);
    EXPECT_EQ(colours[4].g, 255);
    EXPECT_EQ(colours[5].a, 255);
    std::vector<Vector3f> normals(6);
    mesh->GetNormals(normals.data());
    EXPECT_EQ(normals[5], Vector3f(0, 0, 0));
    EXPECT_EQ(normals[0], Vector3f(0, 1, 0));
}

// The name serves twice, in the expected error text and as the suffix of the test's name, so it
// may hold only letters, digits and underscores.
struct ChannelArrayCase
{
    const char* name; // the %s of the message
    int channel;
};

class MeshChannelLengthTest : public ::testing::TestWithParam<ChannelArrayCase>
{
};

TEST_P(MeshChannelLengthTest, WrongLengthIsRefusedAndNullRemoves)
{
    const ChannelArrayCase& c = GetParam();
    MeshHolder mesh;
    MeshTest::FillQuad(*mesh);
    // Five Vector4f are at least as large as five elements of the other types used here, so the
    // call with the wrong length still points at enough memory.
    std::vector<Vector4f> values(5, Vector4f(0.25f, 0.5f, 0.75f, 1.0f));
    // Routes one count and pointer to the setter of the channel under test. The values are
    // reinterpreted as that setter's element type; the test looks only at whether the channel
    // exists, not at its contents.
    auto set = [&](uint32_t count, bool null) {
        const void* data = null ? nullptr : values.data();
        switch (c.channel)
        {
        case kShaderChannelNormal: mesh->SetNormals(static_cast<const Vector3f*>(data), count); break;
        case kShaderChannelTangent: mesh->SetTangents(static_cast<const Vector4f*>(data), count); break;
        case kShaderChannelColor: mesh->SetColors32(static_cast<const ColorRGBA32*>(data), count); break;
        // The UV setter takes a set number, not a channel number: kShaderChannelTexCoord0 becomes
        // 0.
        default: mesh->SetUVs(c.channel - kShaderChannelTexCoord0, static_cast<const Vector2f*>(data), count); break;
        }
    };
    set(4, false);
    EXPECT_TRUE(mesh->GetVertexDataRecord().HasChannel(c.channel));
    LoggedErrors errors;
    set(5, false);
    EXPECT_TRUE(errors.Contains(std::string("Mesh.") + c.name +
                                " is out of bounds. The supplied array needs to be the same size as the "
                                "Mesh.vertices array."));
    // The refusal does not cost the mesh the channel it already had. Only the null array of length
    // 0 below removes it.
    EXPECT_TRUE(mesh->GetVertexDataRecord().HasChannel(c.channel));
    set(0, true);
    EXPECT_FALSE(mesh->GetVertexDataRecord().HasChannel(c.channel));
}

INSTANTIATE_TEST_SUITE_P(Channels, MeshChannelLengthTest,
                         ::testing::Values(ChannelArrayCase{"normals", kShaderChannelNormal},
                                           ChannelArrayCase{"tangents", kShaderChannelTangent},
                                           ChannelArrayCase{"colors", kShaderChannelColor},
                                           ChannelArrayCase{"uv", kShaderChannelTexCoord0},
                                           ChannelArrayCase{"uv2", kShaderChannelTexCoord1}),
                         [](const ::testing::TestParamInfo<ChannelArrayCase>& info) { return std::string(info.param.name); });

struct IndexCase
{
    // Also read by the test body: "out_of_range" makes it spoil an index, so renaming that case
    // would turn it into an accepted one.
    const char* name;
    int subMesh;
    uint32_t count;
    int topology;
    bool nullIndices;
    const char* message; // null: accepted
};

class MeshIndexCheckTest : public ::testing::TestWithParam<IndexCase>
{
};

// Each refused case breaks one rule and keeps the rest valid, so the message shows which check
// stopped the call. The mesh has four vertices and one sub-mesh, which makes sub-mesh 1 the first
// bad one.
TEST_P(MeshIndexCheckTest, ChecksInOrder)
{
    const IndexCase& c = GetParam();
    MeshHolder mesh;
    std::vector<Vector3f> positions = Positions(4);
    mesh->SetVertices(positions.data(), 4);
    // The array is filled even for the null case, which passes a count of 3 with no pointer.
    std::vector<int32_t> indices(c.count);
    for (uint32_t i = 0; i < c.count; ++i)
        indices[i] = int32_t(i % 4);
    // With four vertices the valid indices are 0 to 3, so 4 is the smallest that must be refused.
    if (std::string(c.name) == "out_of_range")
        indices[1] = 4;
    LoggedErrors errors;
    const bool accepted = mesh->SetTrianglesInt(c.subMesh, c.nullIndices ? nullptr : indices.data(), c.count, c.topology);
    EXPECT_EQ(accepted, c.message == nullptr);
    if (c.message)
        EXPECT_TRUE(errors.Contains(c.message)) << errors.Texts().size();
    else
        EXPECT_EQ(mesh->GetIndexCount(), c.count);
}

// Seven indices fail as a triangle list but pass as a strip, where each index after the second
// adds a triangle and no multiple of 3 is needed.
INSTANTIATE_TEST_SUITE_P(
    SetIndices, MeshIndexCheckTest,
    ::testing::Values(
        IndexCase{"null", 0, 3, kPrimitiveTriangles, true, "failed setting triangles. triangles is NULL"},
        IndexCase{"sub_mesh", 1, 3, kPrimitiveTriangles, false, "Failed setting triangles. Submesh index is out of bounds."},
        IndexCase{"seven_triangles", 0, 7, kPrimitiveTriangles, false,
                  "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3."},
        IndexCase{"seven_strip", 0, 7, kPrimitiveTriangleStrip, false, nullptr},
        IndexCase{"out_of_range", 0, 3, kPrimitiveTriangles, false,
                  "Failed setting triangles. Some indices are referencing out of bounds vertices. IndexCount: 3, "
                  "VertexCount: 4"}),
    [](const ::testing::TestParamInfo<IndexCase>& info) { return std::string(info.param.name); });

// The sub-meshes share one index buffer, so resizing one has to move those behind it. Indices take
// two bytes: three of them put sub-mesh 1 at byte 6, six put it at byte 12.
TEST(MeshEditTest, GrowingOneSubMeshShiftsTheNext)
{
    MeshHolder mesh;
    std::vector<Vector3f> positions = Positions(4);
    mesh->SetVertices(positions.data(), 4);
    mesh->SetSubMeshCount(2);
    const int32_t three[3] = {0, 1, 2};
    ASSERT_TRUE(mesh->SetTrianglesInt(0, three, 3));
    ASSERT_TRUE(mesh->SetTrianglesInt(1, three, 3));
    EXPECT_EQ(mesh->GetSubMeshFull(1).firstByte, 6u);
    const int32_t six[6] = {0, 1, 2, 1, 2, 3};
    ASSERT_TRUE(mesh->SetTrianglesInt(0, six, 6));
    EXPECT_EQ(mesh->GetSubMeshFull(1).firstByte, 12u);
    std::vector<uint32_t> all;
    mesh->GetTriangles(all);
    // Without a sub-mesh number the triangles of all sub-meshes come in order, which also shows
    // that sub-mesh 1's indices moved intact.
    EXPECT_EQ(all, (std::vector<uint32_t>{0, 1, 2, 1, 2, 3, 0, 1, 2}));
    mesh->SetSubMeshCount(3);
    // An added sub-mesh is empty and starts at the end of the used indices: 9 indices of 2 bytes
    // give byte 18.
    EXPECT_EQ(mesh->GetSubMeshFull(2).firstByte, 18u);
    EXPECT_EQ(mesh->GetSubMeshFull(2).indexCount, 0u);
}

TEST(MeshEditTest, TrianglesOfStripsQuadsAndLines)
{
    MeshHolder mesh;
    std::vector<Vector3f> positions = Positions(4);
    mesh->SetVertices(positions.data(), 4);
    mesh->SetSubMeshCount(3);
    const int32_t four[4] = {0, 1, 2, 3};
    ASSERT_TRUE(mesh->SetTrianglesInt(0, four, 4, kPrimitiveTriangleStrip));
    ASSERT_TRUE(mesh->SetTrianglesInt(1, four, 4, kPrimitiveQuads));
    ASSERT_TRUE(mesh->SetTrianglesInt(2, four, 4, kPrimitiveLines));
    std::vector<uint32_t> strip;
    EXPECT_TRUE(mesh->GetTriangles(strip, 0));
    // The strip's second triangle is 1, 2, 3 with its first two indices swapped, which keeps the
    // winding of the first.
    EXPECT_EQ(strip, (std::vector<uint32_t>{0, 1, 2, 2, 1, 3}));
    // The 9 already in the vector must survive, because GetTriangles appends to its output and
    // does not clear it.
    std::vector<uint32_t> quad{9};
    EXPECT_TRUE(mesh->GetTriangles(quad, 1));
    EXPECT_EQ(quad, (std::vector<uint32_t>{9, 0, 1, 2, 0, 2, 3}));
    LoggedErrors errors;
    std::vector<uint32_t> lines;
    EXPECT_FALSE(mesh->GetTriangles(lines, 2));
    EXPECT_TRUE(errors.Contains("Failed getting triangles. Submesh topology is lines or points."));
    EXPECT_FALSE(mesh->GetTriangles(lines, 3));
    EXPECT_TRUE(errors.Contains("Failed getting triangles. Submesh index is out of bounds."));
    // Four indices make two strip triangles, one quad counted as two triangles, and two lines.
    EXPECT_EQ(mesh->GetPrimitiveCount(), 2 + 2 + 2);
}

// Vertex data is copied on write: while someone else holds a reference, an edit goes to a new copy
// and the holder goes on seeing the old positions and indices.
TEST(MeshEditTest, AnAcquiredReferenceKeepsTheOldData)
{
    MeshHolder mesh;
    MeshTest::FillQuad(*mesh);
    SharedMeshData* held = mesh->AcquireSharedMeshData();
    const Vector3f moved[4] = {{5, 5, 5}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}};
    mesh->SetVertices(moved, 4);
    const Vector3f* old = reinterpret_cast<const Vector3f*>(held->m_VertexData.GetChannelPointer(kShaderChannelVertex));
    EXPECT_EQ(old[0], Vector3f(0, 0, 0));
    std::vector<Vector3f> now(4);
    mesh->GetVerticesFloat3(now.data());
    EXPECT_EQ(now[0], Vector3f(5, 5, 5));
    // Six indices of two bytes each, so the buffer's size is in bytes.
    EXPECT_EQ(held->m_IndexBuffer.size(), 12u);
    // Balances AcquireSharedMeshData; without it the old data would never be freed.
    held->Release(kSharedMeshDataLabel);
}

// Clear(true) empties the mesh but keeps its channel layout, so the normal channel still has three
// components with no vertices. Clear(false) drops the channels as well.
TEST(MeshEditTest, ClearKeepsOrDropsTheLayout)
{
    MeshHolder mesh;
    MeshTest::FillQuad(*mesh);
    const Vector3f up[4] = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}};
    mesh->SetNormals(up, 4);
    mesh->Clear(true);
    EXPECT_EQ(mesh->GetVertexCount(), 0u);
    EXPECT_EQ(mesh->GetVertexDataRecord().GetChannel(kShaderChannelNormal).dimension, 3);
    EXPECT_EQ(mesh->GetSubMeshCount(), 1);
    MeshTest::FillQuad(*mesh);
    mesh->Clear(false);
    EXPECT_EQ(mesh->GetAvailableChannels(), 0u);
    EXPECT_EQ(mesh->GetIndexCount(), 0u);
}

// Counts both messages, so a test can tell how often the mesh spoke to its user.
class RecordingUser : public IObjectUser
{
public:
    void OnUsedObjectDestroyed(Object*) override { ++destroyed; }
    void OnUsedObjectChanged(Object*) override { ++changed; }
    int destroyed = 0;
    int changed = 0;
};

// User and node are declared outside the inner block because they must outlive the mesh, which
// messages them and unlinks the node as it dies.
TEST(MeshEditTest, IntermediateUsersHearOfChangesAndDestruction)
{
    RecordingUser user;
    ObjectUserNode node;
    node.user = &user;
    {
        MeshHolder mesh;
        mesh->AddIntermediateUser(node);
        MeshTest::FillQuad(*mesh);
        // Filling the quad takes several edits, so only some message is required here; a single
        // RecalculateBounds must send exactly one.
        EXPECT_GT(user.changed, 0);
        const int before = user.changed;
        mesh->RecalculateBounds();
        EXPECT_EQ(user.changed, before + 1);
    }
    EXPECT_EQ(user.destroyed, 1);
    EXPECT_FALSE(node.IsLinked());
}

// Each user unlinks its node inside the callback. The walk must therefore not depend on the
// current node's links after the call, or the second user would be missed.
TEST(ObjectUserListTest, NotifyAllIgnoresOtherMessagesAndSurvivesUnlinking)
{
    struct SelfUnlinking : IObjectUser
    {
        ObjectUserNode node;
        int calls = 0;
        void OnUsedObjectDestroyed(Object*) override
        {
            ++calls;
            node.Unlink();
        }
    };
    SelfUnlinking a, b;
    a.node.user = &a;
    b.node.user = &b;
    ObjectUserList list;
    list.Add(a.node);
    list.Add(b.node);
    list.NotifyAll(7, nullptr);
    EXPECT_EQ(a.calls + b.calls, 0);
    list.NotifyAll(kUsedObjectDestroyed, nullptr);
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(b.calls, 1);
    EXPECT_TRUE(list.IsEmpty());
}

// With no bone bound known the index reads -1, since 0 would be a valid bone.
TEST(MeshEditTest, ClearSkinCachesForgetsTheBoneBound)
{
    MeshHolder mesh;
    mesh->ClearSkinCaches();
    EXPECT_EQ(mesh->GetMaxBoneIndex(), -1);
}

TEST(MeshEditTest, CreateMeshObjectRegistersAMesh)
{
    MeshTest::EnsureClassesRegistered();
    Mesh* mesh = CreateMeshObject(4, kMemBaseObject);
    ASSERT_NE(mesh, nullptr);
    EXPECT_NE(mesh->GetInstanceID(), 0);
    EXPECT_NE(mesh->GetInternalMeshID(), 0u);
    DestroySingleObject(mesh);
}
} // namespace

namespace
{
// Source vertex 1 at (1, 0, 0) lands on 2 * 1 + 10 = 12. The up normal would have length 4 or 1/4
// after scaling if it were not normalised again.
TEST(MeshCopyTransformedTest, PositionsMoveAndNormalsStayUnit)
{
    MeshHolder source;
    MeshTest::FillQuad(*source);
    const Vector3f up[4] = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}};
    source->SetNormals(up, 4);
    Matrix4x4f matrix;
    matrix.SetIdentity();
    matrix.Get(0, 0) = 2.0f; // x scaled by 2
    matrix.Get(1, 1) = 4.0f; // y scaled by 4
    matrix.Get(0, 3) = 10.0f; // moved along x
    MeshHolder copy;
    copy->CopyTransformed(*source, matrix);
    std::vector<Vector3f> positions(4), normals(4);
    copy->GetVerticesFloat3(positions.data());
    copy->GetNormals(normals.data());
    EXPECT_EQ(positions[1], Vector3f(12, 0, 0));
    EXPECT_NEAR(normals[2].y, 1.0f, 1e-6f);
    EXPECT_EQ(copy->GetIndexCount(), 6u);
    // The copy takes over the source's box unchanged: its centre is not moved with the vertices.
    EXPECT_EQ(copy->GetLocalAABB().GetCenter(), source->GetLocalAABB().GetCenter());
}
} // namespace

namespace
{
// Turns the result into a vector that EXPECT_EQ can compare and print. Empty means the mesh
// reported no extent; otherwise it holds the minimum u and v, then the width and height.
std::vector<float> LightmapUVBoundsOf(const Mesh& mesh)
{
    Vector4f bounds;
    if (!mesh.GetLightmapUVBounds(bounds))
        return {};
    return {bounds.x, bounds.y, bounds.z, bounds.w};
}

// The extent of the lightmap UVs follows every edit that can change them, skips stray non-finite
// UVs, and is none without the channel or without area.
TEST(MeshLightmapUVBoundsTest, TheExtentFollowsTheSecondaryUVsThroughEdits)
{
    MeshHolder mesh;
    MeshTest::FillQuad(*mesh);
    EXPECT_TRUE(LightmapUVBoundsOf(*mesh).empty()); // no secondary UVs
    const Vector2f primary[4] = {{0, 0}, {5, 0}, {0, 5}, {5, 5}};
    mesh->SetUVs(0, primary, 4);
    EXPECT_TRUE(LightmapUVBoundsOf(*mesh).empty());

    const Vector2f outside[4] = {{1.0f, 0.25f}, {2.0f, 0.25f}, {1.0f, 0.75f}, {2.0f, 0.75f}};
    mesh->SetUVs(1, outside, 4);
    // UVs beyond 1 are not clamped: u from 1 to 2 and v from 0.25 to 0.75 give the minimum (1,
    // 0.25) and the size (1, 0.5).
    EXPECT_EQ(LightmapUVBoundsOf(*mesh), (std::vector<float>{1.0f, 0.25f, 1.0f, 0.5f}));

    const float inf = std::numeric_limits<float>::infinity();
    // One bad coordinate rules out the whole UV, so neither the 9 nor the 0.25 beside one counts.
    // The first and last entries remain: u 0.5 to 1.5, v 0 to 0.5.
    const Vector2f stray[4] = {{0.5f, 0.5f}, {std::nanf(""), 9.0f}, {0.25f, inf}, {1.5f, 0.0f}};
    mesh->SetUVs(1, stray, 4);
    EXPECT_EQ(LightmapUVBoundsOf(*mesh), (std::vector<float>{0.5f, 0.0f, 1.0f, 0.5f}));

    // Growing the mesh gives the new vertices zero UVs.
    const Vector3f five[5] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}, {2, 0, 2}};
    mesh->SetVertices(five, 5);
    EXPECT_EQ(LightmapUVBoundsOf(*mesh), (std::vector<float>{0.0f, 0.0f, 1.5f, 0.5f}));

    const Vector2f line[5] = {{0.5f, 0.1f}, {0.5f, 0.2f}, {0.5f, 0.3f}, {0.5f, 0.4f}, {0.5f, 0.5f}};
    mesh->SetUVs(1, line, 5);
    EXPECT_TRUE(LightmapUVBoundsOf(*mesh).empty()); // no width

    const Vector2f square[5] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0.5f, 0.5f}};
    mesh->SetUVs(1, square, 5);
    EXPECT_EQ(LightmapUVBoundsOf(*mesh), (std::vector<float>{0.0f, 0.0f, 1.0f, 1.0f}));
    mesh->SetUVs(1, nullptr, 0);
    EXPECT_TRUE(LightmapUVBoundsOf(*mesh).empty());

    // The UVs are set again so that Clear has an extent to forget; the removal above had already
    // emptied it.
    mesh->SetUVs(1, square, 5);
    EXPECT_FALSE(LightmapUVBoundsOf(*mesh).empty());
    mesh->Clear(false);
    EXPECT_TRUE(LightmapUVBoundsOf(*mesh).empty());
}

// A mesh loaded unreadable frees its vertices; the extent made before stays.
TEST(MeshLightmapUVBoundsTest, AnUnreadableMeshKeepsTheExtentAfterItsVerticesAreFreed)
{
    MeshHolder mesh;
    MeshTest::FillQuad(*mesh);
    const Vector2f uvs[4] = {{0.25f, 0.5f}, {0.75f, 0.5f}, {0.25f, 1.0f}, {0.75f, 1.0f}};
    mesh->SetUVs(1, uvs, 4);
    mesh->SetIsReadable(false);
    mesh->AfterLoad(0);
    // Proves the vertices are gone, so the extent below cannot have been computed from them on
    // demand.
    ASSERT_EQ(mesh->GetVertexDataRecord().GetDataPtr(), nullptr);
    EXPECT_EQ(LightmapUVBoundsOf(*mesh), (std::vector<float>{0.25f, 0.5f, 0.5f, 0.5f}));
}
} // namespace
