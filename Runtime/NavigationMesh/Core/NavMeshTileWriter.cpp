/*
 * Turns polygon outlines into a finished tile blob. Polygons gather in a list, and write() derives
 * everything else in steps that depend on each other: welding gives the vertex indices by which
 * shared edges are matched, then come neighbour codes, detail triangles and the tile's bounds, and
 * last the BV tree, whose boxes are measured from those bounds. The sections are appended behind
 * the header in the order the byte swapping walks them. write() leaves the writer unchanged, so
 * more polygons can be added and the blob written again.
 */
#include "Runtime/NavigationMesh/Core/NavMeshTileWriter.h"

#include "Runtime/NavigationMesh/Core/NavMeshTileFormat.h"
#include "Runtime/NavigationMesh/Core/NavMeshTypes.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <utility>

namespace
{
using Vec3 = std::array<float, 3>;

struct BVItem
{
    uint16_t bmin[3];
    uint16_t bmax[3];
    int32_t poly;
};

// Lower bounds round down and upper bounds round up (QuantCeil), so a quantised box never shrinks
// below the real one inside the 16-bit range. The negated test also sends NaN to 0, and large
// values stop at 65535 before the cast could go out of range.
uint16_t QuantFloor(float v)
{
    if (!(v > 0.0f))
        return 0;
    return v >= 65535.0f ? 65535 : uint16_t(std::floor(v));
}

uint16_t QuantCeil(float v)
{
    if (!(v > 0.0f))
        return 0;
    return v >= 65535.0f ? 65535 : uint16_t(std::ceil(v));
}

// Writes the subtree for items [begin, end), which must not be empty, in depth-first order: the
// node, its left half, its right half. A leaf holds one polygon, so n items take 2n - 1 nodes. For
// three items the root is node 0 with i = -5, its left leaf node 1, and the right pair node 2 with
// i = -3 and leaves 3 and 4. Adding the negated i to a node's index skips its subtree.
void BuildBVTree(std::vector<BVItem>& items, int begin, int end, std::vector<NavBVNode>& nodes)
{
    const size_t at = nodes.size();
    nodes.push_back(NavBVNode{});
    NavBVNode& node = nodes[at];
    if (end - begin == 1)
    {
        std::memcpy(node.bmin, items[size_t(begin)].bmin, sizeof(node.bmin));
        std::memcpy(node.bmax, items[size_t(begin)].bmax, sizeof(node.bmax));
        node.i = items[size_t(begin)].poly;
        return;
    }
    uint16_t bmin[3] = {0xffff, 0xffff, 0xffff};
    uint16_t bmax[3] = {0, 0, 0};
    for (int i = begin; i < end; ++i)
        for (int k = 0; k < 3; ++k)
        {
            bmin[k] = std::min(bmin[k], items[size_t(i)].bmin[k]);
            bmax[k] = std::max(bmax[k], items[size_t(i)].bmax[k]);
        }
    int axis = 0;
    for (int k = 1; k < 3; ++k)
        if (bmax[k] - bmin[k] > bmax[axis] - bmin[axis])
            axis = k;
    // Sorts by min + max, twice the box centre, which avoids a division. The polygon index settles
    // ties, because std::sort keeps no order among equals and the same input should give the same
    // blob.
    std::sort(items.begin() + begin, items.begin() + end, [axis](const BVItem& a, const BVItem& b) {
        return a.bmin[axis] + a.bmax[axis] < b.bmin[axis] + b.bmax[axis] ||
               (a.bmin[axis] + a.bmax[axis] == b.bmin[axis] + b.bmax[axis] && a.poly < b.poly);
    });
    const int split = begin + (end - begin) / 2;
    BuildBVTree(items, begin, split, nodes);
    BuildBVTree(items, split, end, nodes);
    // Fetched again by index: the recursive calls grow the vector, which can move its storage and
    // leave the earlier reference dangling.
    NavBVNode& inner = nodes[at];
    std::memcpy(inner.bmin, bmin, sizeof(bmin));
    std::memcpy(inner.bmax, bmax, sizeof(bmax));
    inner.i = -int32_t(nodes.size() - at);
}

// True when p lies within 1e-4 of the segment a-b, seen from above; height is ignored. A segment
// of no length is treated as the point a.
bool OnPolygonEdge(const Vec3& p, const Vec3& a, const Vec3& b)
{
    const float ex = b[0] - a[0], ez = b[2] - a[2];
    const float len2 = ex * ex + ez * ez;
    float t = len2 > 0.0f ? ((p[0] - a[0]) * ex + (p[2] - a[2]) * ez) / len2 : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    const float dx = a[0] + ex * t - p[0], dz = a[2] + ez * t - p[2];
    return dx * dx + dz * dz < 1e-8f;
}

// Copies the object's bytes as they lie in memory, so T must be trivially copyable and have
// exactly the blob's layout.
template <class T> void Append(std::vector<unsigned char>& out, const T& value)
{
    const size_t at = out.size();
    out.resize(at + sizeof(T));
    std::memcpy(out.data() + at, &value, sizeof(T));
}
} // namespace

