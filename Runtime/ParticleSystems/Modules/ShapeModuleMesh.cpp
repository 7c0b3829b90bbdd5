// The mesh shape of the shape module: the cached copy of the mesh and the sampling on it.
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/ParticleSystems/Modules/ShapeModule.h"
#include "Runtime/ParticleSystems/ParticleBuffer.h"
#include "Runtime/ParticleSystems/ParticleSystemSettings.h"
#include "Runtime/PlatformServices/Math/Intersection.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/TriangleStripper.h"

#include <algorithm>
#include <vector>

namespace
{
// Clamps to 0..1, then adds half so that the cast rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
// With 0.0f as the first argument of std::max, a NaN also becomes 0 and never reaches the cast.
uint8_t ColorChannelToByte(float x)
{
    x = std::max(0.0f, x);
    return x > 1.0f ? 255 : uint8_t(x * 255.0f + 0.5f);
}

// Scales c by t in integers. Adding 1 to t makes 255 neutral, since c * 256 >> 8 is c, while 0
// still gives 0; c = 200 with t = 128 gives 25800 >> 8 = 100.
uint8_t Tint(uint8_t c, uint8_t t)
{
    return uint8_t((uint32_t(c) * (uint32_t(t) + 1u)) >> 8);
}
} // namespace

void ShapeModule::AfterLoad(Object& owner, const ParticleSystemSettings& settings)
{
    // A repeated load may find the node still in the previous mesh's list, so it leaves that list
    // before the reference is resolved again.
    DetachFromMesh();
    m_MeshUser.node.object = &owner;
    m_MeshReference = DereferenceAs<Mesh>(m_Mesh.GetInstanceID());
    if (m_MeshReference != nullptr)
        m_MeshReference->AddObjectUser(m_MeshUser.node);
    // Runs without a mesh too, because that path empties the caches left by an earlier load.
    BuildMeshCache();
    ResetSeed(settings);
}

// Tests the node, not m_MeshReference: BuildMeshCache and ForgetMesh can clear the pointer while
// the node is still linked.
void ShapeModule::DetachFromMesh()
{
    if (m_MeshUser.node.IsLinked())
        m_MeshUser.node.Unlink();
}

void ShapeModule::ForgetMesh()
{
    // The caches keep their old contents; the null pointer alone makes StartOnMesh return before
    // it samples them.
    m_MeshReference = nullptr;
}

