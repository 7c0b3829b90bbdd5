// Heights from height meshes and terrains: the footprint clip, strictness below the raised point,
// the choice between a mesh and a terrain, the BV walk against a plain scan, and broken meshes.

#include "Runtime/NavigationMesh/HeightMeshQuery.h"
#include "Runtime/NavigationMesh/NavMeshData.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/TerrainModuleInterface.h"
#include "Runtime/PlatformServices/tests/ThreadLogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
// A query raises its point by this much and takes surfaces below the raised point, so 0.4 * 1.05 =
// 0.42 lets a point at y 0.8 find heights under 1.22: a surface at 1.0 counts, one at 1.5 does
// not.
constexpr float kOffset = 0.4f * 1.05f;
// The footprint is a square reaching this far to each side in x and z, so a point at x 1 covers
// 0.83 to 1.17.
constexpr float kHalfSize = 0.17f;

// A flat terrain at a given world height over x, z in [0, 10] of its position, for one data object.
class FlatTerrainManager : public ITerrainManager
{
public:
    const Object* data = nullptr;
    float height = 0.0f;

    PhysicsHeightField* GetPhysicsHeightField(Heightmap&) override { return nullptr; }
    Vector3f GetHeightmapSize(const Heightmap&) const override { return Vector3f(0, 0, 0); }
    // A miss returns false and leaves outHeight as it was. The terrain position's y is not used:
    // the height handed back is the world height set by the test.
    bool GetInterpolatedHeight(const Object* terrainData, const Vector3f& terrainPosition,
                               const Vector3f& position, float& outHeight) const override
    {
        // Coordinates are taken relative to the terrain's corner, borders included. With the
        // corner at -5, x 1 becomes 6 and is inside, while x 8 becomes 13 and is outside.
        const float x = position.x - terrainPosition.x;
        const float z = position.z - terrainPosition.z;
        if (terrainData != data || x < 0 || x > 10 || z < 0 || z > 10)
            return false;
        outHeight = height;
        return true;
    }
    void CullAllTerrains(uint32_t) override {}
    void ResetLightmaps() override {}
    void AddTerrain(Terrain&) override {}
    void RemoveTerrain(Terrain&) override {}
    Terrain* GetActiveTerrain() const override { return nullptr; }
    const std::vector<Terrain*>& GetActiveTerrains() const override { return m_None; }
    void UnloadTerrainsFromGfxDevice() override {}
    void ReloadTerrainsToGfxDevice() override {}
    Material* GetBaseMapMaterial(const Component&) const override { return nullptr; }
    const int32_t* GetMainTexPropertyID() const override { return nullptr; }
    AABB GetTerrainBounds(const Component&) const override
    {
        return AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    }
    AABB GetTerrainBoundsForProbes(const Component&) const override
    {
        return AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    }
    Mesh* GetTerrainQuadMesh(Component&) override { return nullptr; }
    void CollectTreeRenderers(CullResults&) override {}
    void CollectTreeLODData(LODGroupManager**, size_t) override {}
    GameObject* CreateTerrainGameObject(TerrainData*) override { return nullptr; }
    void ReregisterTerrains() override {}

private:
    // Stays empty. It is a member because GetActiveTerrains returns a reference, which has to
    // outlive the call.
    std::vector<Terrain*> m_None;
};