NavMeshTileWriter::NavMeshTileWriter(int x, int y, float tileSize) : m_X(x), m_Y(y), m_TileSize(tileSize)
{
}

int NavMeshTileWriter::addPolygon(const NavTileWriterPolygon& polygon)
{
    assert(polygon.outline.size() >= 3 && polygon.outline.size() <= size_t(kNavVertsPerPoly));
    // The list may move when it grows, so a reference obtained from polygon() does not survive
    // this call.
    m_Polygons.push_back(polygon);
    return int(m_Polygons.size()) - 1;
}

int NavMeshTileWriter::addPolygon(std::initializer_list<std::array<float, 3>> outline, uint8_t area)
{
    NavTileWriterPolygon polygon;
    polygon.outline.assign(outline.begin(), outline.end());
    polygon.area = area;
    return addPolygon(polygon);
}

void NavMeshTileWriter::setBVTree(bool enabled, float quantFactor)
{
    m_BVTree = enabled;
    m_QuantFactor = quantFactor;
}

std::vector<unsigned char> NavMeshTileWriter::write() const
{
    // Welded vertices: equal positions share an index, so shared edges find each other.
    std::vector<Vec3> verts;
    // Welding needs exactly equal coordinates; positions that differ in the last bit remain two
    // vertices and their edges do not match.
    std::map<Vec3, uint16_t> vertIndex;
    std::vector<NavPoly> polys(m_Polygons.size());
    for (size_t p = 0; p < m_Polygons.size(); ++p)
    {
        const NavTileWriterPolygon& source = m_Polygons[p];
        NavPoly& poly = polys[p];
        // Outlines with fewer than six vertices leave slots unused; zeroing keeps those and the
        // reserved bytes the same in every run.
        std::memset(&poly, 0, sizeof(poly));
        poly.vertCount = uint8_t(source.outline.size());
        poly.area = source.area;
        // Area 3 gives flags 8. Areas from 32 up get no flag, since shifting a 32-bit value that
        // far is undefined.
        poly.flags = source.hasFlags ? source.flags : (source.area < 32 ? 1u << source.area : 0u);
        for (size_t j = 0; j < source.outline.size(); ++j)
        {
            auto [it, added] = vertIndex.emplace(source.outline[j], uint16_t(verts.size()));
            if (added)
                verts.push_back(source.outline[j]);
            poly.verts[j] = it->second;
        }
    }

    std::map<std::pair<uint16_t, uint16_t>, std::vector<std::pair<int, int>>> edges;
    for (size_t p = 0; p < polys.size(); ++p)
        for (int j = 0; j < polys[p].vertCount; ++j)
        {
            const uint16_t a = polys[p].verts[j];
            const uint16_t b = polys[p].verts[(j + 1) % polys[p].vertCount];
            // Neighbours walk a shared edge in opposite directions, so the key puts the smaller
            // index first to bring both under one entry.
            edges[{std::min(a, b), std::max(a, b)}].push_back({int(p), j});
        }
    // 64-bit: a tile at the largest coordinate has its far edge past the int range.
    const float x0 = float(m_X) * m_TileSize, x1 = float(int64_t(m_X) + 1) * m_TileSize;
    const float z0 = float(m_Y) * m_TileSize, z1 = float(int64_t(m_Y) + 1) * m_TileSize;
    // The border tolerance grows with the tile: 0.004 for a size of 40, and never under 0.0001.
    const float eps = 1e-4f * std::max(1.0f, m_TileSize);
    for (size_t p = 0; p < polys.size(); ++p)
        for (int j = 0; j < polys[p].vertCount; ++j)
        {
            const uint16_t a = polys[p].verts[j];
            const uint16_t b = polys[p].verts[(j + 1) % polys[p].vertCount];
            // The list includes this polygon's own edge, hence the test below. Entries were added
            // in polygon order, so the lowest other index wins when more than two polygons share
            // the edge.
            const auto& users = edges[{std::min(a, b), std::max(a, b)}];
            uint16_t code = 0;
            for (const auto& [other, otherEdge] : users)
                if (other != int(p))
                {
                    // Shifted by one because 0 means no neighbour: polygon 0 is stored as 1.
                    code = uint16_t(other + 1);
                    break;
                }
            // Only an edge without a neighbour can be a border edge, and both its ends must lie on
            // the same side. With m_X = 2 and a tile size of 10, an edge at x = 30 gets 0x8000 and
            // one at x = 20 gets 0x8004. Other edges keep 0.
            if (code == 0)
            {
                const Vec3& va = verts[a];
                const Vec3& vb = verts[b];
                if (std::fabs(va[0] - x1) < eps && std::fabs(vb[0] - x1) < eps)
                    code = kNavExtLink | 0;
                else if (std::fabs(va[2] - z1) < eps && std::fabs(vb[2] - z1) < eps)
                    code = kNavExtLink | 2;
                else if (std::fabs(va[0] - x0) < eps && std::fabs(vb[0] - x0) < eps)
                    code = kNavExtLink | 4;
                else if (std::fabs(va[2] - z0) < eps && std::fabs(vb[2] - z0) < eps)
                    code = kNavExtLink | 6;
            }
            polys[p].neis[j] = code;
        }

    std::vector<NavDetailMesh> detailMeshes(m_Polygons.size());
    std::vector<Vec3> detailVerts;
    std::vector<NavDetailTri> detailTris;
    for (size_t p = 0; p < m_Polygons.size(); ++p)
    {
        const NavTileWriterPolygon& source = m_Polygons[p];
        const int nv = int(source.outline.size());
        NavDetailMesh& dm = detailMeshes[p];
        // Both bases are taken before this polygon's data is appended, so they point at its first
        // entry.
        dm.vertBase = uint32_t(detailVerts.size());
        dm.triBase = uint32_t(detailTris.size());
        dm.vertCount = uint16_t(source.detailVerts.size());
        detailVerts.insert(detailVerts.end(), source.detailVerts.begin(), source.detailVerts.end());
        std::vector<std::array<uint16_t, 3>> tris = source.detailTris;
        // A five-sided outline becomes (0,1,2), (0,2,3) and (0,3,4).
        if (tris.empty())
            for (int i = 1; i + 1 < nv; ++i)
                tris.push_back({0, uint16_t(i), uint16_t(i + 1)});
        dm.triCount = uint16_t(tris.size());
        // Resolves a detail index to its position: for a quad, index 5 is source.detailVerts[1].
        auto position = [&](uint16_t index) -> const Vec3& {
            return index < nv ? source.outline[index] : source.detailVerts[size_t(index - nv)];
        };
        for (const auto& t : tris)
        {
            NavDetailTri tri{{t[0], t[1], t[2]}, 0};
            for (int e = 0; e < 3; ++e)
            {
                const Vec3& a = position(t[size_t(e)]);
                const Vec3& b = position(t[size_t((e + 1) % 3)]);
                for (int j = 0; j < nv; ++j)
                    if (OnPolygonEdge(a, source.outline[size_t(j)], source.outline[size_t((j + 1) % nv)]) &&
                        OnPolygonEdge(b, source.outline[size_t(j)], source.outline[size_t((j + 1) % nv)]))
                    {
                        // Each triangle edge has two bits, of which the lower marks an edge lying
                        // along the outline. A square's fan gives 1 + 4 = 5 for (0,1,2) and 4 + 16
                        // = 20 for (0,2,3); the diagonal stays clear in both.
                        tri.edgeFlags = uint16_t(tri.edgeFlags | (1u << (e * 2)));
                        break;
                    }
            }
            detailTris.push_back(tri);
        }
    }

    NavTileHeader header;
    std::memset(&header, 0, sizeof(header));
    header.magic = kNavMeshMagic;
    header.version = kNavMeshVersion;
    header.x = m_X;
    header.y = m_Y;
    header.reserved = m_Reserved;
    header.polyCount = int32_t(polys.size());
    header.vertCount = int32_t(verts.size());
    header.detailMeshCount = int32_t(detailMeshes.size());
    header.detailVertCount = int32_t(detailVerts.size());
    header.detailTriCount = int32_t(detailTris.size());
    for (int k = 0; k < 3; ++k)
    {
        // The inverted start makes the first vertex set both bounds; a tile without vertices gets
        // zeros instead.
        header.bmin[k] = verts.empty() ? 0.0f : std::numeric_limits<float>::max();
        header.bmax[k] = verts.empty() ? 0.0f : -std::numeric_limits<float>::max();
    }
    for (const std::vector<Vec3>* list : {&verts, &detailVerts})
        for (const Vec3& v : *list)
            for (int k = 0; k < 3; ++k)
            {
                header.bmin[k] = std::min(header.bmin[k], v[size_t(k)]);
                header.bmax[k] = std::max(header.bmax[k], v[size_t(k)]);
            }
    header.bvQuantFactor = m_QuantFactor;

    std::vector<NavBVNode> nodes;
    if (m_BVTree && !polys.empty())
    {
        std::vector<BVItem> items(polys.size());
        for (size_t p = 0; p < polys.size(); ++p)
        {
            Vec3 lo = verts[polys[p].verts[0]];
            Vec3 hi = lo;
            for (int j = 1; j < polys[p].vertCount; ++j)
                for (int k = 0; k < 3; ++k)
                {
                    lo[size_t(k)] = std::min(lo[size_t(k)], verts[polys[p].verts[j]][size_t(k)]);
                    hi[size_t(k)] = std::max(hi[size_t(k)], verts[polys[p].verts[j]][size_t(k)]);
                }
            for (int k = 0; k < 3; ++k)
            {
                // Measured from the tile's lower corner. With a corner at 10 and factor 10, a span
                // of 10.25 to 11.25 becomes 2 to 13.
                items[p].bmin[k] = QuantFloor((lo[size_t(k)] - header.bmin[k]) * m_QuantFactor);
                items[p].bmax[k] = QuantCeil((hi[size_t(k)] - header.bmin[k]) * m_QuantFactor);
            }
            items[p].poly = int32_t(p);
        }
        BuildBVTree(items, 0, int(items.size()), nodes);
    }
    // Known only once the tree is built, so the header must not be appended earlier.
    header.bvNodeCount = int32_t(nodes.size());

    std::vector<unsigned char> out;
    Append(out, header);
    for (const Vec3& v : verts)
        Append(out, v);
    for (const NavPoly& poly : polys)
        Append(out, poly);
    for (const NavDetailMesh& dm : detailMeshes)
        Append(out, dm);
    for (const Vec3& v : detailVerts)
        Append(out, v);
    for (const NavDetailTri& tri : detailTris)
        Append(out, tri);
    for (const NavBVNode& node : nodes)
        Append(out, node);
    assert(int64_t(out.size()) == navTileDataSize(header));
    if (m_Swapped)
    {
        // Sections first, while the header still reads in platform order.
        dtNavMeshDataSwapEndian(out.data(), out.size());
        dtNavMeshHeaderSwapEndian(out.data(), out.size());
    }
    return out;
}
