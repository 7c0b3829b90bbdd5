// dtNavMesh's box query over polygons and its own nearest-polygon search.

#include "Runtime/NavigationMesh/Core/NavMesh.h"
#include "Runtime/NavigationMesh/Core/NavMeshGeometry.h"

#include <algorithm>
#include <limits>

namespace
{
constexpr int kBatchSize = 32;

uint16_t QuantizeDown(float v)
{
    // Written as a negated test so that NaN lands here too, along with zero and negatives.
    if (!(v > 0.0f))
        return 0;
    // Must come before the cast, which would wrap larger values; 0xfffe is the highest even
    // result.
    if (v >= 65535.0f)
        return 0xfffe;
    return uint16_t(uint32_t(v) & 0xfffeu);
}

// Counterpart for the upper bound, giving odd values: 6.2 becomes 7.2, then 7, while 7.0 becomes
// 8, then 9. The result is above the input until the cap at 0xffff.
uint16_t QuantizeUp(float v)
{
    v += 1.0f;
    if (!(v > 0.0f))
        return 1;
    if (v >= 65535.0f)
        return 0xffff;
    return uint16_t(uint32_t(v) | 1u);
}

float ClampInto(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// Gathers hits of a single tile so the virtual callback runs once per 32 polygons instead of once
// per polygon. The arrays are refilled after each call, so a callback must copy what it wants to
// keep.
struct Batch
{
    NavPolyRef refs[kBatchSize];
    const NavPoly* polys[kBatchSize];
    int count = 0;

    void add(const dtMeshTile* tile, NavPolyRef ref, const NavPoly* poly, dtQueryCallback* callback)
    {
        refs[count] = ref;
        polys[count] = poly;
        if (++count == kBatchSize)
        {
            callback->process(tile, refs, polys, count);
            count = 0;
        }
    }
    // Delivers the remainder; without this last call up to 31 hits would be lost. An empty batch
    // makes no call.
    void flush(const dtMeshTile* tile, dtQueryCallback* callback)
    {
        if (count > 0)
            callback->process(tile, refs, polys, count);
        count = 0;
    }
};

// Keeps the closest polygon across all batches and tiles of one query. A best reference of 0 means
// nothing was accepted, and the center pointer is borrowed, so it has to outlive the query.
class NearestQuery final : public dtQueryCallback
{
public:
    NearestQuery(const dtNavMesh& mesh, const float* center) : m_Mesh(mesh), m_Center(center) {}

    void process(const dtMeshTile* tile, const NavPolyRef* refs, const NavPoly* const* polys, int count) override
    {
        for (int i = 0; i < count; ++i)
        {
            float closest[3];
            if (!m_Mesh.closestPointOnPolyInTile(tile, int(polys[i] - tile->polys), m_Center, closest))
                continue;
            const float d = navVdistSqr(m_Center, closest);
            // Strict comparison: of two equally distant polygons the first one reported stays.
            if (d < m_BestDistance)
            {
                m_BestDistance = d;
                m_BestRef = refs[i];
                navVcopy(m_BestPoint, closest);
            }
        }
    }

    const dtNavMesh& m_Mesh;
    const float* m_Center;
    NavPolyRef m_BestRef = 0;
    float m_BestDistance = std::numeric_limits<float>::max();
    float m_BestPoint[3] = {0, 0, 0};
};
} // namespace

void dtNavMesh::queryPolygonsInTile(const dtMeshTile* tile, const float* qmin, const float* qmax,
                                    dtQueryCallback* callback) const
{
    Batch batch;
    const NavPolyRef base = getPolyRefBase(tile);
    const NavTileHeader& header = *tile->header;
    if (tile->bvTree != nullptr)
    {
        uint16_t bmin[3], bmax[3];
        for (int k = 0; k < 3; ++k)
        {
            // Clamping to the tile's bounds first keeps the offset between zero and the tile's
            // size, the span the tree's quantized coordinates are measured in.
            const float lo = ClampInto(qmin[k], header.bmin[k], header.bmax[k]) - header.bmin[k];
            const float hi = ClampInto(qmax[k], header.bmin[k], header.bmax[k]) - header.bmin[k];
            bmin[k] = QuantizeDown(lo * header.bvQuantFactor);
            bmax[k] = QuantizeUp(hi * header.bvQuantFactor);
        }
        int32_t i = 0;
        while (i < header.bvNodeCount)
        {
            const NavBVNode& node = tile->bvTree[i];
            const bool overlap = node.bmin[0] <= bmax[0] && node.bmax[0] >= bmin[0] && node.bmin[1] <= bmax[1] &&
                                 node.bmax[1] >= bmin[1] && node.bmin[2] <= bmax[2] && node.bmax[2] >= bmin[2];
            // A non-negative i is a leaf's polygon index; a negative one is the negated number of
            // nodes in the skipped subtree, counting the node itself.
            const bool leaf = node.i >= 0;
            if (leaf && overlap)
                batch.add(tile, base | NavPolyRef(node.i), &tile->polys[node.i], callback);
            // Nodes are stored depth first, so stepping by one enters an overlapping node's
            // children. A missed inner node jumps over them: at index 2 with i of -5 the walk
            // resumes at 7.
            if (overlap || leaf)
                ++i;
            else
                i += -node.i;
        }
    }
    else
    {
        // Without a tree every polygon's bounds are computed from its vertices and tested
        // unquantized; boxes that merely touch count as overlapping.
        for (int32_t i = 0; i < header.polyCount; ++i)
        {
            const NavPoly& poly = tile->polys[i];
            float bmin[3], bmax[3];
            navVcopy(bmin, &tile->verts[poly.verts[0] * 3]);
            navVcopy(bmax, bmin);
            for (int j = 1; j < poly.vertCount; ++j)
            {
                navVmin(bmin, &tile->verts[poly.verts[j] * 3]);
                navVmax(bmax, &tile->verts[poly.verts[j] * 3]);
            }
            if (qmin[0] <= bmax[0] && qmax[0] >= bmin[0] && qmin[1] <= bmax[1] && qmax[1] >= bmin[1] &&
                qmin[2] <= bmax[2] && qmax[2] >= bmin[2])
                batch.add(tile, base | NavPolyRef(i), &poly, callback);
        }
    }
    batch.flush(tile, callback);
}

NavStatus dtNavMesh::queryPolygons(const float* center, const float* extents, dtQueryCallback* callback) const
{
    float qmin[3], qmax[3];
    navVsub(qmin, center, extents);
    navVadd(qmax, center, extents);
    int minx, miny, maxx, maxy;
    calcTileLoc(qmin, &minx, &miny);
    calcTileLoc(qmax, &maxx, &maxy);
    // Limiting the range to the occupied tile coordinates keeps huge extents from visiting empty
    // cells. A box wholly outside leaves min above max, so neither loop runs and the result is
    // still success.
    minx = std::max(minx, m_MinTileX);
    miny = std::max(miny, m_MinTileY);
    maxx = std::min(maxx, m_MaxTileX);
    maxy = std::min(maxy, m_MaxTileY);
    const dtMeshTile* tiles[kMaxTilesPerCell];
    // 64-bit counters let the loops end even if the upper bound is the largest int, where an int
    // counter would overflow.
    for (int64_t y = miny; y <= maxy; ++y)
        for (int64_t x = minx; x <= maxx; ++x)
        {
            const int count = getTilesAt(int(x), int(y), tiles, kMaxTilesPerCell);
            for (int i = 0; i < count; ++i)
                queryPolygonsInTile(tiles[i], qmin, qmax, callback);
        }
    return kNavSuccess;
}

// Measures against the detail triangles, so the result lies on the detailed surface. Returns false
// and leaves closest unwritten when the polygon has no triangles.
bool dtNavMesh::closestPointOnPolyInTile(const dtMeshTile* tile, int polyIndex, const float* pos,
                                         float* closest) const
{
    const NavPoly& poly = tile->polys[polyIndex];
    const NavDetailMesh& dm = tile->detailMeshes[polyIndex];
    float best = std::numeric_limits<float>::max();
    bool found = false;
    for (int j = 0; j < dm.triCount; ++j)
    {
        const NavDetailTri& tri = tile->detailTris[dm.triBase + uint32_t(j)];
        const float* v[3];
        // Corner numbers below vertCount name the polygon's own vertices, the rest its extra
        // detail vertices: with 5 vertices, corner 7 is detail vertex vertBase + 2.
        for (int k = 0; k < 3; ++k)
            v[k] = tri.v[k] < poly.vertCount ? &tile->verts[poly.verts[tri.v[k]] * 3]
                                             : &tile->detailVerts[(dm.vertBase + (tri.v[k] - poly.vertCount)) * 3];
        float point[3];
        closestPtPointTriangle(point, pos, v[0], v[1], v[2]);
        const float d = navVdistSqr(pos, point);
        if (!found || d < best)
        {
            best = d;
            navVcopy(closest, point);
            found = true;
        }
    }
    return found;
}

// Unfiltered search by straight 3D distance. When nothing is found it returns 0 and nearestPt
// keeps its old content.
NavPolyRef dtNavMesh::findNearestPoly(const float* center, const float* extents, float* nearestPt) const
{
    NearestQuery query(*this, center);
    queryPolygons(center, extents, &query);
    if (nearestPt != nullptr && query.m_BestRef != 0)
        navVcopy(nearestPt, query.m_BestPoint);
    return query.m_BestRef;
}