// Installs the fake manager with an object in memory standing for the terrain's data.
class TerrainScope
{
public:
    explicit TerrainScope(float height)
    {
        // A function-local static runs its initialiser once per process, so several scopes can be
        // made without registering the class again. It has to come before Produce, which asks for
        // that class by its ID.
        static const bool s_Registered = []
        {
            ObjectRegistryStaticInitialize();
            NavMeshData::RegisterClass();
            return true;
        }();
        (void)s_Registered;
        // The object serves purely as an identity: the fake manager compares its address and the
        // heightmap entry carries its instance ID. No terrain content is read from it.
        m_Data = Object::Produce(NavMeshData::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
        m_Manager.data = m_Data;
        m_Manager.height = height;
        SetTerrainManager(&m_Manager);
        // The corner at (-5, -5) makes the terrain span -5 to 5 in world x and z, the same area as
        // FlatSquare, so a point over one is over the other.
        heightmaps.push_back(HeightmapData{Vector3f(-5, 0, -5), PPtr<Object>(m_Data->GetInstanceID())});
    }
    ~TerrainScope()
    {
        // The global pointer is cleared before the data object and the member manager go away, so
        // it does not dangle. It is set to null and not to an earlier manager, so two scopes must
        // not overlap in time.
        SetTerrainManager(nullptr);
        DestroySingleObject(m_Data);
    }
    std::vector<HeightmapData> heightmaps;

private:
    FlatTerrainManager m_Manager;
    Object* m_Data;
};

// A flat square of two triangles at height y over x, z in [-5, 5].
HeightMeshData FlatSquare(float y)
{
    HeightMeshData mesh;
    mesh.m_Vertices = {Vector3f(-5, y, -5), Vector3f(-5, y, 5), Vector3f(5, y, 5), Vector3f(5, y, -5)};
    // Both triangles share the diagonal from corner 0 to corner 2, which runs through (1, 1), so a
    // query there has a footprint that overlaps both of them.
    mesh.m_Indices = {0, 1, 2, 0, 2, 3};
    // The box is given as centre and half extents: 5 to each side in x and z and no thickness in
    // y. m_Nodes is left empty, so the mesh carries no tree.
    mesh.m_Bounds = AABB(Vector3f(0, y, 0), Vector3f(5, 0, 5));
    return mesh;
}

// The parameters the manager gives for walkableClimb 0.4 and cellSize 0.17.
void Configure(HeightMeshQuery& query)
{
    query.setParameters(kOffset, kHalfSize);
}

TEST(HeightMeshQueryTest, HeightsTable)
{
    // A triangle right of the footprint whose left edge lies on its right side x = 1 + 0.17.
    HeightMeshData touching;
    // Uses the same constant as the footprint, so the triangle meets the footprint's side at 1.17
    // with no overlapping area. The table expects such a contact to give no height.
    const float edge = 1.0f + kHalfSize;
    touching.m_Vertices = {Vector3f(edge, 0.5f, -3), Vector3f(edge, 0.5f, 3), Vector3f(edge + 2, 0.5f, 0)};
    touching.m_Indices = {0, 1, 2};
    touching.m_Bounds = AABB(Vector3f(edge + 1, 0.5f, 0), Vector3f(1, 0, 3));
    // Level with the raised point for a query at y 0.5, that is 0.92. It tests that a surface has
    // to be strictly below that point.
    const float exactY = 0.5f + kOffset; // the raised point's y

    struct Case
    {
        const char* name;
        std::vector<HeightMeshData> meshes;
        float terrain; // NAN: no terrain
        Vector3f position;
        bool found;
        float height;
    };
    // In the two "nearer" cases the point starts at 1.25 - 0.42 = 0.83 and is raised back to 1.25.
    // A surface at 1.2 is then 0.05 below it and one at 1.0 is 0.25 below, so 1.2 wins whether it
    // comes from the terrain or the mesh.
    const Case cases[] = {
        {"0.2 below a surface", {FlatSquare(1.0f)}, NAN, Vector3f(1, 0.8f, 1), true, 1.0f},
        {"above the raised point", {FlatSquare(1.5f)}, NAN, Vector3f(1, 0.8f, 1), false, 0.0f},
        {"exactly at the raised point", {FlatSquare(exactY)}, NAN, Vector3f(1, 0.5f, 1), false, 0.0f},
        {"the highest of two below",
         {FlatSquare(0.2f), FlatSquare(0.6f)},
         NAN,
         Vector3f(1, 0.5f, 1),
         true,
         0.6f},
        {"touching along an edge", {touching}, NAN, Vector3f(1, 0.5f, 0), false, 0.0f},
        {"the nearer terrain", {FlatSquare(1.0f)}, 1.2f, Vector3f(1, 1.25f - kOffset, 1), true, 1.2f},
        {"the nearer mesh", {FlatSquare(1.2f)}, 1.0f, Vector3f(1, 1.25f - kOffset, 1), true, 1.2f},
        {"terrain alone", {}, 0.3f, Vector3f(1, 0.5f, 1), true, 0.3f},
        {"outside both", {FlatSquare(0.3f)}, 0.3f, Vector3f(8, 0.5f, 8), false, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Declared before the query so that it is destroyed after it, which keeps the heightmap
        // list alive for as long as the query that was handed its address.
        std::unique_ptr<TerrainScope> terrain;
        // NAN compares unequal even to itself, so a plain comparison could not recognise the "no
        // terrain" mark.
        if (!std::isnan(c.terrain))
            terrain = std::make_unique<TerrainScope>(c.terrain);
        HeightMeshQuery query;
        Configure(query);
        query.addSurface(3, &c.meshes, terrain ? &terrain->heightmaps : nullptr);
        Vector3f p = c.position;
        EXPECT_EQ(query.correctHeight(p), c.found);
        // correctHeight works in place: on success it replaces y alone, and on failure the point
        // keeps its old y.
        EXPECT_EQ(p.y, c.found ? c.height : c.position.y);
        EXPECT_EQ(p.x, c.position.x);
        EXPECT_EQ(p.z, c.position.z);
    }
}

TEST(HeightMeshQueryTest, TerrainWinsAtEqualDistance)
{
    // Equal heights told apart by their sign: the mesh at +0, the terrain at -0.
    TerrainScope terrain(-0.0f);
    const std::vector<HeightMeshData> meshes{FlatSquare(0.0f)};
    HeightMeshQuery query;
    Configure(query);
    query.addSurface(0, &meshes, &terrain.heightmaps);
    Vector3f p(1, 0.1f, 1);
    ASSERT_TRUE(query.correctHeight(p));
    EXPECT_EQ(p.y, 0.0f);
    // -0 and +0 compare equal, so the check above passes for either source. The sign bit is what
    // shows that the height came from the terrain.
    EXPECT_TRUE(std::signbit(p.y));
    // Without the terrain manager only the mesh counts.
    SetTerrainManager(nullptr);
    // The point has to be set again because the first query wrote its y. The surface still has its
    // heightmap list, but with no manager to ask, the mesh at +0 gives the height.
    p = Vector3f(1, 0.1f, 1);
    ASSERT_TRUE(query.correctHeight(p));
    EXPECT_FALSE(std::signbit(p.y));
}

TEST(HeightMeshQueryTest, EmptyAssetIsNotRegistered)
{
    HeightMeshQuery query;
    Configure(query);
    const std::vector<HeightMeshData> meshes;
    const std::vector<HeightmapData> heightmaps;
    // Both pointers are valid but both lists are empty, which must count the same as having
    // nothing to register.
    query.addSurface(1, &meshes, &heightmaps);
    EXPECT_FALSE(query.hasSurfaces());
    Vector3f p(0, 0, 0);
    EXPECT_FALSE(query.correctHeight(p));
    // Registered, then removed.
    const std::vector<HeightMeshData> one{FlatSquare(0.0f)};
    // The ID used for the empty asset is still free, so a later add under ID 1 takes effect.
    query.addSurface(1, &one, &heightmaps);
    p = Vector3f(0, 0.1f, 0);
    EXPECT_TRUE(query.correctHeight(p));
    query.removeSurface(1);
    EXPECT_FALSE(query.hasSurfaces());
    p = Vector3f(0, 0.1f, 0);
    EXPECT_FALSE(query.correctHeight(p));
}

TEST(HeightMeshQueryTest, HalfSizeHasAFloor)
{
    HeightMeshQuery query;
    // A half size of 0 would leave a footprint without area, so it is raised to 0.001. The 0.5
    // further down is above the floor and passes unchanged.
    query.setParameters(1.0f, 0.0f);
    EXPECT_EQ(query.getFootprintHalfSize(), 0.001f);
    query.setParameters(1.0f, 0.5f);
    EXPECT_EQ(query.getFootprintHalfSize(), 0.5f);
}

// Depth first, leaves of up to 4 triangles, split at the median along x or z.
void BuildNodes(HeightMeshData& mesh)
{
    const int triangles = int(mesh.m_Indices.size() / 3);
    // A permutation of triangle numbers. Sorting rearranges this list and leaves m_Indices alone,
    // because boxOf, key and the leaves keep reading the old index list until the build ends.
    std::vector<int> order(static_cast<size_t>(triangles));
    for (int i = 0; i < triangles; ++i)
        order[size_t(i)] = i;
    // Collects the indices in the order the leaves are made, so each leaf's triangles end up next
    // to each other and can be given as a first triangle and a count.
    std::vector<int32_t> sorted;
    auto boxOf = [&](int begin, int end, Vector3f& lo, Vector3f& hi)
    {
        // Starts inside out, so the first vertex replaces both corners.
        lo = Vector3f(1e9f, 1e9f, 1e9f);
        hi = Vector3f(-1e9f, -1e9f, -1e9f);
        for (int t = begin; t < end; ++t)
            for (int k = 0; k < 3; ++k)
            {
                const Vector3f& v = mesh.m_Vertices[size_t(mesh.m_Indices[size_t(order[size_t(t)] * 3 + k)])];
                lo = Vector3f(std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z));
                hi = Vector3f(std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z));
            }
    };
    // A std::function because the lambda calls itself by name, which a lambda held in an auto
    // variable could not do here.
    std::function<void(int, int, int)> build = [&](int begin, int end, int depth)
    {
        HeightMeshBVNode node;
        boxOf(begin, end, node.min, node.max);
        // The node is remembered by position and not by reference, since the recursive calls push
        // more nodes and may move the vector's storage.
        const size_t at = mesh.m_Nodes.size();
        mesh.m_Nodes.push_back(node);
        if (end - begin <= 4)
        {
            // In a leaf, i is its first triangle in the new order and n its number of triangles.
            // It must be read before this leaf's own indices are appended.
            mesh.m_Nodes[at].i = int32_t(sorted.size() / 3);
            mesh.m_Nodes[at].n = end - begin;
            for (int t = begin; t < end; ++t)
                for (int k = 0; k < 3; ++k)
                    sorted.push_back(mesh.m_Indices[size_t(order[size_t(t)] * 3 + k)]);
            return;
        }
        // Even depths split along x and odd ones along z, by the first vertex of each triangle.
        // Height does not take part in the split.
        const int axis = depth % 2 == 0 ? 0 : 2;
        auto key = [&](int t) { return mesh.m_Vertices[size_t(mesh.m_Indices[size_t(t * 3)])][axis]; };
        std::sort(order.begin() + begin, order.begin() + end, [&](int a, int b) { return key(a) < key(b); });
        // Splits by count and not by position, so both halves are non-empty: 5 triangles become 2
        // and 3, even if all keys are equal.
        const int mid = (begin + end) / 2;
        build(begin, mid, depth + 1);
        build(mid, end, depth + 1);
        // Known only after both children are built: the negated node count of this subtree, itself
        // included. A root with two leaves gets -3, so a walk that misses its box goes on 3 nodes
        // later, just past the subtree.
        mesh.m_Nodes[at].i = -int32_t(mesh.m_Nodes.size() - at);
    };
    build(0, triangles, 0);
    // Replaced last, because the leaves' triangle numbers refer to the sorted order and not to the
    // old one.
    mesh.m_Indices = sorted;
}