// Fills the triangle cache first, then the vertex cache. Cached indices are all below vertexCount,
// which is also the size of the vertex cache, so SampleMeshTriangle can index without checks.
void ShapeModule::BuildMeshCache()
{
    Mesh* mesh = m_MeshReference;
    // Also drops the reference, so that StartOnMesh treats an unusable mesh like a missing one.
    const auto absent = [this] {
        m_MeshReference = nullptr;
        m_TriangleCache.resize_uninitialized(0);
        m_VertexCache.resize_uninitialized(0);
        m_TotalArea = 0.0f;
    };
    if (mesh == nullptr)
    {
        m_TriangleCache.resize_uninitialized(0);
        m_VertexCache.resize_uninitialized(0);
        m_TotalArea = 0.0f;
        return;
    }
    const StrideIterator<Vector3f> positions =
        mesh->GetChannelBegin<Vector3f>(kShaderChannelVertex, kChannelFormatFloat, 3);
    const StrideIterator<Vector3f> normals =
        mesh->GetChannelBegin<Vector3f>(kShaderChannelNormal, kChannelFormatFloat, 3);
    const StrideIterator<ColorRGBA32> colors =
        mesh->GetChannelBegin<ColorRGBA32>(kShaderChannelColor, kChannelFormatColor, 4);
    const uint32_t vertexCount = mesh->GetVertexCount();
    // The cache needs float positions: any other position format counts as no mesh.
    if (mesh->GetSubMeshCount() < 1 || (positions.pointer == nullptr && vertexCount > 0))
    {
        absent();
        return;
    }
    const BatchSubMesh& subMesh = mesh->GetSubMesh(0);
    const uint16_t* indices = mesh->GetSubMeshIndexPointer(0);
    // Without index data the count is 0, so the list stays empty and no pointer is read.
    const size_t indexCount = indices != nullptr ? subMesh.indexCount : 0;
    std::vector<uint16_t> list;
    // Rounds down to whole triangles: 8 indices keep 6, and the incomplete tail is dropped.
    if (subMesh.topology == kPrimitiveTriangles)
        list.assign(indices, indices + (indexCount / 3) * 3);
    else if (subMesh.topology == kPrimitiveTriangleStrip)
    {
        // The list must have its full size before StripToTriangles writes into it through a raw
        // pointer.
        list.resize(CountTrianglesInStrip(indices, indexCount) * 3);
        if (!list.empty())
            StripToTriangles(indices, indexCount, list.data());
    }
    else
    {
        absent();
        return;
    }
    const size_t triangles = list.size() / 3;
    // An index past the vertex data would read outside it later; such a triangle is left out.
    m_TriangleCache.resize_uninitialized(0);
    m_TriangleCache.reserve(triangles);
    float total = 0.0f;
    // Triangles refer to vertices in any order, so positions are read by byte offset here; the
    // sequential iterators serve the vertex copy below.
    const auto position = [&](uint16_t i) {
        return *reinterpret_cast<const Vector3f*>(static_cast<const uint8_t*>(positions.pointer) +
                                                  size_t(positions.stride) * i);
    };
    for (size_t k = 0; k < triangles; ++k)
    {
        ShapeTriangle triangle;
        triangle.indices[0] = list[3 * k];
        triangle.indices[1] = list[3 * k + 1];
        triangle.indices[2] = list[3 * k + 2];
        if (triangle.indices[0] >= vertexCount || triangle.indices[1] >= vertexCount ||
            triangle.indices[2] >= vertexCount)
            continue;
        triangle.area = TriangleArea(position(triangle.indices[0]), position(triangle.indices[1]),
                                     position(triangle.indices[2]));
        // Only kept triangles count, so skipped ones take no share of the random range in
        // SampleMeshTriangle.
        total += triangle.area;
        m_TriangleCache.push_back(triangle);
    }
    m_TotalArea = total;
    // Largest first, so the linear search in SampleMeshTriangle tends to stop after few steps.
    std::sort(m_TriangleCache.begin(), m_TriangleCache.end(),
              [](const ShapeTriangle& a, const ShapeTriangle& b) { return a.area > b.area; });

    // The elements start uninitialized, so the loop must write every field. A mesh without normals
    // gets zero vectors, and one without colours gets white, which leaves the start colour
    // unchanged in Tint.
    m_VertexCache.resize_uninitialized(vertexCount);
    StrideIterator<Vector3f> p = positions;
    StrideIterator<Vector3f> n = normals;
    StrideIterator<ColorRGBA32> c = colors;
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        ShapeVertex& out = m_VertexCache[v];
        out.position = *p;
        ++p;
        if (n.pointer != nullptr)
        {
            out.normal = *n;
            ++n;
        }
        else
            out.normal = Vector3f::zero;
        if (c.pointer != nullptr)
        {
            out.color = *c;
            ++c;
        }
        else
            out.color = ColorRGBA32(255, 255, 255, 255);
    }
}

