// The byte stream cooked meshes go through, and cooking meshes through the physics module:
// welding, mirrored bakes, the extraction messages and baked bytes that are refused.
#include "Platform/PhysicsKit/PxMesh.h"
#include "Platform/PhysicsKit/PxPhysics.h"
#include "Runtime/MeshRendering/tests/MeshTestSupport.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/Physics3DGlue/MemoryStream.h"
#include "Runtime/Physics3DGlue/PhysicsModule.h"
#include "Runtime/Physics3DGlue/tests/PhysicsTestSupport.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Checks the byte stream on its own first, then takes meshes through the physics module into kit
// meshes, either directly or as baked bytes that are loaded again. The mesh tests share a fixture
// that starts the kit, cooks through one module object and gives the collected meshes back to it
// before the base fixture is torn down. Failure cases look for a null or false result and, where a
// text is expected, for that text in the captured physics log. The last test does without the
// fixture because it installs and removes the global module itself.
TEST(MemoryStreamTest, GrowsInSteps)
{
    InitializeMainThreadAllocators();
    MemoryStream stream(nullptr, 0);
    const std::vector<uint8_t> bytes(5000, 7);
    EXPECT_EQ(stream.write(bytes.data(), 10), 10u);
    EXPECT_EQ(stream.GetCapacity(), 4096u);
    EXPECT_EQ(stream.write(bytes.data(), 5000), 5000u);
    // The second write needs 10 + 5000 = 5010 bytes and 4096 are there. The new capacity is 4096 +
    // 10000, so it grows well past the need, while the written size counts just the bytes given.
    EXPECT_EQ(stream.GetCapacity(), 14096u);
    EXPECT_EQ(stream.GetWrittenSize(), 5010u);
}

TEST(MemoryStreamTest, ReadsStopAtTheWrittenSize)
{
    InitializeMainThreadAllocators();
    // A null buffer with a size gives 64 bytes of room but nothing written yet, so the capacity
    // must not count as readable data.
    MemoryStream stream(nullptr, 64);
    const uint8_t bytes[] = {1, 2, 3, 4, 5};
    stream.write(bytes, 5);
    uint8_t out[64] = {};
    EXPECT_EQ(stream.read(out, 3), 3u);
    // Asks for 60 with 5 - 3 = 2 bytes left: the read is cut short and returns what it copied. A
    // further read at the end returns 0.
    EXPECT_EQ(stream.read(out + 3, 60), 2u);
    EXPECT_EQ(std::memcmp(out, bytes, 5), 0);
    EXPECT_EQ(stream.read(out, 1), 0u);
}

TEST(MemoryStreamTest, GrowingAWrappedBufferCopiesItAndLeavesItAlone)
{
    InitializeMainThreadAllocators();
    uint8_t wrapped[4] = {9, 8, 7, 6};
    {
        // Unlike a null buffer, a wrapped one counts as already written: its 4 bytes can be read
        // and the next write goes after them. It is also full, so a single byte forces the stream
        // to move to a buffer of its own.
        MemoryStream stream(wrapped, 4);
        EXPECT_FALSE(stream.OwnsBuffer());
        const uint8_t more[] = {5};
        stream.write(more, 1);
        EXPECT_TRUE(stream.OwnsBuffer());
        EXPECT_NE(stream.GetData(), wrapped);
        uint8_t out[8] = {};
        // 4 wrapped bytes plus the 1 added. Writing has not moved the read position, so reading
        // still starts at the 9.
        EXPECT_EQ(stream.read(out, 8), 5u);
        EXPECT_EQ(out[0], 9);
        EXPECT_EQ(out[4], 5);
    }
    // Checked after the inner scope has ended, so the stream's destructor has run as well and must
    // have left the caller's array alone.
    EXPECT_EQ(wrapped[0], 9);
    EXPECT_EQ(wrapped[3], 6);
}

