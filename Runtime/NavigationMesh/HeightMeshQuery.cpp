/*
 * Corrects the height of a position from the height meshes and terrains registered per surface.
 * correctHeight raises the query point, asks both sources for their highest surface below it and
 * takes the nearer one. The mesh side clips triangles to a square footprint around the point, so a
 * ledge counts even when only the footprint's edge lies over it. Surfaces keep pointers to the
 * caller's data; height meshes are validated once on registration and then indexed without checks.
 */
#include "Runtime/NavigationMesh/HeightMeshQuery.h"

#include "Runtime/NavigationMesh/NavMeshData.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/TerrainModuleInterface.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/StringUtility.h"

#include <limits>

namespace
{
// The triangle's 3 corners plus at most one more for each of the 4 sides it is clipped against.
constexpr int kMaxClipVerts = 7;

// Keeps the points with nx * x + nz * z + d >= 0; an edge gets a crossing point only when its
// ends lie strictly on opposite sides, so a triangle touching the line alone keeps too few.
int ClipPolygon(const float* in, int count, float* out, float nx, float nz, float d)
{
    float dist[kMaxClipVerts];
    for (int i = 0; i < count; ++i)
        dist[i] = nx * in[i * 3 + 0] + nz * in[i * 3 + 2] + d;
    int m = 0;
    for (int i = 0, j = count - 1; i < count; j = i, ++i)
    {
        const bool crossing = (dist[j] > 0.0f && dist[i] < 0.0f) || (dist[j] < 0.0f && dist[i] > 0.0f);
        if (crossing && m < kMaxClipVerts)
        {
            // The signs differ, so the divisor is not 0. Distances of -1 at j and 3 at i give s =
            // -1 / -4 = 0.25, a quarter of the way from j to i.
            const float s = dist[j] / (dist[j] - dist[i]);
            for (int k = 0; k < 3; ++k)
                out[m * 3 + k] = in[j * 3 + k] + (in[i * 3 + k] - in[j * 3 + k]) * s;
            ++m;
        }
        if (dist[i] >= 0.0f && m < kMaxClipVerts)
        {
            for (int k = 0; k < 3; ++k)
                out[m * 3 + k] = in[i * 3 + k];
            ++m;
        }
    }
    return m;
}

// The highest y of the triangle's part inside the square; false when nothing of area is left.
bool TriangleHeightInSquare(const Vector3f& a, const Vector3f& b, const Vector3f& c, float x, float z,
                            float r, float& height)
{
    // The two buffers swap roles with each clip, so the fourth leaves its result in bufferA. For x
    // = 5 and r = 1 the first two clips keep the part from 4 to 6; the last two do the same along
    // z.
    float bufferA[kMaxClipVerts * 3] = {a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z};
    float bufferB[kMaxClipVerts * 3];
    int count = 3;
    count = ClipPolygon(bufferA, count, bufferB, 1.0f, 0.0f, -(x - r));
    if (count < 3)
        return false;
    count = ClipPolygon(bufferB, count, bufferA, -1.0f, 0.0f, x + r);
    if (count < 3)
        return false;
    count = ClipPolygon(bufferA, count, bufferB, 0.0f, 1.0f, -(z - r));
    if (count < 3)
        return false;
    count = ClipPolygon(bufferB, count, bufferA, 0.0f, -1.0f, z + r);
    if (count < 3)
        return false;
    // A flat polygon is highest at one of its corners, so looking at the corners is enough.
    float best = bufferA[1];
    for (int i = 1; i < count; ++i)
        best = bufferA[i * 3 + 1] > best ? bufferA[i * 3 + 1] : best;
    height = best;
    return true;
}
} // namespace

HeightMeshQuery::HeightMeshQuery() = default;
HeightMeshQuery::~HeightMeshQuery() = default;

