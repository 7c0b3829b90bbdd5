/*
 * Builds billboard quads for lists of trees and keeps one cached mesh per instance-tree leaf.
 * GenerateTreeBillboardMesh writes the vertices, with all corners of a quad at the tree's pivot
 * and the offsets that open it up in the UV channels. For a leaf, EnsureCellBillboardMesh must
 * come first: it makes the mesh without indices and sets sortedSector to -1, and
 * SortCellBillboards then supplies the index list. Later sorts replace indices only, so quad k has
 * to stay tied to entry k of the leaf's instance list.
 */
#include "Runtime/TerrainSystem/TreeBillboards.h"

#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlatformServices/Math/Vector2.h"
#include "Runtime/TerrainSystem/TreeDatabase.h"
#include "Runtime/TerrainSystem/TreeInstanceTree.h"

#include <algorithm>
#include <utility>

namespace
{
constexpr int kBillboardHideFlags = 61;
// Quads a mesh can hold: it takes fewer than 65536 vertices (all reached by 16-bit indices);
// trees past them get no billboard.
constexpr size_t kMaxBillboardQuads = (65536 - 1) / 4;

// Indexed by xs + 3 * zs from GetTreeBillboardSector: x grows along a row, z falls from row to
// row. The vectors are not normalised, which is enough for comparing keys within one sector.
const Vector3f kSectorDirections[9] = {Vector3f(-1, 0, 1),  Vector3f(0, 0, 1),  Vector3f(1, 0, 1),
                                       Vector3f(-1, 0, 0),  Vector3f(0, 0, 0),  Vector3f(1, 0, 0),
                                       Vector3f(-1, 0, -1), Vector3f(0, 0, -1), Vector3f(1, 0, -1)};

void SetQuadIndices(Mesh& mesh, const std::vector<uint16_t>& indices)
{
    if (mesh.GetSubMeshCount() == 0)
        mesh.SetSubMeshCount(1, false);
    // Every quad's vertices sit at its pivot: the sub-mesh takes the mesh's bounds.
    mesh.SetIndices(0, indices.data(), uint32_t(indices.size()), kPrimitiveTriangles,
                    kMeshIndices16Bit | kMeshIndicesWholeRange);
}

// Quad k: two triangles over vertices 4k .. 4k + 3.
void AppendQuad(std::vector<uint16_t>& indices, size_t k)
{
    // Fits 16 bits because of the quad limit: the last k is 16382, giving v = 65528 and a highest
    // index of 65531.
    const uint16_t v = uint16_t(4 * k);
    const uint16_t quad[6] = {v, uint16_t(v + 1), uint16_t(v + 2), uint16_t(v + 2), uint16_t(v + 1), uint16_t(v + 3)};
    indices.insert(indices.end(), quad, quad + 6);
}
} // namespace

void GenerateTreeBillboardMesh(Mesh& mesh, const TreeBillboardSource& source, const std::vector<uint32_t>& instances,
                               bool withIndices)
{
    if (source.database == nullptr)
        return;
    const std::vector<TreeInstance>& all = source.database->GetInstances();
    const std::vector<TreeDatabase::Prototype>& prototypes = source.database->GetPrototypes();
    const size_t count = std::min(instances.size(), kMaxBillboardQuads);
    std::vector<Vector3f> positions(4 * count);
    std::vector<ColorRGBA32> colors(4 * count);
    std::vector<Vector2f> uv0(4 * count), uv1(4 * count);
    MinMaxAABB bounds;
    for (size_t k = 0; k < count; ++k)
    {
        // Neither lookup is range-checked: listed indices must be valid for the database, and each
        // tree's index must name a prototype. Only the rectangle may be missing, in which case a
        // default one is used.
        const TreeInstance& instance = all[instances[k]];
        const TreeDatabase::Prototype& prototype = prototypes[size_t(instance.index)];
        const Rectf rect = source.rectangles != nullptr && size_t(instance.index) < source.rectangles->size()
                               ? (*source.rectangles)[size_t(instance.index)]
                               : Rectf();
        const float width = prototype.treeWidth;
        const float height = prototype.treeHeight;
        const float top = prototype.treeVisibleHeight;
        // The quad is sized as a square on the larger side, with the excess height split evenly
        // above and below. For width 12, height 10, visible height 9 and scales of 1, largest is
        // 12, bottom is -(1 + 1) = -2 and upper is 9 + 1 = 10, a span of 12.
        const float largest = std::max(height, width);
        const Vector3f p = TreeInstanceWorldPosition(instance.position, source.origin, source.size);
        const ColorRGBAf tint = instance.color.ToColorRGBAf();
        const ColorRGBAf light = instance.lightmapColor.ToColorRGBAf();
        const ColorRGBA32 color =
            ColorRGBA32::FromColorRGBAf(ColorRGBAf(tint.r * light.r, tint.g * light.g, tint.b * light.b, tint.a * light.a));
        const float halfSpan = 0.5f * instance.widthScale * largest;
        const float halfWidth = 0.5f * width * instance.widthScale;
        const float bottom = -instance.heightScale * ((height - top) + (largest - height) * 0.5f);
        const float upper = instance.heightScale * (top + (largest - height) * 0.5f);
        for (int corner = 0; corner < 4; ++corner)
        {
            const size_t v = 4 * k + size_t(corner);
            const bool right = corner == 1 || corner == 3;
            const bool high = corner >= 2;
            positions[v] = p;
            colors[v] = color;
            // Only x of UV0 is an atlas coordinate; its y carries the half span. UV1 holds the
            // corner's sideways and vertical offset from the pivot.
            uv0[v] = Vector2f(right ? rect.x + rect.width : rect.x, high ? halfSpan : -halfSpan);
            uv1[v] = Vector2f(right ? halfWidth : -halfWidth, high ? upper : bottom);
        }
        // The bounds follow the tree itself, without the square's padding. With height 10, visible
        // height 9 and scale 1 the centre lies 4 above the pivot and the box runs from -1 to 9.
        const Vector3f center(p.x, p.y + instance.heightScale * (top - height * 0.5f), p.z);
        const Vector3f extent(halfWidth, 0.5f * height * instance.heightScale, halfWidth);
        bounds.Encapsulate(center - extent);
        bounds.Encapsulate(center + extent);
    }
    mesh.Clear(false);
    const uint32_t vertexCount = uint32_t(positions.size());
    mesh.SetVertices(positions.data(), vertexCount);
    mesh.SetColors32(colors.data(), vertexCount);
    mesh.SetUVs(0, uv0.data(), vertexCount);
    mesh.SetUVs(1, uv1.data(), vertexCount);
    // Set by hand because the vertices are bare pivots and would give too small a box. An empty
    // list gets a zero box, as nothing was encapsulated.
    mesh.SetBounds(count > 0 ? AABB(bounds.GetCenter(), bounds.GetExtent()) : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)));
    if (withIndices)
    {
        std::vector<uint16_t> indices;
        indices.reserve(6 * count);
        for (size_t k = 0; k < count; ++k)
            AppendQuad(indices, k);
        SetQuadIndices(mesh, indices);
    }
}

