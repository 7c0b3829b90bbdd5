/*
 * Builds small meshes, writes them to byte vectors and reads them back, checking the stored
 * layout, the conversion of older data, the load-time checks and cloning. WriteObject turns a mesh
 * into bytes, ReadObject or SafeReadObject fills a fresh holder from them, and the load steps are
 * then called by hand. The flag kIsCloningObject selects the plain fields where a compressed mesh
 * would otherwise store its packed record, and it has to match between write and read. Some tests
 * patch the stored bytes by position or by pattern, so they depend on the field order that another
 * test here pins.
 */
#include "Runtime/MeshRendering/CompressedMesh.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/MeshRendering/tests/MeshTestSupport.h"
#include "Runtime/MeshRendering/tests/NullPhysicsModule.h"
#include "Runtime/ObjectModel/CloneObject.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/PlayerAndLoading/Serialize/ContainerTransfers.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
using MeshTest::LoggedErrors;
using MeshTest::MeshHolder;

// A 10 by 10 quad on y 0, with x and z from -5 to 5. The winding agrees with the normals: for
// triangle 0, 2, 1 the edges (0, 0, 10) and (10, 0, 0) have the cross product (0, 100, 0), which
// points up. The tests take their expected 4 vertices, 6 indices, corner positions and
// quantisation range from here, so a change of shape changes those too.
void FillGround(Mesh& mesh)
{
    const Vector3f positions[4] = {{-5, 0, -5}, {5, 0, -5}, {-5, 0, 5}, {5, 0, 5}};
    const Vector3f normals[4] = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}};
    const Vector2f uvs[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    mesh.SetVertices(positions, 4);
    mesh.SetNormals(normals, 4);
    mesh.SetUVs(0, uvs, 4);
    const int32_t indices[6] = {0, 2, 1, 1, 2, 3};
    mesh.SetTrianglesInt(0, indices, 6);
}

// The plain fields' counts in a written mesh: index bytes, skin entries, vertex bytes.
struct PlainCounts
{
    int32_t indexBytes;
    uint32_t vertexBytes;
};

// One mesh at one compression level is written in two forms, chosen by the clone flag. Both forms
// are then read with and without the flag, which shows what a mismatch leaves behind: an empty
// mesh, not a decoded one.
TEST(MeshSerializationTest, CompressedLevelWritesEmptyPlainFieldsAndTheRecord)
{
    MeshHolder mesh;
    FillGround(*mesh);
    mesh->SetMeshCompression(2);
    const std::vector<uint8_t> compressed = MeshTest::WriteObject(*mesh);
    // The clone flag wins over the compression level: level 2 is still set here, yet the geometry
    // goes into the plain fields.
    const std::vector<uint8_t> plain = MeshTest::WriteObject(*mesh, kIsCloningObject);
    EXPECT_NE(compressed.size(), plain.size());

    MeshHolder fromCompressed;
    // ReadObject returns the stream position it reached. Equality with the size shows that the
    // fields together took up exactly the bytes that were written.
    ASSERT_EQ(MeshTest::ReadObject(*fromCompressed, compressed), compressed.size());
    EXPECT_EQ(fromCompressed->GetVertexCount(), 4u);
    EXPECT_EQ(fromCompressed->GetIndexCount(), 6u);
    std::vector<Vector3f> positions(4);
    fromCompressed->GetVerticesFloat3(positions.data());
    // One vector holds x, y and z: y 0 is one quantisation step of the 10-unit range off at most.
    EXPECT_EQ(positions[3].x, 5.0f);
    EXPECT_NEAR(positions[3].y, 0.0f, 10.0f / 65535.0f);
    EXPECT_EQ(positions[3].z, 5.0f);

    // The plain copy reads back exactly, and has no compressed vertices.
    MeshHolder fromPlain;
    ASSERT_EQ(MeshTest::ReadObject(*fromPlain, plain, false, kIsCloningObject), plain.size());
    EXPECT_EQ(fromPlain->GetVertexCount(), 4u);
    // Writing the copy again and comparing the bytes also covers the stored fields that have no
    // check of their own.
    EXPECT_EQ(MeshTest::WriteObject(*fromPlain, kIsCloningObject), plain);

    // Read as a clone, the compressed bytes show their plain fields empty.
    MeshHolder plainFieldsOnly;
    EXPECT_EQ(MeshTest::ReadObject(*plainFieldsOnly, compressed, false, kIsCloningObject), compressed.size());
    EXPECT_EQ(plainFieldsOnly->GetVertexCount(), 0u);
    EXPECT_EQ(plainFieldsOnly->GetIndexCount(), 0u);
    EXPECT_TRUE(plainFieldsOnly->GetSkin().empty());

    // Read without the flag, the plain bytes give the (empty) compressed record: nothing decoded.
    MeshHolder wrongWay;
    MeshTest::ReadObject(*wrongWay, plain);
    EXPECT_EQ(wrongWay->GetVertexCount(), 0u);

    // The tree describes the layout and not the values, so levels 2 and 0 must give equal trees.
    // Which of the two forms holds the geometry can be seen from the data alone.
    TypeTree compressedTree, plainTree;
    MeshTest::MeshTypeTree(*mesh, compressedTree);
    mesh->SetMeshCompression(0);
    MeshTest::MeshTypeTree(*mesh, plainTree);
    EXPECT_TRUE(TypeTreesEqual(compressedTree.Root(), plainTree.Root()));
}