void HeightMeshQuery::setParameters(float verticalOffset, float footprintHalfSize)
{
    m_VerticalOffset = verticalOffset;
    // The lower limit keeps the square from shrinking to nothing, which would leave no area to
    // clip to. A size that is not a number ends up there too.
    m_FootprintHalfSize = footprintHalfSize > 0.001f ? footprintHalfSize : 0.001f;
}

// Establishes what heightMeshHeight relies on when it indexes triangles and nodes. A mesh without
// nodes passes and is searched in full.
bool HeightMeshQuery::IsValidHeightMesh(const HeightMeshData& mesh)
{
    const int64_t vertexCount = int64_t(mesh.m_Vertices.size());
    if (mesh.m_Indices.size() % 3 != 0)
        return false;
    for (const int32_t index : mesh.m_Indices)
        if (index < 0 || index >= vertexCount)
            return false;
    const int64_t triangleCount = int64_t(mesh.m_Indices.size() / 3);
    const int64_t nodeCount = int64_t(mesh.m_Nodes.size());
    for (int64_t n = 0; n < nodeCount; ++n)
    {
        const HeightMeshBVNode& node = mesh.m_Nodes[size_t(n)];
        // A node with i >= 0 is a leaf of n triangles starting at triangle i; a negative i is the
        // jump past its subtree. Among 10 nodes, node 4 may hold -6, which lands on the end, but
        // not -7. The 64-bit sums cannot wrap around and slip through.
        if (node.i >= 0)
        {
            if (node.n < 0 || int64_t(node.i) + int64_t(node.n) > triangleCount)
                return false;
        }
        else if (n - int64_t(node.i) > nodeCount)
            return false;
    }
    return true;
}

// Stores pointers into both vectors, so the caller must keep them alive and unchanged in size
// until the surface is removed or replaced. An id already present is overwritten, but when nothing
// usable is passed the function returns early and an earlier entry stays.
void HeightMeshQuery::addSurface(int32_t surfaceId, const std::vector<HeightMeshData>* heightMeshes,
                                 const std::vector<HeightmapData>* heightmaps)
{
    Surface surface;
    if (heightMeshes != nullptr)
    {
        for (size_t i = 0; i < heightMeshes->size(); ++i)
        {
            if (IsValidHeightMesh((*heightMeshes)[i]))
                surface.heightMeshes.push_back(&(*heightMeshes)[i]);
            else
                WarningString(
                    FormatString("NavMesh height mesh %d is invalid and is ignored.", int(i)).c_str());
        }
    }
    if (heightmaps != nullptr && !heightmaps->empty())
        surface.heightmaps = heightmaps;
    if (surface.heightMeshes.empty() && surface.heightmaps == nullptr)
        return;
    m_Surfaces[surfaceId] = std::move(surface);
}

void HeightMeshQuery::removeSurface(int32_t surfaceId)
{
    m_Surfaces.erase(surfaceId);
}

