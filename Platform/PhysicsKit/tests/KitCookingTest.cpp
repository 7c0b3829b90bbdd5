// Cooking meshes into bytes and reading them back: hull limits, index checks, degenerate
// triangles and their remap, flipped winding, and bytes that are refused.
#include "Platform/PhysicsKit/tests/KitTestSupport.h"

#include "Platform/PhysicsKit/PxMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
// The tests cook points and indices into a byte stream in memory and, where cooking succeeds, hand
// the stream to kit.physics to create a mesh. The fixture holds the kit context and the cooking
// object they share, and HasError reads refusals back from the kit's error log. CookTriangles
// makes the whole trip in one call, while CookedQuad and CookedCube stop at the bytes, so that the
// bad-bytes table can spoil them before they are read.
class KitCookingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cooking = PxCreateCooking(PX_PHYSICS_VERSION, *kit.foundation, PxCookingParams(PxTolerancesScale()));
        ASSERT_NE(cooking, nullptr);
    }
    // TearDown runs before the fixture's members are destroyed, so the foundation that the cooking
    // object was made from still exists here.
    void TearDown() override { cooking->release(); }
    bool HasError(PxErrorCode::Enum code) const
    {
        // The log gathers entries over the whole test, so a test that checks several cases has to
        // clear it between them.
        for (const auto& e : kit.errors.entries)
            if (e.code == code)
                return true;
        return false;
    }
    PxTriangleMesh* CookTriangles(const std::vector<PxVec3>& points, const std::vector<uint16_t>& indices, uint32_t flags = 0)
    {
        PxTriangleMeshDesc desc;
        desc.points = points.data();
        desc.pointCount = uint32_t(points.size());
        desc.triangles16 = indices.data();
        desc.triangleCount = uint32_t(indices.size() / 3);
        desc.flags = flags | PxMeshFlag::e16_BIT_INDICES;
        KitTestByteStream stream;
        if (!cooking->cookTriangleMesh(desc, stream))
            return nullptr;
        return kit.physics->createTriangleMesh(stream);
    }
    // 4 points and 2 triangles, none of them degenerate: the word offsets in kBadBytes are counted
    // from these numbers.
    std::vector<unsigned char> CookedQuad()
    {
        const PxVec3 points[] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}};
        const uint32_t triangles[] = {0, 2, 1, 1, 2, 3};
        PxTriangleMeshDesc desc;
        desc.points = points;
        desc.pointCount = 4;
        desc.triangles = triangles;
        desc.triangleCount = 2;
        KitTestByteStream stream;
        EXPECT_TRUE(cooking->cookTriangleMesh(desc, stream));
        return stream.data;
    }
    std::vector<unsigned char> CookedCube()
    {
        std::vector<PxVec3> points;
        // The low three bits of i are the corner's x, y and z: 5 is binary 101 and gives (1, 0,
        // 1).
        for (int i = 0; i < 8; ++i)
            points.emplace_back(float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1));
        PxConvexMeshDesc desc;
        desc.points = points.data();
        desc.pointCount = 8;
        desc.flags = PxConvexFlag::eCOMPUTE_CONVEX;
        KitTestByteStream stream;
        EXPECT_TRUE(cooking->cookConvexMesh(desc, stream));
        return stream.data;
    }

    KitTestContext kit;
    PxCooking* cooking = nullptr;
};

TEST_F(KitCookingTest, TriangleMeshRoundTripsAndDropsDegenerateTriangles)
{
    const std::vector<PxVec3> points = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}};
    // Triangle 1 repeats a vertex: dropped, and triangle 2 still names its source.
    PxTriangleMesh* mesh = CookTriangles(points, {0, 2, 1, 1, 1, 3, 1, 2, 3});
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->getNbTriangles(), 2u);
    ASSERT_NE(mesh->getTrianglesRemap(), nullptr);
    EXPECT_EQ(mesh->getTrianglesRemap()[0], 0u);
    EXPECT_EQ(mesh->getTrianglesRemap()[1], 2u);
    EXPECT_EQ(mesh->getNbVertices(), 4u);
    // Entry 3 is the first index of the second triangle kept, {1, 2, 3}, so the dropped one left
    // no gap.
    EXPECT_EQ(mesh->getTriangles()[3], 1u);
    mesh->release();
}

TEST_F(KitCookingTest, FlipNormalsReversesTheWinding)
{
    const std::vector<PxVec3> points = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    PxTriangleMesh* mesh = CookTriangles(points, {0, 2, 1}, PxMeshFlag::eFLIPNORMALS);
    ASSERT_NE(mesh, nullptr);
    // {0, 2, 1} comes out as {0, 1, 2}: the last two indices trade places and the first stays.
    EXPECT_EQ(mesh->getTriangles()[0], 0u);
    EXPECT_EQ(mesh->getTriangles()[1], 1u);
    EXPECT_EQ(mesh->getTriangles()[2], 2u);
    mesh->release();
}

TEST_F(KitCookingTest, AnIndexAtThePointCountFailsWithInvalidParameter)
{
    const std::vector<PxVec3> points = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    EXPECT_EQ(CookTriangles(points, {0, 2, 3}), nullptr);
    EXPECT_TRUE(HasError(PxErrorCode::eINVALID_PARAMETER));
    EXPECT_EQ(int(PxErrorCode::eINVALID_PARAMETER), 4);
}