TEST(HeightMeshQueryTest, TreeWalkAgreesWithTriangleScan)
{
    // A bumpy 12 x 12 grid of cells, two triangles each, with a second layer above it.
    std::mt19937 random(181);
    std::uniform_real_distribution<float> bump(0.0f, 0.6f);
    HeightMeshData plain;
    for (int layer = 0; layer < 2; ++layer)
    {
        // Vertex number at which this layer begins: each layer has 13 x 13 = 169 vertices, so the
        // bases are 0 and 169.
        const int base = int(plain.m_Vertices.size());
        for (int z = 0; z <= 12; ++z)
            for (int x = 0; x <= 12; ++x)
                plain.m_Vertices.push_back(Vector3f(float(x), float(layer) * 2.0f + bump(random), float(z)));
        for (int z = 0; z < 12; ++z)
            for (int x = 0; x < 12; ++x)
            {
                // The cell's corner with the lowest x and z. Adding 1 steps along x and adding 13
                // steps along z; layer 1, z 1, x 2 gives 169 + 13 + 2 = 184.
                const int v = base + z * 13 + x;
                plain.m_Indices.insert(plain.m_Indices.end(), {v, v + 13, v + 14, v, v + 14, v + 1});
            }
    }
    // Covers y from 0 to 2.6: the lower layer lies within 0 to 0.6 and the upper one within 2 to
    // 2.6.
    plain.m_Bounds = AABB(Vector3f(6, 1.3f, 6), Vector3f(6, 1.3f, 6));
    HeightMeshData tree = plain;
    BuildNodes(tree);
    // An invalid mesh would be left out by addSurface, so this is settled before any heights are
    // compared.
    ASSERT_TRUE(HeightMeshQuery::IsValidHeightMesh(tree));
    // Makes sure there is a real tree to walk. The 576 triangles halve down to leaves of 2 to 4,
    // giving 383 nodes.
    ASSERT_GT(tree.m_Nodes.size(), 100u);
    const std::vector<HeightMeshData> plainList{plain};
    const std::vector<HeightMeshData> treeList{tree};
    HeightMeshQuery plainQuery;
    Configure(plainQuery);
    HeightMeshQuery treeQuery;
    Configure(treeQuery);
    plainQuery.addSurface(0, &plainList, nullptr);
    treeQuery.addSurface(0, &treeList, nullptr);
    // Reaches one unit past the grid on each side, so some points miss the mesh and the two
    // queries must agree on misses too.
    std::uniform_real_distribution<float> across(-1.0f, 13.0f);
    // Starts range from below the lower layer to above the upper one, so either layer or neither
    // can be the answer.
    std::uniform_real_distribution<float> up(-0.5f, 3.5f);
    int found = 0;
    for (int i = 0; i < 500; ++i)
    {
        const Vector3f start(across(random), up(random), across(random));
        Vector3f a = start;
        Vector3f b = start;
        const bool foundA = plainQuery.correctHeight(a);
        ASSERT_EQ(treeQuery.correctHeight(b), foundA) << i;
        // Exact equality, although the two meshes list their triangles in different orders: the
        // result must not depend on the order of visits.
        ASSERT_EQ(a.y, b.y) << i;
        found += foundA ? 1 : 0;
    }
    // Without this the loop could pass by agreeing on 500 misses.
    EXPECT_GT(found, 200);
}