// Needs a non-empty triangle cache, which StartOnMesh ensures. Takes three draws, or four on an
// edge; changing their number or order shifts the random sequence for all later particles.
void ShapeModule::SampleMeshTriangle(bool edge, Vector3f& point, Vector3f& normal, ColorRGBA32& color)
{
    // Picks a triangle in proportion to its area by walking the running sum. With areas 6, 3 and
    // 1, a draw of 0.25 gives a target of 7.5; the sums run 6, 9, so the second triangle is
    // chosen.
    const float target = RandomRange(m_Random, 0.0f, m_TotalArea);
    // The total was summed in mesh order and the search adds in sorted order, so rounding can
    // leave the target just above the last sum. The largest triangle is then used.
    size_t chosen = 0;
    float sum = 0.0f;
    for (size_t k = 0; k < m_TriangleCache.size(); ++k)
    {
        sum += m_TriangleCache[k].area;
        if (sum >= target)
        {
            chosen = k;
            break;
        }
    }
    float u = m_Random.NextFloat();
    float v = m_Random.NextFloat();
    // Folds the outer half of the unit square back onto the triangle, which keeps the spread even
    // and the third weight non-negative: (0.8, 0.6) becomes (0.2, 0.4), leaving 0.4.
    if (u + v > 1.0f)
    {
        u = 1.0f - u;
        v = 1.0f - v;
    }
    float w[3] = {u, v, 1.0f - u - v};
    if (edge)
    {
        // The chosen vertex gives its weight to the other two: the point lies on the opposite edge.
        const int k = std::min(int(m_Random.NextFloat() * 3.0f), 2);
        // The weights still sum to 1: {0.2, 0.4, 0.4} with k = 0 becomes {0, 0.5, 0.5}.
        const float half = w[k] * 0.5f;
        w[k] = 0.0f;
        w[(k + 1) % 3] += half;
        w[(k + 2) % 3] += half;
    }
    const ShapeTriangle& triangle = m_TriangleCache[chosen];
    const ShapeVertex& a = m_VertexCache[triangle.indices[0]];
    const ShapeVertex& b = m_VertexCache[triangle.indices[1]];
    const ShapeVertex& c = m_VertexCache[triangle.indices[2]];
    point = a.position * w[0] + b.position * w[1] + c.position * w[2];
    normal = a.normal * w[0] + b.normal * w[1] + c.normal * w[2];
    const auto mix = [&](uint8_t x, uint8_t y, uint8_t z) {
        return ColorChannelToByte(float(x) / 255.0f * w[0] + float(y) / 255.0f * w[1] + float(z) / 255.0f * w[2]);
    };
    color = ColorRGBA32(mix(a.color.r, b.color.r, c.color.r), mix(a.color.g, b.color.g, c.color.g),
                        mix(a.color.b, b.color.b, c.color.b), mix(a.color.a, b.color.a, c.color.a));
}

void ShapeModule::StartOnMesh(const Matrix4x4f& startMatrix, const Vector3f& emitterScale, ParticleBuffer& store,
                              size_t firstIndex)
{
    // The emptiness tests also protect the modulo by vertexCount and the cache access in
    // SampleMeshTriangle. An empty triangle cache stops vertex placement as well.
    if (m_MeshReference == nullptr || m_VertexCache.empty() || m_TriangleCache.empty())
        return;
    const size_t count = store.Count();
    const uint32_t vertexCount = uint32_t(m_VertexCache.size());
    for (size_t i = firstIndex; i < count; ++i)
    {
        Vector3f point;
        Vector3f direction;
        ColorRGBA32 tint;
        if (placementMode == kMeshPlacementAtVertex)
        {
            // Each vertex is picked by index, regardless of area, so densely modelled regions emit
            // more particles.
            const ShapeVertex& vertex = m_VertexCache[m_Random.Next() % vertexCount];
            point = vertex.position;
            direction = vertex.normal;
            tint = vertex.color;
        }
        else
            SampleMeshTriangle(placementMode == kMeshPlacementOnEdge, point, direction, tint);
        ApplyToParticle(startMatrix, emitterScale, store, i, point, direction, m_Random, randomDirection);
        ColorRGBA32& c = store.color[i];
        // Multiplies the colour already in the store, alpha included, so the start colour must be
        // written before this runs.
        c = ColorRGBA32(Tint(c.r, tint.r), Tint(c.g, tint.g), Tint(c.b, tint.b), Tint(c.a, tint.a));
    }
}