// Pins the field names, their order and the version together. The baked-mesh test below counts on
// the last two names being the last bytes of the object, so a field added after them would break
// its patching as well.
TEST(MeshSerializationTest, TheWholeTreeOrderAndVersion)
{
    MeshHolder mesh;
    TypeTree tree;
    MeshTest::MeshTypeTree(*mesh, tree);
    EXPECT_EQ(tree.Root().Node().m_Version, 8);
    std::vector<std::string> names;
    // Walks the direct children of the root. Fields nested inside them, such as those of a
    // sub-mesh, do not appear in names.
    for (TypeTreeIterator it = tree.Root().FirstChild(); !it.IsNull(); it = it.NextSibling())
        names.push_back(it.Name());
    const std::vector<std::string> expected = {"m_Name", "m_SubMeshes", "m_Shapes", "m_BindPose", "m_BoneNameHashes",
                                               "m_RootBoneNameHash", "m_MeshCompression", "m_IsReadable",
                                               "m_KeepVertices", "m_KeepIndices", "m_IndexBuffer", "m_Skin",
                                               "m_VertexData", "m_CompressedMesh", "m_LocalAABB", "m_MeshUsageFlags",
                                               "m_BakedConvexCollisionMesh", "m_BakedTriangleCollisionMesh"};
    EXPECT_EQ(names, expected);
}

TEST(MeshSerializationTest, BigEndianReadsTheSameIndices)
{
    MeshHolder mesh;
    FillGround(*mesh);
    // The third argument makes WriteObject add kSwapEndianess itself, so the flags can stay 0.
    const std::vector<uint8_t> swapped = MeshTest::WriteObject(*mesh, 0, true);
    MeshHolder read;
    ASSERT_EQ(MeshTest::ReadObject(*read, swapped, true), swapped.size());
    std::vector<uint32_t> indices;
    read->GetTriangles(indices);
    EXPECT_EQ(indices, (std::vector<uint32_t>{0, 2, 1, 1, 2, 3}));
    std::vector<Vector3f> positions(4);
    read->GetVerticesFloat3(positions.data());
    EXPECT_EQ(positions[1], Vector3f(5, 0, -5));
    // And through the converting read.
    TypeTree tree;
    MeshTest::MeshTypeTree(*mesh, tree);
    MeshHolder safe;
    // SafeReadObject has no parameter for swapped data, so the flag has to be passed by hand. The
    // tree itself is built in memory and is the same for both byte orders.
    MeshTest::SafeReadObject(*safe, tree, swapped, kSwapEndianess);
    std::vector<uint32_t> safeIndices;
    safe->GetTriangles(safeIndices);
    EXPECT_EQ(safeIndices, indices);
}

// Old data: a mesh of version 5 with per-channel arrays and version-1 sub-meshes.
struct OldSubMesh
{
    uint32_t firstByte = 0;
    uint32_t indexCount = 0;
    // Set to 1 so that the conversion has something to show: the read has to turn it into
    // kPrimitiveTriangleStrip.
    uint32_t isTriStrip = 1;
    static const char* GetTypeString() { return "SubMesh"; }
    template <class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(firstByte, "firstByte");
        transfer.Transfer(indexCount, "indexCount");
        transfer.Transfer(isTriStrip, "isTriStrip");
    }
};