// Finds the highest triangle height strictly below q.y. With floors at 0 and 3 and q.y at 2.5 the
// result is 0. A triangle is judged by its highest point inside the square, so one that reaches
// q.y there is dropped whole.
bool HeightMeshQuery::heightMeshHeight(const Vector3f& q, float& height) const
{
    const float r = m_FootprintHalfSize;
    const float minX = q.x - r, maxX = q.x + r, minZ = q.z - r, maxZ = q.z + r;
    float best = -std::numeric_limits<float>::infinity();
    auto testTriangle = [&](const HeightMeshData& mesh, size_t triangle)
    {
        const int32_t* t = &mesh.m_Indices[triangle * 3];
        float h = 0.0f;
        if (TriangleHeightInSquare(mesh.m_Vertices[size_t(t[0])], mesh.m_Vertices[size_t(t[1])],
                                   mesh.m_Vertices[size_t(t[2])], q.x, q.z, r, h) &&
            best < h && h < q.y)
            best = h;
    };
    for (const auto& entry : m_Surfaces)
    {
        for (const HeightMeshData* mesh : entry.second.heightMeshes)
        {
            const Vector3f& c = mesh->m_Bounds.m_Center;
            const Vector3f& e = mesh->m_Bounds.m_Extent;
            // Besides missing the square, a mesh is skipped when it lies wholly above q or below
            // the best height so far, since it could not improve the result.
            if (c.x - e.x > maxX || c.x + e.x < minX || c.z - e.z > maxZ || c.z + e.z < minZ ||
                c.y - e.y > q.y || c.y + e.y < best)
                continue;
            if (mesh->m_Nodes.empty())
            {
                const size_t triangles = mesh->m_Indices.size() / 3;
                for (size_t t = 0; t < triangles; ++t)
                    testTriangle(*mesh, t);
                continue;
            }
            const size_t nodeCount = mesh->m_Nodes.size();
            // Walks the nodes in array order without a stack. A hit goes on to the next node, a
            // missed inner node skips its subtree: node 2 with i = -5 continues at 7. Leaves
            // always advance by one, as their i is a triangle number and not a jump. Each step is
            // at least 1, so the walk ends.
            size_t n = 0;
            while (n < nodeCount)
            {
                const HeightMeshBVNode& node = mesh->m_Nodes[n];
                const bool overlap = node.min.x <= maxX && node.max.x >= minX && node.min.z <= maxZ &&
                                     node.max.z >= minZ && node.min.y <= q.y && node.max.y >= best;
                const bool leaf = node.i >= 0;
                if (overlap && leaf)
                    for (int32_t t = 0; t < node.n; ++t)
                        testTriangle(*mesh, size_t(node.i) + size_t(t));
                if (overlap || leaf)
                    ++n;
                else
                    n += size_t(-int64_t(node.i));
            }
        }
    }
    if (best == -std::numeric_limits<float>::infinity())
        return false;
    height = best;
    return true;
}

// Applies the same rule as the mesh side, highest and strictly below q.y, to the terrains of all
// surfaces. Without a terrain manager there is simply no terrain height.
bool HeightMeshQuery::terrainHeight(const Vector3f& q, float& height) const
{
    const ITerrainManager* terrain = GetTerrainManager();
    if (terrain == nullptr)
        return false;
    float best = -std::numeric_limits<float>::infinity();
    for (const auto& entry : m_Surfaces)
    {
        if (entry.second.heightmaps == nullptr)
            continue;
        for (const HeightmapData& heightmap : *entry.second.heightmaps)
        {
            // Only what is in memory: the workers never load.
            const Object* data = FindObjectInMemory(heightmap.terrainData.GetInstanceID());
            float h = 0.0f;
            if (data != nullptr && terrain->GetInterpolatedHeight(data, heightmap.position, q, h) &&
                best < h && h < q.y)
                best = h;
        }
    }
    if (best == -std::numeric_limits<float>::infinity())
        return false;
    height = best;
    return true;
}

// Changes only y, and nothing at all when it returns false.
bool HeightMeshQuery::correctHeight(Vector3f& position) const
{
    if (m_Surfaces.empty())
        return false;
    Vector3f q = position;
    // Raising the point lets a surface slightly above the position be found. From y = 1.0 with
    // offset 0.5, q.y is 1.5; a mesh at 1.2 is 0.3 away and terrain at 0.9 is 0.6 away, so y
    // becomes 1.2. Equal distances go to the terrain.
    q.y += m_VerticalOffset;
    float meshHeight = 0.0f;
    float groundHeight = 0.0f;
    const bool hasMesh = heightMeshHeight(q, meshHeight);
    const bool hasTerrain = terrainHeight(q, groundHeight);
    if (!hasMesh && !hasTerrain)
        return false;
    if (hasMesh && hasTerrain)
    {
        const float dm = q.y - meshHeight < 0 ? meshHeight - q.y : q.y - meshHeight;
        const float dt = q.y - groundHeight < 0 ? groundHeight - q.y : q.y - groundHeight;
        position.y = dm < dt ? meshHeight : groundHeight;
    }
    else
        position.y = hasMesh ? meshHeight : groundHeight;
    return true;
}