TEST(HeightMeshQueryTest, BrokenMeshesAreLeftOutWithAWarning)
{
    struct Case
    {
        const char* name;
        std::function<void(HeightMeshData&)> damage;
    };
    // The undamaged square has 4 vertices and 2 triangles, so 4 is the first bad index, and each
    // case breaks one rule of IsValidHeightMesh.
    const Case cases[] = {
        {"index past the vertices", [](HeightMeshData& m) { m.m_Indices[4] = 4; }},
        {"negative index", [](HeightMeshData& m) { m.m_Indices[0] = -1; }},
        {"index count not a multiple of 3", [](HeightMeshData& m) { m.m_Indices.push_back(0); }},
        {"leaf past the triangles",
         [](HeightMeshData& m) {
             // First triangle 1 and count 2 would cover triangles 1 and 2, but the mesh ends at
             // triangle 1.
             m.m_Nodes = {HeightMeshBVNode{Vector3f(-5, 1, -5), Vector3f(5, 1, 5), 1, 2}};
         }},
        {"negative leaf count",
         [](HeightMeshData& m) {
             m.m_Nodes = {HeightMeshBVNode{Vector3f(-5, 1, -5), Vector3f(5, 1, 5), 0, -1}};
         }},
        {"skip past the nodes",
         [](HeightMeshData& m)
         {
             // The first box lies away from the query point, so a walk would follow its skip of 3
             // in a list of 2 nodes.
             m.m_Nodes = {HeightMeshBVNode{Vector3f(9, 1, 9), Vector3f(9, 1, 9), -3, 0},
                          HeightMeshBVNode{Vector3f(-5, 1, -5), Vector3f(5, 1, 5), 0, 2}};
         }},
        {"the lowest skip",
         [](HeightMeshData& m) {
             // Negating INT32_MIN overflows a 32-bit integer, so this skip cannot be checked by
             // simply turning it positive.
             m.m_Nodes = {HeightMeshBVNode{Vector3f(9, 1, 9), Vector3f(9, 1, 9), INT32_MIN, 0}};
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The broken mesh at 1.0 above a good one at 0.5: only the good one gives a height.
        std::vector<HeightMeshData> meshes{FlatSquare(0.5f), FlatSquare(1.0f)};
        c.damage(meshes[1]);
        EXPECT_FALSE(HeightMeshQuery::IsValidHeightMesh(meshes[1]));
        HeightMeshQuery query;
        Configure(query);
        // Made before addSurface because the warning is expected at registration, and made anew
        // for each case so that entries do not add up.
        ThreadLogCapture log;
        query.addSurface(0, &meshes, nullptr);
        const std::vector<ThreadLogCapture::Entry> entries = log.Taken();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].message, "NavMesh height mesh 1 is invalid and is ignored.");
        EXPECT_EQ(entries[0].logType, kLogTypeWarning);
        // Raised to 1.32, the point is above both squares. Had the broken one been used, the
        // answer would be 1.0.
        Vector3f p(1, 0.9f, 1);
        EXPECT_TRUE(query.correctHeight(p));
        EXPECT_EQ(p.y, 0.5f);
    }
    // A broken mesh alone registers nothing.
    std::vector<HeightMeshData> alone{FlatSquare(1.0f)};
    alone[0].m_Indices[0] = 99;
    HeightMeshQuery query;
    Configure(query);
    ThreadLogCapture log;
    query.addSurface(0, &alone, nullptr);
    EXPECT_FALSE(query.hasSurfaces());
}
} // namespace