// Of the four fields written here, m_Name and m_SubMeshes still exist in the current tree.
// m_Vertices and m_Normals do not, so the converting read has to move them into the vertex data.
// The other current fields are absent from the bytes and the read must manage without them.
struct OldMesh
{
    std::string m_Name = "old";
    std::vector<OldSubMesh> m_SubMeshes = std::vector<OldSubMesh>(1);
    std::vector<Vector3f> m_Vertices;
    std::vector<Vector3f> m_Normals;
    // The type strings are those of the data being imitated, not the names of these structs,
    // because the generated tree carries them.
    static const char* GetTypeString() { return "Mesh"; }
    template <class T> void Transfer(T& transfer)
    {
        // The version ends up in the generated tree. 5 against the current 8 marks the data as
        // older.
        transfer.SetVersion(5);
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_SubMeshes, "m_SubMeshes");
        transfer.Transfer(m_Vertices, "m_Vertices");
        transfer.Transfer(m_Normals, "m_Normals");
    }
};

TEST(MeshSerializationTest, OldChannelArraysAndStripFlag)
{
    OldMesh old;
    old.m_Vertices = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
    // Three normals for four vertices: the old arrays may differ in length. The channel must still
    // appear and normal 2, the last one stored, must arrive. What the fourth vertex gets is not
    // checked.
    old.m_Normals = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}};
    TypeTree tree;
    // The tree and the bytes come from the same Transfer methods, so the one describes the other
    // exactly.
    GenerateTypeTree(old, tree);
    BlockMemoryCacheWriter writer(kMemSerialization);
    StreamWriteTransfer transfer;
    transfer.SetupWrite(writer);
    transfer.Transfer(old, "Base");
    transfer.CompleteWriting();
    const std::vector<uint8_t> bytes = MeshTest::CollectBlocks(writer);

    MeshHolder mesh;
    MeshTest::SafeReadObject(*mesh, tree, bytes);
    EXPECT_STREQ(mesh->GetName(), "old");
    EXPECT_EQ(mesh->GetVertexCount(), 4u);
    EXPECT_TRUE(mesh->GetVertexDataRecord().HasChannel(kShaderChannelNormal));
    std::vector<Vector3f> normals(4);
    mesh->GetNormals(normals.data());
    EXPECT_EQ(normals[2], Vector3f(0, 1, 0));
    std::vector<Vector3f> positions(4);
    mesh->GetVerticesFloat3(positions.data());
    EXPECT_EQ(positions[3], Vector3f(4, 0, 0));
    ASSERT_EQ(mesh->GetSubMeshCount(), 1);
    EXPECT_EQ(mesh->GetSubMeshFull(0).topology, kPrimitiveTriangleStrip);
}

// Records the kinds of physics mesh asked for, in call order, with those cooked from geometry kept
// apart from those made from baked bytes. A release is recorded as the kind that its method stands
// for, so builds and releases can be compared as lists.
class CookingPhysics : public NullPhysicsModule
{
public:
    PhysicsMesh* CreatePhysicsMesh(IPhysicsMeshSource&, int32_t kind, const Matrix4x4f&, int32_t) override
    {
        cooked.push_back(kind);
        return Handle();
    }
    PhysicsMesh* CreatePhysicsMeshFromBaked(int32_t kind, const void*, size_t byteCount) override
    {
        baked.push_back(kind);
        bakedBytes += byteCount;
        return Handle();
    }
    void ReleaseTriangleMesh(PhysicsMesh*) override { released.push_back(kPhysicsTriangleMesh); }
    void ReleaseConvexMesh(PhysicsMesh*) override { released.push_back(kPhysicsConvexMesh); }
    // Called after the push, so the first handle is &m_Storage[1] and the second &m_Storage[2].
    // Seven calls get distinct addresses inside the 8 bytes. The addresses serve as non-null
    // identities and nothing in this class reads through them.
    PhysicsMesh* Handle() { return reinterpret_cast<PhysicsMesh*>(&m_Storage[cooked.size() + baked.size()]); }

    std::vector<int32_t> cooked, baked, released;
    size_t bakedBytes = 0;
    char m_Storage[8] = {};
};