class MeshCookingTest : public PhysicsKitTest
{
protected:
    void SetUp() override
    {
        PhysicsKitTest::SetUp();
        MeshTest::EnsureClassesRegistered();
        StartKit();
        m_Identity.SetIdentity();
    }
    // The meshes are released while the kit set up by the fixture is still there; the base
    // teardown has to come last.
    void TearDown() override
    {
        for (PhysicsMesh* mesh : m_Triangles)
            m_Module.ReleaseTriangleMesh(mesh);
        m_Triangles.clear();
        PhysicsKitTest::TearDown();
    }
    // Cooks a triangle mesh and keeps it for TearDown, so tests must not release the result
    // themselves. A failed cook is not recorded and comes back as null, which the failure tests
    // rely on.
    PxTriangleMesh* Cook(Mesh& mesh, const Matrix4x4f& matrix, int32_t flags)
    {
        PhysicsMesh* cooked = m_Module.CreatePhysicsMesh(mesh, kPhysicsTriangleMesh, matrix, flags);
        if (cooked != nullptr)
            m_Triangles.push_back(cooked);
        return ToKitTriangleMesh(cooked);
    }
    // Replaces the mesh's vertices and the indices of sub-mesh 0, so a test can call it again on
    // the same mesh to change its shape.
    static void SetTriangle(Mesh& mesh, const std::vector<Vector3f>& points, const std::vector<uint16_t>& indices,
                            int topology = kPrimitiveTriangles)
    {
        mesh.SetVertices(points.data(), uint32_t(points.size()));
        mesh.SetIndices(0, indices.data(), uint32_t(indices.size()), topology, kMeshIndices16Bit);
    }
    // Matches a part of a message, so a caller can give just the name of the kit call that failed.
    bool Logged(const std::string& text) const
    {
        for (const auto& entry : PhysicsLogCapture::Entries())
            if (entry.message.find(text) != std::string::npos)
                return true;
        return false;
    }

    // Used directly and not installed as the global module.
    PhysicsModule m_Module;
    Matrix4x4f m_Identity;
    std::vector<PhysicsMesh*> m_Triangles;
};

TEST_F(MeshCookingTest, EqualPositionsMergeAndOneBitApartDoNot)
{
    MeshTest::MeshHolder mesh;
    float nudged = 1.0f;
    uint32_t bits;
    std::memcpy(&bits, &nudged, 4);
    // Adding one to the bits of 1.0f gives the next larger float, the smallest difference a
    // position can have there.
    ++bits;
    std::memcpy(&nudged, &bits, 4);
    SetTriangle(*mesh, {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 0, 0}, {nudged, 0, 0}}, {0, 1, 2, 3, 1, 4});
    PxTriangleMesh* cooked = Cook(*mesh, m_Identity, 0);
    ASSERT_NE(cooked, nullptr);
    // Five points go in. Point 3 equals point 0 and merges with it, while point 4 differs from
    // point 2 by one bit and stays, which leaves 4.
    EXPECT_EQ(cooked->getNbVertices(), 4u);
    EXPECT_EQ(cooked->getNbTriangles(), 2u);
    // Entry 3 is the first corner of the second triangle. It was index 3 and must now name the
    // surviving vertex 0.
    EXPECT_EQ(cooked->getTriangles()[3], 0u);
}

