/*
 * Answers height, normal and bounds queries on a terrain's grid of height samples, and feeds the
 * same samples to rendering and physics. Queries read samples through GetHeight, which clamps to
 * the border; the neighbor variants first step into the adjoining terrain. Patch queries use a
 * pyramid in which each level halves the patches per side, stored finest level first. The object
 * also holds the physics height field and an intrusive list of colliders, which AfterLoad rebuilds
 * once the field is new. An invalid layout makes heights and patch queries return zero values.
 */
#include "Runtime/TerrainSystem/Heightmap.h"

#include "Runtime/MeshRendering/PhysicsHeightField.h"
#include "Runtime/MeshRendering/PhysicsModule.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/PlatformServices/Math/AABB.h"

#include <algorithm>
#include <cmath>

namespace
{
// Samples stand for s * scale.y / 32766 (not 32767).
constexpr float kHeightDivisor = 32766.0f;
// A patch has 16 cells, so 17 vertices, along each side at every level; coarser levels only space
// them wider.
constexpr int kPatchCells = 16;
constexpr int kMaximumLevels = 12;

// Patches of levels 0..levels: sum of 4^(levels - k).
int64_t PyramidPatchCount(int levels)
{
    // For levels = 2 this is 16 + 4 + 1 = 21.
    int64_t total = 0;
    for (int k = 0; k <= levels; ++k)
        total += int64_t(1) << (2 * (levels - k));
    return total;
}
} // namespace

// Does nothing for a link that is in no list, so it may be called repeatedly.
void HeightmapColliderLink::Unlink()
{
    if (m_List != nullptr)
        m_List->RemoveCollider(*this);
}

Heightmap::Heightmap(TerrainData* owner) : m_Owner(owner) {}

// RemoveCollider moves m_FirstCollider on to the next link, which is what ends the loop.
Heightmap::~Heightmap()
{
    // The colliders stay alive; they only lose their place in the list.
    while (m_FirstCollider != nullptr)
        RemoveCollider(*m_FirstCollider);
    ReleasePhysicsHeightField();
}

// True only when nothing at all is stored. CheckLoadedLayout rejects such a heightmap, as a width
// of 0 can never match 16 * 2^levels + 1.
bool Heightmap::IsEmpty() const
{
    return m_Width == 0 && m_Height == 0 && m_Heights.empty() && m_PrecomputedError.empty() &&
           m_MinMaxPatchHeights.empty();
}

// Everything follows from m_Levels, which is range-checked first because it is used as a shift
// count. For 5 levels the edge is 512 cells, so width and height must be 513, with 263169 samples,
// 1365 patch errors and 2730 min/max values. The first mismatch is returned; an empty string means
// the sizes agree.
std::string Heightmap::CheckLoadedLayout() const
{
    if (m_Levels < 0 || m_Levels > kMaximumLevels)
        return "m_Levels is " + std::to_string(m_Levels) + ", not within 0..12";
    const int64_t edge = int64_t(kPatchCells) << m_Levels;
    if (int64_t(m_Width) - 1 != edge)
        return "m_Width is " + std::to_string(m_Width) + ", not " + std::to_string(edge + 1) + " for m_Levels " +
               std::to_string(m_Levels);
    if (int64_t(m_Height) - 1 != edge)
        return "m_Height is " + std::to_string(m_Height) + ", not " + std::to_string(edge + 1) + " for m_Levels " +
               std::to_string(m_Levels);
    const uint64_t samples = uint64_t(m_Width) * uint64_t(m_Height);
    if (m_Heights.size() != samples)
        return "m_Heights holds " + std::to_string(m_Heights.size()) + " samples, not " + std::to_string(samples);
    const uint64_t patches = uint64_t(PyramidPatchCount(m_Levels));
    if (m_PrecomputedError.size() != patches)
        return "m_PrecomputedError holds " + std::to_string(m_PrecomputedError.size()) + " values, not " +
               std::to_string(patches);
    if (m_MinMaxPatchHeights.size() != 2 * patches)
        return "m_MinMaxPatchHeights holds " + std::to_string(m_MinMaxPatchHeights.size()) + " values, not " +
               std::to_string(2 * patches);
    return std::string();
}

// Coordinates past the border read the nearest edge sample. A raw sample of 16383 with m_Scale.y =
// 600 gives 300.
float Heightmap::GetHeight(int x, int z) const
{
    if (!m_LayoutValid || m_Width <= 0 || m_Height <= 0 || m_Heights.size() < size_t(m_Width) * size_t(m_Height))
        return 0.0f;
    x = std::clamp(x, 0, m_Width - 1);
    z = std::clamp(z, 0, m_Height - 1);
    return float(RawSample(x, z)) * m_Scale.y / kHeightDivisor;
}