class MeshPhysicsLoadTest : public ::testing::Test
{
protected:
    // The module is set globally and m_Physics dies with the fixture, hence the reset in TearDown.
    // Locals of a test body are destroyed before TearDown runs, so the releases made by their
    // meshes still reach m_Physics.
    void SetUp() override { SetPhysicsModule(&m_Physics); }
    void TearDown() override { SetPhysicsModule(nullptr); }
    CookingPhysics m_Physics;
};

TEST_F(MeshPhysicsLoadTest, UsageFlagsCookBothMeshesOnTheLoadingThread)
{
    MeshHolder mesh;
    FillGround(*mesh);
    mesh->SetMeshUsageFlags(6);
    const std::vector<uint8_t> bytes = MeshTest::WriteObject(*mesh);
    {
        // The inner scope ends the holder's life before the last check, because destroying the
        // mesh is what releases its physics meshes.
        MeshHolder read;
        MeshTest::ReadObject(*read, bytes);
        read->AfterLoadOnLoadingThread();
        EXPECT_EQ(m_Physics.cooked, (std::vector<int32_t>{kPhysicsTriangleMesh, kPhysicsConvexMesh}));
    }
    EXPECT_EQ(m_Physics.released, (std::vector<int32_t>{kPhysicsTriangleMesh, kPhysicsConvexMesh}));
}

TEST_F(MeshPhysicsLoadTest, ABakedConvexMeshLeavesOnlyTheTriangleMeshToCook)
{
    MeshHolder mesh;
    FillGround(*mesh);
    mesh->SetMeshUsageFlags(6);
    std::vector<uint8_t> bytes = MeshTest::WriteObject(*mesh);
    // The two empty baked arrays end the object: give the convex one four bytes.
    bytes.resize(bytes.size() - 8);
    // Each array is a 4-byte little-endian count followed by its bytes. The 8 bytes cut off were
    // two zero counts. These 12 are the count 4, the four bytes of "cook", and the count 0 of the
    // triangle array. The object so grows by 4 bytes, which the last check subtracts again.
    const uint8_t baked[12] = {4, 0, 0, 0, 'c', 'o', 'o', 'k', 0, 0, 0, 0};
    bytes.insert(bytes.end(), baked, baked + 12);
    MeshHolder read;
    ASSERT_EQ(MeshTest::ReadObject(*read, bytes), bytes.size());
    // The baked mesh is created during the read itself. AfterLoadOnLoadingThread then finds the
    // convex handle in place and cooks the triangle mesh alone.
    EXPECT_EQ(m_Physics.baked, (std::vector<int32_t>{kPhysicsConvexMesh}));
    EXPECT_EQ(m_Physics.bakedBytes, 4u);
    read->AfterLoadOnLoadingThread();
    EXPECT_EQ(m_Physics.cooked, (std::vector<int32_t>{kPhysicsTriangleMesh}));
    // Written again, the baked bytes are gone.
    EXPECT_EQ(MeshTest::WriteObject(*read).size(), bytes.size() - 4);
}

TEST(MeshLoadTest, NonReadableMeshDropsItsCopiesUnlessKept)
{
    MeshHolder mesh;
    FillGround(*mesh);
    mesh->SetIsReadable(false);
    mesh->SetKeepIndices(true);
    // The kept indices stay while the vertex copy goes. The vertex count outlives the data, 4
    // beside a null pointer, so a caller has to test the pointer and not the count.
    mesh->AfterLoad(0);
    EXPECT_EQ(mesh->GetIndexCount(), 6u);
    EXPECT_EQ(mesh->GetVertexDataRecord().GetDataPtr(), nullptr);
    EXPECT_EQ(mesh->GetVertexCount(), 4u);
    EXPECT_EQ(mesh->GetVertexData(), nullptr);

    MeshHolder skinned;
    FillGround(*skinned);
    // A skin makes AfterLoad hold on to the vertex data and the indices, although the mesh is not
    // readable and the test sets no keep flag.
    skinned->GetSkin().resize(4);
    skinned->SetIsReadable(false);
    skinned->AfterLoad(0);
    EXPECT_NE(skinned->GetVertexDataRecord().GetDataPtr(), nullptr);
    EXPECT_EQ(skinned->GetIndexCount(), 6u);
}