TEST_F(MeshCookingTest, AMirroredBakeKeepsItsFacesOutward)
{
    MeshTest::MeshHolder mesh;
    // Faces up (+y) as authored.
    SetTriangle(*mesh, {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {0, 1, 2});
    Matrix4x4f mirror;
    mirror.SetIdentity();
    // Negating x sends the corner (1, 0, 0) to (-1, 0, 0) and reverses the turning direction of
    // the triangle.
    mirror.Get(0, 0) = -1.0f;
    for (int32_t flags : {2, 2 | 4})
    {
        SCOPED_TRACE(flags);
        PxTriangleMesh* cooked = Cook(*mesh, mirror, flags);
        ASSERT_NE(cooked, nullptr);
        const PxVec3* p = cooked->getVertices();
        const uint32_t* t = cooked->getTriangles();
        const PxVec3 a = p[t[0]], b = p[t[1]], c = p[t[2]];
        // The y part of (b - a) x (c - a). As authored it is 1 * 1 - 0 * 0 = 1; with c mirrored to
        // x = -1 it is -1; with the last two corners swapped as well it is 0 * 0 - (-1) * 1 = 1.
        const float normalY = (b.z - a.z) * (c.x - a.x) - (b.x - a.x) * (c.z - a.z);
        // Shows that the matrix was applied at all: the sum is 0 + -1 in either order of the two
        // corners, and would be +1 without the mirror.
        EXPECT_LT(p[t[2]].x + p[t[1]].x, 0.0f);
        // Without the mirrored flag the mirror turns the face down; with it the winding is fixed.
        if (flags & 4)
            EXPECT_GT(normalY, 0.0f);
        else
            EXPECT_LT(normalY, 0.0f);
    }
}

// One refused topology: the label for the trace and the whole text expected in the log.
struct ExtractionCase
{
    const char* name;
    int topology;
    const char* message;
};

// The quad text carries an extra hint about "Keep Quads" that the line text lacks. Both end with
// the name "Ramp", which the test has to give its mesh.
const ExtractionCase kExtractionCases[] = {
    {"quads", kPrimitiveQuads,
     "Failed to extract collision data: Submesh 0 uses unsupported primitive type \"kPrimitiveQuads\". Please use either "
     "\"kPrimitiveTriangles\" or \"kPrimitiveTriangleStrip\". Please make sure you have unchecked \"Keep Quads\" on your "
     "model's Import Settings. , Mesh asset path \"\" Mesh name \"Ramp\""},
    {"lines", kPrimitiveLines,
     "Failed to extract collision data: Submesh 0 uses unsupported primitive type \"kPrimitiveLines\". Please use either "
     "\"kPrimitiveTriangles\" or \"kPrimitiveTriangleStrip\". , Mesh asset path \"\" Mesh name \"Ramp\""},
};

TEST_F(MeshCookingTest, UnsupportedTopologiesGiveTheirTexts)
{
    for (const ExtractionCase& c : kExtractionCases)
    {
        SCOPED_TRACE(c.name);
        MeshTest::MeshHolder mesh;
        mesh->SetName("Ramp");
        // Four indices make one whole quad or two whole lines, so the topology is what gets
        // refused and not the index count.
        SetTriangle(*mesh, {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}}, {0, 1, 2, 3}, c.topology);
        EXPECT_EQ(Cook(*mesh, m_Identity, 0), nullptr);
        // The log is not cleared between the cases; the count stays 1 because the two texts
        // differ.
        EXPECT_EQ(PhysicsLogCapture::Count(c.message), 1);
    }
}

TEST_F(MeshCookingTest, ASubMeshWithoutIndicesGivesItsText)
{
    MeshTest::MeshHolder mesh;
    mesh->SetName("Ramp");
    SetTriangle(*mesh, {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {0, 1, 2});
    // The added sub-mesh starts at the end of the index buffer: nothing to read.
    mesh->SetSubMeshCount(2);
    // Sub-mesh 0 is still a good triangle, but one sub-mesh without indices fails the whole mesh.
    EXPECT_EQ(Cook(*mesh, m_Identity, 0), nullptr);
    EXPECT_EQ(
        PhysicsLogCapture::Count(
            "Failed getting triangles. Submesh 1 has no indices. , Mesh asset path \"\" Mesh name \"Ramp\""),
        1);
}

TEST_F(MeshCookingTest, AStripCooksAndAnEmptyMeshFailsSilently)
{
    MeshTest::MeshHolder mesh;
    SetTriangle(*mesh, {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 1}}, {0, 1, 2, 3}, kPrimitiveTriangleStrip);
    PxTriangleMesh* cooked = Cook(*mesh, m_Identity, 0);
    ASSERT_NE(cooked, nullptr);
    // A strip of n indices gives n - 2 triangles, here 4 - 2.
    EXPECT_EQ(cooked->getNbTriangles(), 2u);

    MeshTest::MeshHolder empty;
    // Cleared so that the check below sees only what the empty mesh logs.
    PhysicsLogCapture::Entries().clear();
    EXPECT_EQ(Cook(*empty, m_Identity, 0), nullptr);
    EXPECT_TRUE(PhysicsLogCapture::Entries().empty());
}