// Resolves x first and then z, following the neighbor records of the terrain it has reached, so a
// corner is found through the side neighbor's own top or bottom. Where a neighbor is missing the
// coordinate stays out of range and the final GetHeight clamps it.
float Heightmap::GetHeightWithNeighbors(int x, int z, const TerrainNeighbors& neighbors) const
{
    const Heightmap* current = this;
    const TerrainNeighbors* record = &neighbors;
    auto step = [&](const ITerrainNeighbor* neighbor) -> const Heightmap* {
        if (neighbor == nullptr)
            return nullptr;
        return neighbor->GetNeighborHeightmap();
    };
    // Adjoining terrains share their border samples, hence the width - 1: with a left neighbor 513
    // wide, x = -1 becomes 511, because its column 512 is this terrain's column 0.
    if (x < 0)
        if (const Heightmap* next = step(record->left))
        {
            current = next;
            x += next->m_Width - 1;
            record = &record->left->GetNeighbors();
        }
    if (x >= current->m_Width)
        if (const Heightmap* next = step(record->right))
        {
            // The shift uses the width of the terrain being left, so it must come before current
            // changes. With width 513, x = 513 becomes 1.
            x += 1 - current->m_Width;
            current = next;
            record = &record->right->GetNeighbors();
        }
    if (z < 0)
        if (const Heightmap* next = step(record->bottom))
        {
            current = next;
            z += next->m_Height - 1;
            record = &record->bottom->GetNeighbors();
        }
    if (z >= current->m_Height)
        if (const Heightmap* next = step(record->top))
        {
            z += 1 - current->m_Height;
            current = next;
        }
    return current->GetHeight(x, z);
}

// u and v are fractions of the terrain's extent. Each cell is two triangles split along the
// diagonal from (ix, iz) to (ix + 1, iz + 1), and the height lies on the plane of the one
// containing the point. With h00 = 0, h10 = 10, h11 = 20, tx = 0.75 and tz = 0.25 the result is
// 7.5 + 2.5 = 10. At u = 1 the sample at ix + 1 is clamped to the last column.
float Heightmap::GetInterpolatedHeight(float u, float v) const
{
    const float fx = u * float(m_Width - 1);
    const float fz = v * float(m_Height - 1);
    const int ix = int(fx);
    const int iz = int(fz);
    const float tx = fx - float(ix);
    const float tz = fz - float(iz);
    const float h00 = GetHeight(ix, iz);
    if (tx > tz)
    {
        const float h10 = GetHeight(ix + 1, iz);
        const float h11 = GetHeight(ix + 1, iz + 1);
        return h00 + tx * (h10 - h00) + tz * (h11 - h10);
    }
    const float h01 = GetHeight(ix, iz + 1);
    const float h11 = GetHeight(ix + 1, iz + 1);
    return h00 + tx * (h11 - h01) + tz * (h01 - h00);
}

namespace
{
// The weights add up to 4 over a span of two samples, so gx and gz are 8 times the height change
// per sample, which is why y is 8. A rise of 1 per sample with scale.x = 2 gives (-4, 8, 0), a
// slope of 0.5. The length is never below 8, so the division cannot be by zero.
template <class HeightAt> Vector3f SobelNormal(int x, int z, const Vector3f& scale, HeightAt h)
{
    const float gx = (h(x + 1, z - 1) + 2.0f * h(x + 1, z) + h(x + 1, z + 1)) -
                     (h(x - 1, z - 1) + 2.0f * h(x - 1, z) + h(x - 1, z + 1));
    const float gz = (h(x - 1, z + 1) + 2.0f * h(x, z + 1) + h(x + 1, z + 1)) -
                     (h(x - 1, z - 1) + 2.0f * h(x, z - 1) + h(x + 1, z - 1));
    const Vector3f n(-gx / scale.x, 8.0f, -gz / scale.z);
    return n / std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
}
} // namespace

// At the border the clamped samples repeat the edge, which flattens the slope there.
Vector3f Heightmap::CalculateNormalSobel(int x, int z) const
{
    return SobelNormal(x, z, m_Scale, [this](int sx, int sz) { return GetHeight(sx, sz); });
}

// Reads real samples across the border, so that normals on both sides of a seam can agree.
Vector3f Heightmap::CalculateNormalSobelWithNeighbors(int x, int z, const TerrainNeighbors& neighbors) const
{
    return SobelNormal(x, z, m_Scale,
                       [this, &neighbors](int sx, int sz) { return GetHeightWithNeighbors(sx, sz, neighbors); });
}