int GetTreeBillboardSector(const Vector3f& cameraPosition, const AABB& bounds)
{
    const Vector3f low = bounds.GetMin();
    const Vector3f high = bounds.GetMax();
    // Height is ignored. For a leaf spanning 0 to 10 in x and z, a camera at x = -5, z = 20 gives
    // xs = 0 and zs = 0, so sector 0 with direction (-1, 0, 1).
    const int xs = cameraPosition.x <= low.x ? 0 : (cameraPosition.x > high.x ? 2 : 1);
    const int zs = cameraPosition.z > high.z ? 0 : (cameraPosition.z <= low.z ? 2 : 1);
    return xs + 3 * zs;
}

const Vector3f& GetTreeBillboardSectorDirection(int sector)
{
    return kSectorDirections[std::clamp(sector, 0, 8)];
}

void EnsureCellBillboardMesh(TreeInstanceTreeNode& leaf, const TreeBillboardSource& source)
{
    if (leaf.meshUse == 0)
    {
        // A mesh left from earlier use is destroyed before its replacement is made; while meshUse
        // is non-zero the existing mesh is kept.
        if (leaf.billboardMesh != nullptr)
            DestroySingleObject(leaf.billboardMesh);
        auto* mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->Reset();
        mesh->SetHideFlags(kBillboardHideFlags);
        mesh->SetName("tree billboard");
        GenerateTreeBillboardMesh(*mesh, source, leaf.instances, false);
        leaf.billboardMesh = mesh;
        // Matches no sector from 0 to 8, so the next sort cannot return early and leave the new
        // mesh without indices.
        leaf.sortedSector = -1;
    }
    leaf.meshUse = 1;
}

void SortCellBillboards(TreeInstanceTreeNode& leaf, const TreeBillboardSource& source)
{
    if (leaf.billboardMesh == nullptr || source.database == nullptr || leaf.currentSector == leaf.sortedSector)
        return;
    leaf.sortedSector = leaf.currentSector;
    const std::vector<TreeInstance>& all = source.database->GetInstances();
    const Vector3f& direction = GetTreeBillboardSectorDirection(leaf.currentSector);
    std::vector<std::pair<float, size_t>> order;
    order.reserve(leaf.instances.size());
    // The same cap as in the generator, so no index refers to a quad that was never built. In
    // sector 5, direction (1, 0, 0), trees at x = 0.2 and 0.8 get those values as keys and the one
    // at 0.2 is drawn first.
    for (size_t k = 0; k < std::min(leaf.instances.size(), kMaxBillboardQuads); ++k)
        order.emplace_back(Dot(direction, all[leaf.instances[k]].position), k);
    // Smallest keys lie farthest from the camera's side: drawn first.
    if (leaf.currentSector != 4)
        std::stable_sort(order.begin(), order.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<uint16_t> indices;
    indices.reserve(6 * order.size());
    for (const auto& [key, k] : order)
        AppendQuad(indices, k);
    SetQuadIndices(*leaf.billboardMesh, indices);
}