TEST(MeshLoadTest, LoadedRangesOutsideTheDataAreEmptiedAndAForeignSkinDropped)
{
    MeshHolder mesh;
    FillGround(*mesh);
    mesh->SetSubMeshCount(2);
    // These 3 indices join the 6 of sub-mesh 0, so the buffer holds 9 and a range of 40 runs past
    // its end.
    const int32_t one[3] = {0, 1, 2};
    mesh->SetTrianglesInt(1, one, 3);
    std::vector<uint8_t> bytes = MeshTest::WriteObject(*mesh);
    MeshHolder read;
    MeshTest::ReadObject(*read, bytes);
    // Spoil what a file could hold: a range past the buffer, an index past the vertices, a skin
    // of another length.
    const_cast<SubMesh&>(read->GetSubMeshFull(1)).indexCount = 40;
    // Entry 0 of the buffer belongs to sub-mesh 0, and 9 is not below the vertex count 4. Sub-mesh
    // 0 is therefore emptied for its content, sub-mesh 1 for its range.
    read->GetIndexBuffer()[0] = 9;
    read->GetSkin().resize(3);
    // Created after the read, so the count covers AfterLoad alone: three errors for the three
    // spoiled items.
    LoggedErrors errors;
    read->AfterLoad(0);
    EXPECT_EQ(errors.Count(), 3u);
    EXPECT_EQ(read->GetSubMeshFull(0).indexCount, 0u);
    EXPECT_EQ(read->GetSubMeshFull(1).indexCount, 0u);
    EXPECT_TRUE(read->GetSkin().empty());
    std::vector<uint32_t> triangles;
    read->GetTriangles(triangles);
    EXPECT_TRUE(triangles.empty());
}

// Level 3 is set, but the clone flag stores the geometry plain. That is why the second write can
// be compared byte for byte, while the level itself must survive as a value.
TEST(MeshLoadTest, CloneThroughTheStreamKeepsEverything)
{
    MeshHolder mesh;
    FillGround(*mesh);
    mesh->SetName("ground");
    mesh->SetMeshCompression(3);
    const std::vector<uint8_t> bytes = MeshTest::WriteObject(*mesh, kIsCloningObject);
    MeshHolder clone;
    MeshTest::ReadObject(*clone, bytes, false, kIsCloningObject);
    EXPECT_STREQ(clone->GetName(), "ground");
    EXPECT_EQ(clone->GetMeshCompression(), 3);
    EXPECT_EQ(MeshTest::WriteObject(*clone, kIsCloningObject), bytes);
}
} // namespace

namespace
{
TEST(MeshCloneTest, CloneObjectCopiesACompressedMeshWhole)
{
    MeshTest::MeshHolder mesh;
    FillGround(*mesh);
    mesh->SetMeshCompression(2);
    Object* clone = CloneObject(mesh.Get());
    ASSERT_NE(clone, nullptr);
    Mesh& copy = static_cast<Mesh&>(*clone);
    EXPECT_EQ(copy.GetVertexCount(), 4u);
    std::vector<Vector3f> positions(4);
    copy.GetVerticesFloat3(positions.data());
    EXPECT_EQ(positions[3], Vector3f(5, 0, 5)); // the plain form: no quantisation
    EXPECT_EQ(copy.GetIndexCount(), 6u);
    // No holder owns the clone, so it is destroyed by hand. The checks before this are EXPECTs,
    // which let the test run on to here, and the one ASSERT fails only when there is no clone.
    DestroySingleObject(clone);
}
} // namespace