TEST_F(KitCookingTest, HullKeepsItsCornersAndAtMost256Vertices)
{
    std::vector<unsigned char> cube = CookedCube();
    KitTestByteStream in;
    in.data = cube;
    PxConvexMesh* hull = kit.physics->createConvexMesh(in);
    ASSERT_NE(hull, nullptr);
    EXPECT_EQ(hull->getNbVertices(), 8u);
    EXPECT_EQ(hull->getNbFaceTriangles(), 12u);
    hull->release();

    std::vector<PxVec3> sphere;
    for (int i = 0; i < 2000; ++i)
    {
        // The half step keeps z between 0.9995 and -0.9995, so r stays above zero. All 2000 points
        // lie on the unit sphere and could each be a hull corner, which brings the vertex limit
        // into play.
        const float z = 1.0f - 2.0f * (float(i) + 0.5f) / 2000.0f;
        const float r = std::sqrt(1.0f - z * z);
        const float a = float(i) * 2.39996323f;
        sphere.emplace_back(r * std::cos(a), r * std::sin(a), z);
    }
    PxConvexMeshDesc desc;
    desc.points = sphere.data();
    desc.pointCount = uint32_t(sphere.size());
    desc.flags = PxConvexFlag::eCOMPUTE_CONVEX;
    KitTestByteStream stream;
    ASSERT_TRUE(cooking->cookConvexMesh(desc, stream));
    hull = kit.physics->createConvexMesh(stream);
    ASSERT_NE(hull, nullptr);
    EXPECT_LE(hull->getNbVertices(), 256u);
    // The lower bound and the width check (a full sphere is 2 across) catch a hull that meets the
    // limit by losing its shape.
    EXPECT_GE(hull->getNbVertices(), 200u);
    const PxBounds3 bounds = hull->getLocalBounds();
    EXPECT_GT(bounds.maximum.x - bounds.minimum.x, 1.9f);
    hull->release();
}

TEST_F(KitCookingTest, CoplanarPointsMakeNoHull)
{
    // All five points have y = 0, so they enclose no volume.
    const PxVec3 flat[] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}, {0.5f, 0, 0.5f}};
    PxConvexMeshDesc desc;
    desc.points = flat;
    desc.pointCount = 5;
    desc.flags = PxConvexFlag::eCOMPUTE_CONVEX;
    KitTestByteStream stream;
    EXPECT_FALSE(cooking->cookConvexMesh(desc, stream));
    EXPECT_TRUE(stream.data.empty());
    EXPECT_TRUE(HasError(PxErrorCode::eINVALID_PARAMETER));
}

struct BadBytesCase
{
    const char* name;
    bool convex;
    // Changes the cooked bytes.
    void (*spoil)(std::vector<unsigned char>& bytes);
};

// Overwrites one 32-bit word, counted from the start of the bytes: word 17 is byte 68. The word
// must lie wholly inside the vector, as memcpy checks no range.
void SetWord(std::vector<unsigned char>& bytes, size_t word, uint32_t value)
{
    std::memcpy(bytes.data() + 4 * word, &value, 4);
}

// In the triangle bytes the vertices start at word 5 and take 4 * 3 = 12 words, then come 6
// indices, then the remap. Word 17 is thus the first index, where 4 is one past the last vertex,
// and word 24 the second remap entry, where 2 is one past the last source triangle. In the hull
// bytes 8 vertices take 24 words from word 4, so word 28 is a face index. A change to either mesh
// or to the layout moves these words.
const BadBytesCase kBadBytes[] = {
    {"triangles cut short", false, [](std::vector<unsigned char>& b) { b.resize(b.size() - 1); }},
    {"triangles empty", false, [](std::vector<unsigned char>& b) { b.clear(); }},
    {"triangle version", false, [](std::vector<unsigned char>& b) { SetWord(b, 1, 2); }},
    {"vertex count too big", false, [](std::vector<unsigned char>& b) { SetWord(b, 2, 0x7fffffff); }},
    {"triangle count too big", false, [](std::vector<unsigned char>& b) { SetWord(b, 3, 3); }},
    {"index out of range", false, [](std::vector<unsigned char>& b) { SetWord(b, 5 + 12, 4); }},
    {"remap out of range", false, [](std::vector<unsigned char>& b) { SetWord(b, 5 + 12 + 6 + 1, 2); }},
    {"trailing byte", false, [](std::vector<unsigned char>& b) { b.push_back(0); }},
    {"hull cut short", true, [](std::vector<unsigned char>& b) { b.resize(b.size() - 4); }},
    {"hull vertex count", true, [](std::vector<unsigned char>& b) { SetWord(b, 2, 300); }},
    {"hull face index", true, [](std::vector<unsigned char>& b) { SetWord(b, 4 + 24, 8); }},
    {"hull tag", true, [](std::vector<unsigned char>& b) { SetWord(b, 0, 0); }},
};

TEST_F(KitCookingTest, BadCookedBytesGiveNullAndInvalidParameter)
{
    for (const BadBytesCase& c : kBadBytes)
    {
        SCOPED_TRACE(c.name);
        // Without this, an error from an earlier case would satisfy the check at the end of the
        // loop.
        kit.errors.entries.clear();
        KitTestByteStream in;
        in.data = c.convex ? CookedCube() : CookedQuad();
        c.spoil(in.data);
        if (c.convex)
            EXPECT_EQ(kit.physics->createConvexMesh(in), nullptr);
        else
            EXPECT_EQ(kit.physics->createTriangleMesh(in), nullptr);
        EXPECT_TRUE(HasError(PxErrorCode::eINVALID_PARAMETER));
    }
}
} // namespace