// Blends the unit normals of the cell's four corners, first along x and then along z. The blend is
// usually shorter than 1, so it is normalized again; a zero blend is returned as zero.
Vector3f Heightmap::GetInterpolatedNormal(float u, float v) const
{
    const float fx = u * float(m_Width - 1);
    const float fz = v * float(m_Height - 1);
    const int ix = int(fx);
    const int iz = int(fz);
    const float tx = fx - float(ix);
    const float tz = fz - float(iz);
    const Vector3f n00 = CalculateNormalSobel(ix, iz);
    const Vector3f n10 = CalculateNormalSobel(ix + 1, iz);
    const Vector3f n01 = CalculateNormalSobel(ix, iz + 1);
    const Vector3f n11 = CalculateNormalSobel(ix + 1, iz + 1);
    const Vector3f a = n00 + (n10 - n00) * tx;
    const Vector3f b = n01 + (n11 - n01) * tx;
    const Vector3f n = a + (b - a) * tz;
    const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (length == 0.0f)
        return Vector3f(0.0f, 0.0f, 0.0f);
    return n / length;
}

// m_Scale.x and m_Scale.z are the spacing between samples, while m_Scale.y is the full height: 513
// samples spaced 2 apart span 1024.
Vector3f Heightmap::GetSize() const
{
    return Vector3f(float(m_Width - 1) * m_Scale.x, m_Scale.y, float(m_Height - 1) * m_Scale.z);
}

// Skips all finer levels, then indexes row by row. With m_Levels = 2, level 0 takes 0..15, level 1
// takes 16..19 and level 2 takes 20, so patch (1, 1) of level 1 is 16 + 1 + 2 = 19. The arguments
// are not checked here; callers use IsPatchInPyramid first.
int Heightmap::GetPatchIndex(int x, int z, int level) const
{
    int index = 0;
    for (int i = 0; i < level; ++i)
        index += 1 << (2 * (m_Levels - i));
    return index + x + z * (1 << (m_Levels - level));
}

int Heightmap::GetTotalPatchCount() const
{
    return m_LayoutValid ? int(PyramidPatchCount(m_Levels)) : 0;
}

bool Heightmap::IsPatchInPyramid(int x, int z, int level) const
{
    if (!m_LayoutValid || level < 0 || level > m_Levels)
        return false;
    const int side = 1 << (m_Levels - level);
    return x >= 0 && z >= 0 && x < side && z < side;
}

float Heightmap::GetPatchError(int x, int z, int level) const
{
    if (!IsPatchInPyramid(x, z, level))
        return 0.0f;
    return m_PrecomputedError[size_t(GetPatchIndex(x, z, level))];
}

// The stored minimum and maximum are fractions of m_Scale.y, two per patch. A completely flat
// patch still gets a half-height of 0.0001, so its box has some volume.
AABB Heightmap::GetPatchBounds(int x, int z, int level) const
{
    if (!IsPatchInPyramid(x, z, level))
        return AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    const float span = float(kPatchCells * (1 << level));
    const float x0 = float(x) * span * m_Scale.x;
    const float x1 = float(x + 1) * span * m_Scale.x;
    const float z0 = float(z) * span * m_Scale.z;
    const float z1 = float(z + 1) * span * m_Scale.z;
    const size_t index = size_t(GetPatchIndex(x, z, level));
    const float lo = m_MinMaxPatchHeights[2 * index] * m_Scale.y;
    const float hi = m_MinMaxPatchHeights[2 * index + 1] * m_Scale.y;
    return AABB(Vector3f((x0 + x1) * 0.5f, (lo + hi) * 0.5f, (z0 + z1) * 0.5f),
                Vector3f((x1 - x0) * 0.5f, std::max((hi - lo) * 0.5f, 0.0001f), (z1 - z0) * 0.5f));
}

// The top level is a single patch that covers the whole terrain.
AABB Heightmap::GetBounds() const
{
    return GetPatchBounds(0, 0, m_Levels);
}