namespace
{
// A mesh whose indices are all 0 stores them as a zero-bit vector: its count has no bytes behind
// it. Raised past what the submeshes name, it would size the index buffer from a few bytes. A
// nonzero subMeshCount raises the submesh's index count with it.
std::vector<uint8_t> ZeroBitTrianglesMesh(uint32_t storedCount, uint32_t subMeshCount = 0)
{
    // One vertex is enough, since index 0 is below a vertex count of 1 and the mesh is valid
    // before it is patched.
    MeshHolder mesh;
    const Vector3f position(1, 2, 3);
    mesh->SetVertices(&position, 1);
    const int32_t indices[21] = {};
    EXPECT_TRUE(mesh->SetTrianglesInt(0, indices, 21));
    mesh->SetMeshCompression(2);
    std::vector<uint8_t> bytes = MeshTest::WriteObject(*mesh);
    // m_Triangles is the last packed vector: 21 items, no data bytes, bit size 0.
    const uint8_t pattern[12] = {21, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // Takes the last match, because a 21 is stored earlier as well, as the sub-mesh's index count.
    const auto at = std::find_end(bytes.begin(), bytes.end(), std::begin(pattern), std::end(pattern));
    // An EXPECT with an if, because the ASSERT macros of gtest return without a value and cannot
    // be used in a function that returns one.
    EXPECT_NE(at, bytes.end());
    if (at != bytes.end())
        std::memcpy(&*at, &storedCount, 4);
    if (subMeshCount != 0)
    {
        // One submesh: firstByte 0, indexCount 21.
        const uint8_t subMesh[12] = {1, 0, 0, 0, 0, 0, 0, 0, 21, 0, 0, 0};
        const auto first = std::search(bytes.begin(), bytes.end(), std::begin(subMesh), std::end(subMesh));
        EXPECT_NE(first, bytes.end());
        // Offset 8 skips the array length 1 and firstByte 0, 4 bytes each, and lands on
        // indexCount.
        if (first != bytes.end())
            std::memcpy(&*(first + 8), &subMeshCount, 4);
    }
    return bytes;
}

TEST(MeshSerializationTest, ZeroBitTrianglesPastTheSubMeshesAreRefused)
{
    // 21 is the count already stored, so this patch changes nothing. It shows that a zero-bit
    // vector is accepted as such and that the refusal below comes from the raised count.
    const std::vector<uint8_t> honest = ZeroBitTrianglesMesh(21);
    MeshHolder fromHonest;
    ASSERT_EQ(MeshTest::ReadObject(*fromHonest, honest), honest.size());
    EXPECT_EQ(fromHonest->GetIndexCount(), 21u);
    EXPECT_EQ(fromHonest->GetVertexCount(), 1u);

    const std::vector<uint8_t> inflated = ZeroBitTrianglesMesh(0xFFFFFFu);
    // With the variable set, the run also writes the inflated mesh as a corpus file, located from
    // this source file's path and with one zero byte in front of the mesh bytes. Without it the
    // test leaves the disk alone.
    if (std::getenv("ORVEX_WRITE_FUZZ_CORPUS") != nullptr)
    {
        std::ofstream out(std::filesystem::path(__FILE__).parent_path().parent_path() / "fuzz" / "corpus" /
                              "MeshFuzzer" / "crash-zero-bit-triangles-count",
                          std::ios::binary);
        out.put(0);
        out.write(reinterpret_cast<const char*>(inflated.data()), std::streamsize(inflated.size()));
    }
    LoggedErrors errors;
    MeshHolder fromInflated;
    // A refused record is still read to its end, so the stream position stays right. The refusal
    // covers the whole record: the one vertex is dropped along with the indices.
    EXPECT_EQ(MeshTest::ReadObject(*fromInflated, inflated), inflated.size());
    EXPECT_TRUE(errors.Contains("Corrupt compressed mesh"));
    EXPECT_EQ(fromInflated->GetIndexCount(), 0u);
    EXPECT_EQ(fromInflated->GetVertexCount(), 0u);
}

TEST(MeshSerializationTest, ZeroBitTrianglesAreHeldToTheStoredBytesWhateverTheSubMeshesSay)
{
    // The submesh names as many indices as the zero-bit vector: only the record's size, far below
    // 16 million, stands against them.
    const std::vector<uint8_t> inflated = ZeroBitTrianglesMesh(0xFFFFFFu, 0xFFFFFFu);
    // Guards the premise of the test: fewer than 2048 stored bytes stand against 16,777,215
    // claimed indices. Comparing the vector's count with the sub-mesh's would find no difference
    // here.
    ASSERT_LT(inflated.size(), 2048u);
    LoggedErrors errors;
    MeshHolder mesh;
    EXPECT_EQ(MeshTest::ReadObject(*mesh, inflated), inflated.size());
    EXPECT_TRUE(errors.Contains("Corrupt compressed mesh"));
    EXPECT_EQ(mesh->GetIndexCount(), 0u);
    EXPECT_EQ(mesh->GetVertexCount(), 0u);
}
} // namespace