TEST_F(MeshCookingTest, AMeshWithoutItsVertexCopyGivesTheNonAccessibleText)
{
    MeshTest::MeshHolder mesh;
    mesh->SetName("Ramp");
    SetTriangle(*mesh, {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {0, 1, 2});
    // Drops the vertex data after the mesh was filled. This must be reported, whereas a mesh that
    // never had vertices fails without a text.
    mesh->GetVertexDataRecord().Deallocate();
    EXPECT_EQ(Cook(*mesh, m_Identity, 0), nullptr);
    EXPECT_EQ(PhysicsLogCapture::Count("CollisionMeshData couldn't be created because the mesh has been marked as "
                                       "non-accessible. , Mesh asset path \"\" Mesh name \"Ramp\""),
              1);
}

TEST_F(MeshCookingTest, BakedBytesRoundTripAndBadOnesGiveNull)
{
    MeshTest::MeshHolder mesh;
    SetTriangle(*mesh, {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 1}}, {0, 1, 2, 2, 1, 3});
    // Remembered because cooking for another platform goes through the shared cooking object; the
    // last check wants the same value back.
    const int targetPlatform = GetPhysicsCooking()->getParams().targetPlatform;
    for (int32_t kind : {kPhysicsTriangleMesh, kPhysicsConvexMesh})
    {
        SCOPED_TRACE(kind);
        std::vector<uint8_t> bytes;
        // The four points above all lie in the plane y = 0. The tetrahedron replaces them in the
        // same mesh, so the triangle kind has to run first.
        if (kind == kPhysicsConvexMesh)
        {
            // A hull needs a volume.
            SetTriangle(*mesh, {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2, 0, 2, 3});
        }
        // Adding one makes the requested platform differ from the current one, so a parameter left
        // changed would show at the end.
        ASSERT_TRUE(m_Module.CookMeshToBytes(*mesh, kind, targetPlatform + 1, bytes));
        PhysicsMesh* good = m_Module.CreatePhysicsMeshFromBaked(kind, bytes.data(), bytes.size());
        ASSERT_NE(good, nullptr);
        // Made outside Cook, so TearDown does not know it; each kind has its own release call.
        kind == kPhysicsConvexMesh ? m_Module.ReleaseConvexMesh(good) : m_Module.ReleaseTriangleMesh(good);

        // One byte short at the end: everything before it is intact, and the load must still be
        // refused.
        std::vector<uint8_t> shortBytes(bytes.begin(), bytes.end() - 1);
        EXPECT_EQ(m_Module.CreatePhysicsMeshFromBaked(kind, shortBytes.data(), shortBytes.size()), nullptr);
        std::vector<uint8_t> badCount = bytes;
        // Here the length stays right and the byte at offset 8 is overwritten, so the refusal has
        // to come from the content.
        badCount[8] = 0xff;
        EXPECT_EQ(m_Module.CreatePhysicsMeshFromBaked(kind, badCount.data(), badCount.size()), nullptr);
        EXPECT_EQ(m_Module.CreatePhysicsMeshFromBaked(kind, nullptr, 0), nullptr);
        EXPECT_TRUE(Logged(kind == kPhysicsConvexMesh ? "PxPhysics::createConvexMesh" : "PxPhysics::createTriangleMesh"));
    }
    EXPECT_EQ(GetPhysicsCooking()->getParams().targetPlatform, targetPlatform);
}

TEST_F(MeshCookingTest, WithoutTheKitNothingCooks)
{
    MeshTest::MeshHolder mesh;
    SetTriangle(*mesh, {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {0, 1, 2});
    // The mesh is filled first; only the cooking itself depends on the kit.
    StopKit();
    EXPECT_EQ(Cook(*mesh, m_Identity, 0), nullptr);
    // Starts with one byte in it so that the empty check proves a failed cook clears the output.
    std::vector<uint8_t> bytes = {1};
    EXPECT_FALSE(m_Module.CookMeshToBytes(*mesh, kPhysicsTriangleMesh, 0, bytes));
    EXPECT_TRUE(bytes.empty());
}

TEST(PhysicsModuleInstallTest, CreateInstallsAndDestroyUninstalls)
{
    InitializeMainThreadAllocators();
    // Needs a process where no module is installed; one left behind by an earlier test would stop
    // this test here.
    ASSERT_EQ(GetPhysicsModule(), nullptr);
    CreatePhysicsModule();
    // The getter returns the interface, so the cast checks that the concrete physics module is
    // behind it.
    EXPECT_NE(dynamic_cast<PhysicsModule*>(GetPhysicsModule()), nullptr);
    DestroyPhysicsModule();
    EXPECT_EQ(GetPhysicsModule(), nullptr);
}
} // namespace