// Writes 17 * 17 vertices with z running fastest; index data must assume that order. Strides are
// in bytes, so the outputs may be interleaved in one buffer, and a null output is skipped. A patch
// outside the pyramid writes nothing.
void Heightmap::FillPatchVertices(Vector3f* positions, size_t positionStride, Vector3f* normals, size_t normalStride,
                                  float* uvs, size_t uvStride, int x, int z, int level,
                                  const TerrainNeighbors& neighbors) const
{
    if (!IsPatchInPyramid(x, z, level))
        return;
    const int skip = 1 << level;
    auto* position = reinterpret_cast<uint8_t*>(positions);
    auto* normal = reinterpret_cast<uint8_t*>(normals);
    auto* uv = reinterpret_cast<uint8_t*>(uvs);
    const float uScale = 1.0f / float(m_Width - 1);
    const float vScale = 1.0f / float(m_Height - 1);
    for (int i = 0; i <= kPatchCells; ++i)
        for (int j = 0; j <= kPatchCells; ++j)
        {
            // Coarser levels skip samples: patch x = 1 at level 2 runs from sample 64 to 128 in
            // steps of 4, sharing its border samples with the next patch.
            const int sx = (x * kPatchCells + i) * skip;
            const int sz = (z * kPatchCells + j) * skip;
            if (position != nullptr)
            {
                *reinterpret_cast<Vector3f*>(position) =
                    Vector3f(float(sx) * m_Scale.x, GetHeight(sx, sz), float(sz) * m_Scale.z);
                position += positionStride;
            }
            if (uv != nullptr)
            {
                auto* out = reinterpret_cast<float*>(uv);
                out[0] = float(sx) * uScale;
                out[1] = float(sz) * vScale;
                uv += uvStride;
            }
            if (normal != nullptr)
            {
                *reinterpret_cast<Vector3f*>(normal) = CalculateNormalSobelWithNeighbors(sx, sz, neighbors);
                normal += normalStride;
            }
        }
}

// Created on first use. The result is still null without a physics module or with an invalid
// layout, and this object keeps the reference that it later releases.
PhysicsHeightField* Heightmap::GetPhysicsHeightField()
{
    if (m_HeightField == nullptr)
        CreatePhysicsHeightField();
    return m_HeightField;
}

void Heightmap::ReleasePhysicsHeightField()
{
    if (m_HeightField != nullptr)
    {
        m_HeightField->Release();
        m_HeightField = nullptr;
    }
}

// Without a physics module the method returns before the release, so an existing field is kept;
// with one, the old field goes even if no new one can be made.
void Heightmap::CreatePhysicsHeightField()
{
    IPhysics* module = GetPhysicsModule();
    if (module == nullptr)
        return;
    ReleasePhysicsHeightField();
    if (!m_LayoutValid || m_Width <= 0 || m_Height <= 0)
        return;
    // Rows run along x and columns along z, so x is the outer loop. The cast through uint16_t
    // keeps a negative sample out of the upper bits: -1 is packed as 0x0000FFFF before bit 23 is
    // set.
    std::vector<uint32_t> samples(size_t(m_Width) * size_t(m_Height));
    size_t at = 0;
    for (int x = 0; x < m_Width; ++x)
        for (int z = 0; z < m_Height; ++z)
            samples[at++] = uint32_t(uint16_t(RawSample(x, z))) | (1u << 23);
    PhysicsHeightFieldDesc desc;
    desc.rows = uint32_t(m_Width);
    desc.columns = uint32_t(m_Height);
    desc.format = 1;
    desc.sampleStride = 4;
    // Points into a local vector, so it is valid only until this method returns.
    desc.samples = samples.data();
    desc.thickness = -m_Thickness;
    desc.convexEdgeThreshold = 4.0f;
    desc.flags = 0;
    m_HeightField = module->CreateHeightField(desc);
}

// The height field is replaced before any collider rebuilds, so one that asks for it during
// RebuildShape gets the loaded samples.
void Heightmap::AfterLoad()
{
    CreatePhysicsHeightField();
    // The next node is read before the call: a collider may unlink itself while it rebuilds.
    for (HeightmapColliderLink* link = m_FirstCollider; link != nullptr;)
    {
        HeightmapColliderLink* next = link->m_Next;
        link->RebuildShape(0);
        link = next;
    }
}

// A link belongs to at most one list, so it leaves its old one first; it is then put at the front.
void Heightmap::AddCollider(HeightmapColliderLink& link)
{
    if (link.m_List != nullptr)
        link.m_List->RemoveCollider(link);
    link.m_List = this;
    link.m_Previous = nullptr;
    link.m_Next = m_FirstCollider;
    if (m_FirstCollider != nullptr)
        m_FirstCollider->m_Previous = &link;
    m_FirstCollider = &link;
}

// Ignores a link that is not in this list, which would otherwise corrupt m_FirstCollider. All
// three fields are cleared so that the link can be added again.
void Heightmap::RemoveCollider(HeightmapColliderLink& link)
{
    if (link.m_List != this)
        return;
    if (link.m_Previous != nullptr)
        link.m_Previous->m_Next = link.m_Next;
    else
        m_FirstCollider = link.m_Next;
    if (link.m_Next != nullptr)
        link.m_Next->m_Previous = link.m_Previous;
    link.m_Previous = nullptr;
    link.m_Next = nullptr;
    link.m_List = nullptr;
}
