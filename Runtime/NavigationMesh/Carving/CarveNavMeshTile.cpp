/*
 * Cuts obstacle shapes out of a baked navigation mesh tile and packs what remains into a new tile
 * blob. Each shape becomes a set of points, then hull planes grown by the agent's radius and
 * height, then hulls that the tile's polygons are clipped against. This work is done relative to
 * the tile centre, which is added back when vertices are written. The detail triangles of an
 * output polygon are its baked ones, a plain fan or a clipped detail mesh, and the counting pass
 * and the writing pass must agree on which.
 */
#include "Runtime/NavigationMesh/Carving/CarveNavMeshTile.h"

#include "Runtime/NavigationMesh/Carving/DetailMesh.h"
#include "Runtime/NavigationMesh/Carving/DynamicMesh.h"
#include "Runtime/NavigationMesh/Core/NavMeshAllocation.h"
#include "Runtime/NavigationMesh/Core/NavMeshTileFormat.h"
#include "Runtime/NavigationMesh/Core/ObstacleOutline.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr float kBoxWidening = 1.415f;
constexpr float kOutlineSimplify = 0.1f;
// Compared with |n.y| of a unit normal, this is a lean of about 10 degrees from the vertical.
constexpr float kLeaningCosine = 0.9848077f;
constexpr float kNormalTolerance = 1e-5f;
constexpr float kBorderTolerance = 0.01f;
constexpr float kWeldFactor = 6.103515625e-5f; // 2^-14
constexpr float kPi = 3.14159265358979f;

// Writes the shape's hull points relative to center and returns their number: 8 for kind 1, 34 for
// kind 0, and 0 for any other kind, which the caller skips. The buffer must hold 34.
int ShapePoints(Vector3f* points, const CarveShape& shape, const Vector3f& center)
{
    const Vector3f rel = shape.center - center;
    if (shape.kind == 1)
    {
        for (int i = 0; i < 8; ++i)
        {
            // The three low bits of i choose the corner: i = 5 is binary 101 and gives +x, -y, +z.
            const float sx = (i & 1) ? 1.0f : -1.0f;
            const float sy = (i & 2) ? 1.0f : -1.0f;
            const float sz = (i & 4) ? 1.0f : -1.0f;
            points[i] = rel + shape.xAxis * (sx * shape.extents.x) + shape.yAxis * (sy * shape.extents.y) +
                        shape.zAxis * (sz * shape.extents.z);
        }
        return 8;
    }
    if (shape.kind != 0)
        return 0;
    // A round shape is a straight middle part of half height hc with a cap of radius r at each
    // end. Extents (0.5, 1, 0.5) give r = 0.5 and hc = 0.5. A shape no taller than it is wide gets
    // hc = 0, a ball.
    const float r = std::max(shape.extents.x, shape.extents.z);
    const float hc = std::max(shape.extents.y - r, 0.0f);
    // The corners of the eight-sided ring are pushed outwards: rc times the cosine of 22.5 degrees
    // is about r, so the sides of the ring touch the circle instead of cutting into it.
    const float rc = 1.08239f * r;
    const float r45 = 0.707107f * rc;
    int n = 0;
    // Eight directions 45 degrees apart, with four points each, make 32; the two poles after the
    // loop bring the total to 34.
    for (int i = 0; i < 8; ++i)
    {
        const float a = float(i) * 0.125f * kPi * 2.0f;
        const Vector3f dir = shape.xAxis * std::cos(a) + shape.zAxis * std::sin(a);
        points[n++] = rel + dir * rc - shape.yAxis * hc;
        points[n++] = rel + dir * rc + shape.yAxis * hc;
        points[n++] = rel + dir * r45 - shape.yAxis * (r45 + hc);
        points[n++] = rel + dir * r45 + shape.yAxis * (r45 + hc);
    }
    points[n++] = rel - shape.yAxis * (rc + hc);
    points[n++] = rel + shape.yAxis * (rc + hc);
    return n;
}

bool OnBound(float a, float b, float bound)
{
    return std::fabs(a - bound) < kBorderTolerance && std::fabs(b - bound) < kBorderTolerance;
}

// Returns the code of the tile side that edge a-b lies on, or 0 for an edge inside the tile. Both
// ends must be near the side, and the edge must run in the direction expected there. With bmax[0]
// = 10, an edge from (10, 0, 4) to (10, 0, 2) has dz = -2 and gives 0x8000. The points must be in
// the header's coordinates, not relative to the centre.
uint16_t BorderCode(const float* a, const float* b, const NavTileHeader& header)
{
    const float dz = b[2] - a[2];
    const float dx = b[0] - a[0];
    if (dz < 0.0f && OnBound(a[0], b[0], header.bmax[0]))
        return 0x8000;
    if (dx > 0.0f && OnBound(a[2], b[2], header.bmax[2]))
        return 0x8002;
    if (dz > 0.0f && OnBound(a[0], b[0], header.bmin[0]))
        return 0x8004;
    if (dx < 0.0f && OnBound(a[2], b[2], header.bmin[2]))
        return 0x8006;
    return 0;
}

// Owns the clipped meshes, so they are freed on every way out of the caller. Entries may be null,
// which delete accepts.
struct ClippedMeshes
{
    std::vector<ClippedDetailMesh*> meshes;
    ~ClippedMeshes()
    {
        for (ClippedDetailMesh* mesh : meshes)
            delete mesh;
    }
};
} // namespace

// Builds the planes around one obstacle: upright sides from its outline seen from above, then a
// bottom and a top. The points must already be relative to tileCenter. Returns false with no
// planes when the outline has no area.
bool BuildObstacleHullPlanes(dynamic_array<Plane>& planes, const CarveShape& shape, const Vector3f& tileCenter,
                             const Vector3f* points, int pointCount, float walkableHeight, float walkableRadius)
{
    planes.clear();
    dynamic_array<Vector2f> flat, outline, offset;
    flat.reserve(size_t(pointCount));
    // The outline is made in the ground plane, so the y of a Vector2f holds the z of the point
    // until the corners are turned back into 3D below.
    for (int i = 0; i < pointCount; ++i)
        flat.push_back(Vector2f(points[i].x, points[i].z));
    ConvexHull2D(outline, flat);
    // Simplifying comes before the widening, with a tolerance that scales with the radius: a
    // radius of 0.5 gives 0.05.
    SimplifyPolygon2D(kOutlineSimplify * walkableRadius, outline);
    OffsetPolygon2D(offset, outline, walkableRadius);
    if (offset.size() < 3 || outline.size() < 3)
        return false;
    Vector3f corners[64];
    dynamic_array<Vector3f> heapCorners;
    Vector3f* outlineCorners = corners;
    // Outlines of up to 64 corners stay on the stack. The heap array is declared at function
    // level, so the pointer to it is still valid when the planes are made.
    if (offset.size() > 64)
    {
        heapCorners.resize_uninitialized(offset.size());
        outlineCorners = heapCorners.data();
    }
    for (size_t i = 0; i < offset.size(); ++i)
        outlineCorners[i] = Vector3f(offset[i].x, 0.0f, offset[i].y);
    OutlinePlanes(planes, outlineCorners, int(offset.size()));

    // Picks the cap direction n by weighting each axis by its upward part and by the larger of the
    // other two extents, so a long axis counts little. A beam with extents (4, 0.5, 0.5) pitched
    // up by 45 degrees gives n of about (-0.61, 0.79, 0), close to square to the beam.
    const float mx = std::max(shape.extents.y, shape.extents.z);
    const float my = std::max(shape.extents.x, shape.extents.z);
    const float mz = std::max(shape.extents.x, shape.extents.y);
    const Vector3f u = shape.xAxis * (shape.xAxis.y * mx) + shape.yAxis * (shape.yAxis.y * my) +
                       shape.zAxis * (shape.zAxis.y * mz);
    const float length = Magnitude(u);
    // Falls back to straight up when the sum is almost zero, as with zero extents, to avoid
    // dividing by it.
    const Vector3f n = length > kNormalTolerance ? u / length : Vector3f(0.0f, 1.0f, 0.0f);
    float lo = Dot(n, points[0]), hi = lo;
    for (int i = 1; i < pointCount; ++i)
    {
        const float d = Dot(n, points[i]);
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
    // The bottom is lowered by the agent's height, because ground with less headroom than that
    // under the obstacle must go too: with lo = 1 and a height of 2 the cut starts at -1. The top
    // is not raised.
    planes.push_back(Plane(-n, lo - walkableHeight));
    planes.push_back(Plane(n, -hi));
    // With a leaning n the slab between the two caps reaches above and below the shape, so level
    // planes at its bounds limit it. The bounds are in tile coordinates, hence the subtraction of
    // the centre.
    if (std::fabs(n.y) <= kLeaningCosine)
    {
        planes.push_back(Plane(Vector3f(0.0f, -1.0f, 0.0f), (shape.bounds.m_Min.y - tileCenter.y) - walkableHeight));
        planes.push_back(Plane(Vector3f(0.0f, 1.0f, 0.0f), -(shape.bounds.m_Max.y - tileCenter.y)));
    }
    return true;
}

// On kCarved with data set, the caller owns a blob from navAlloc. kUseBakedTile means there was
// nothing to cut, and kNothingDone that the input is not a tile of the expected format. Both
// outputs are cleared first, so every early return leaves them null and 0.
CarveTileStatus CarveNavMeshTile(unsigned char** data, int* size, const unsigned char* tileData, int tileSize,
                                 int shapeCount, const CarveShape* shapes, float walkableHeight,
                                 float walkableRadius, float cellTileSize)
{
    *data = nullptr;
    *size = 0;
    if (shapeCount <= 0)
        return kUseBakedTile;
    // The size test must come before the header is read through the cast below.
    if (tileData == nullptr || tileSize < int(sizeof(NavTileHeader)))
        return kNothingDone;
    const NavTileHeader& header = *reinterpret_cast<const NavTileHeader*>(tileData);
    if (header.magic != kNavMeshMagic || header.version != kNavMeshVersion)
        return kNothingDone;
    const NavTileView tile = ViewNavTile(tileData);
    const Vector3f center((header.bmin[0] + header.bmax[0]) * 0.5f, (header.bmin[1] + header.bmax[1]) * 0.5f,
                          (header.bmin[2] + header.bmax[2]) * 0.5f);
    DetailMesh detail;
    BuildDetailMesh(detail, tile, center);

    std::vector<DynamicMesh::DetailHull> hulls;
    dynamic_array<Plane> planes;
    planes.reserve(32);
    // Sized for the largest result of ShapePoints.
    Vector3f points[34];
    // The box grows like the planes do: sideways and downwards, but not upwards. A radius of 0.5
    // and a height of 2 widen it by 0.7075 and lower it by 2.83.
    const Vector3f radiusWidening(kBoxWidening * walkableRadius, kBoxWidening * walkableHeight,
                                  kBoxWidening * walkableRadius);
    const Vector3f topWidening(kBoxWidening * walkableRadius, 0.0f, kBoxWidening * walkableRadius);
    for (int s = 0; s < shapeCount; ++s)
    {
        const CarveShape& shape = shapes[s];
        const int pointCount = ShapePoints(points, shape, center);
        if (pointCount == 0)
            continue;
        if (!BuildObstacleHullPlanes(planes, shape, center, points, pointCount, walkableHeight, walkableRadius))
            continue;
        const MinMaxAABB box(shape.bounds.m_Min - center - radiusWidening, shape.bounds.m_Max - center + topWidening);
        // The planes are refilled for each shape, while hulls gathers the result of them all for a
        // single clipping run.
        BuildDetailHulls(hulls, planes, box, detail, tile);
    }

    // The weld distance follows the tile size: a cellTileSize of 256 gives 256 / 16384 = 0.015625.
    const float weld = cellTileSize * kWeldFactor;
    DynamicMesh mesh(weld);
    mesh.Reserve(header.polyCount, header.vertCount);
    // Vertices go in in baked order, because the polygons added next name them by their baked
    // indices. The i given to AddPolygon is what GetSourcePolygon returns later.
    for (int i = 0; i < header.vertCount; ++i)
        mesh.AddVertex(Vector3f(tile.verts[3 * i], tile.verts[3 * i + 1], tile.verts[3 * i + 2]) - center);
    for (int i = 0; i < header.polyCount; ++i)
        mesh.AddPolygon(tile.polys[i].verts, tile.polys[i].vertCount, i);
    if (!mesh.ClipPolys(hulls))
        return kUseBakedTile;
    // Everything was cut away: the result is kCarved with no blob.
    if (mesh.GetPolyCount() == 0)
        return kCarved;

    CorrectModifiedHeights(mesh, detail);
    mesh.FinalizePolygons();
    // A baked polygon whose vertex count changed (a sliver collapsed onto it) cannot keep its baked
    // detail triangles: they may name vertices it no longer has.
    for (int i = 0; i < mesh.GetPolyCount(); ++i)
    {
        DynamicMesh::Poly& poly = mesh.GetPoly(i);
        if (!poly.modified && poly.vertCount != tile.polys[mesh.GetSourcePolygon(i)].vertCount)
            poly.modified = 1;
    }
    // Runs after the loop above, so that it sees the final modified flags. Its result is indexed
    // by polygon, and a null entry for a modified polygon means a plain fan will do.
    ClippedMeshes clipped;
    ClipDetailMeshes(clipped.meshes, mesh, detail, center, weld);

    const int nv = mesh.GetVertexCount();
    const int np = mesh.GetPolyCount();
    // Counts detail vertices and triangles by the same three cases as the writing loop below; the
    // two must change together, or the blob has the wrong size. A fan over 5 corners needs 3
    // triangles and no extra vertices.
    int ndv = 0, ndt = 0;
    for (int i = 0; i < np; ++i)
    {
        const DynamicMesh::Poly& poly = mesh.GetPoly(i);
        if (!poly.modified)
        {
            const NavDetailMesh& baked = tile.detailMeshes[mesh.GetSourcePolygon(i)];
            ndv += baked.vertCount;
            ndt += baked.triCount;
        }
        else if (clipped.meshes[size_t(i)] == nullptr)
            ndt += poly.vertCount - 2;
        else
        {
            ndv += int(clipped.meshes[size_t(i)]->vertices.size());
            ndt += int(clipped.meshes[size_t(i)]->triangles.size() / 3);
        }
    }
    // The sections follow each other in this order, and the pointer steps below repeat the same
    // sizes. A vertex is three floats, 12 bytes.
    const size_t total = sizeof(NavTileHeader) + 12 * size_t(nv) + sizeof(NavPoly) * size_t(np) +
                         sizeof(NavDetailMesh) * size_t(np) + 12 * size_t(ndv) + sizeof(NavDetailTri) * size_t(ndt);
    unsigned char* blob = static_cast<unsigned char*>(navAlloc(total));
    if (blob == nullptr)
        return kCarved;
    // Corner and neighbour slots that a polygon does not use stay zero through this.
    std::memset(blob, 0, total);

    NavTileHeader* outHeader = reinterpret_cast<NavTileHeader*>(blob);
    // Bounds and the other header fields carry over from the baked tile; the counts are then
    // replaced.
    std::memcpy(outHeader, &header, sizeof(NavTileHeader));
    outHeader->polyCount = np;
    outHeader->vertCount = nv;
    outHeader->detailMeshCount = np;
    outHeader->detailVertCount = ndv;
    outHeader->detailTriCount = ndt;
    // The blob has no section for these nodes, so the baked count must not survive the header
    // copy.
    outHeader->bvNodeCount = 0;

    unsigned char* at = blob + sizeof(NavTileHeader);
    float* verts = reinterpret_cast<float*>(at);
    at += 12 * size_t(nv);
    NavPoly* polys = reinterpret_cast<NavPoly*>(at);
    at += sizeof(NavPoly) * size_t(np);
    NavDetailMesh* detailMeshes = reinterpret_cast<NavDetailMesh*>(at);
    at += sizeof(NavDetailMesh) * size_t(np);
    float* detailVerts = reinterpret_cast<float*>(at);
    at += 12 * size_t(ndv);
    NavDetailTri* detailTris = reinterpret_cast<NavDetailTri*>(at);

    for (int i = 0; i < nv; ++i)
    {
        const Vector3f v = mesh.GetVertex(i) + center;
        verts[3 * i] = v.x;
        verts[3 * i + 1] = v.y;
        verts[3 * i + 2] = v.z;
    }
    for (int i = 0; i < np; ++i)
    {
        const DynamicMesh::Poly& poly = mesh.GetPoly(i);
        NavPoly& out = polys[i];
        const NavPoly& source = tile.polys[mesh.GetSourcePolygon(i)];
        for (int k = 0; k < poly.vertCount; ++k)
        {
            out.verts[k] = poly.verts[k];
            out.neis[k] = poly.neis[k];
        }
        out.vertCount = poly.vertCount;
        out.area = source.area;
        // One bit per area: area 3 gives 8. Areas from 32 up get no flag, since shifting a 32-bit
        // value that far is undefined.
        out.flags = source.area < 32 ? 1u << source.area : 0u;
        // Edges with a neighbour keep it, and the others get a border code if they lie on a side
        // of the tile. The modulo pairs the last corner with the first.
        for (int k = 0; k < poly.vertCount; ++k)
            if (out.neis[k] == 0)
                out.neis[k] = BorderCode(&verts[3 * poly.verts[k]], &verts[3 * poly.verts[(k + 1) % poly.vertCount]],
                                         header);
    }
    uint32_t vertBase = 0, triBase = 0;
    for (int i = 0; i < np; ++i)
    {
        const DynamicMesh::Poly& poly = mesh.GetPoly(i);
        NavDetailMesh& record = detailMeshes[i];
        record.triBase = triBase;
        if (!poly.modified)
        {
            // Baked triangles are copied without renumbering. Their indices count from the
            // polygon's own corners, whose number is unchanged for an unmodified polygon.
            const NavDetailMesh& baked = tile.detailMeshes[mesh.GetSourcePolygon(i)];
            record.vertBase = vertBase;
            record.vertCount = baked.vertCount;
            record.triCount = baked.triCount;
            std::memcpy(&detailVerts[3 * vertBase], &tile.detailVerts[3 * baked.vertBase],
                        12 * size_t(baked.vertCount));
            std::memcpy(&detailTris[triBase], &tile.detailTris[baked.triBase], sizeof(NavDetailTri) * baked.triCount);
        }
        else if (clipped.meshes[size_t(i)] == nullptr)
        {
            record.vertBase = 0;
            record.vertCount = 0;
            record.triCount = uint16_t(poly.vertCount - 2);
            for (int k = 0; k < poly.vertCount - 2; ++k)
            {
                // The fan turns around corner 0: five corners give (0, 1, 2), (0, 2, 3) and (0, 3,
                // 4).
                NavDetailTri& tri = detailTris[triBase + uint32_t(k)];
                tri.v[0] = 0;
                tri.v[1] = uint16_t(k + 1);
                tri.v[2] = uint16_t(k + 2);
                // Each edge has two bits, and the lower one marks an edge on the polygon's
                // outline. The edge opposite corner 0 is on it in each triangle, the first edge in
                // the first triangle, and the closing edge in the last. A lone triangle gets 0x15.
                tri.edgeFlags = 0x04;
                if (k == 0)
                    tri.edgeFlags |= 0x01;
                if (k == poly.vertCount - 3)
                    tri.edgeFlags |= 0x10;
            }
        }
        else
        {
            const ClippedDetailMesh& source = *clipped.meshes[size_t(i)];
            record.vertBase = vertBase;
            record.vertCount = uint16_t(source.vertices.size());
            record.triCount = uint16_t(source.triangles.size() / 3);
            // The corners are taken from the written vertices, with the centre added back, to find
            // which triangle edges lie on the outline.
            Vector3f corners[DynamicMesh::kMaxPolyVertices];
            for (int k = 0; k < poly.vertCount; ++k)
            {
                const float* v = &verts[3 * poly.verts[k]];
                corners[k] = Vector3f(v[0], v[1], v[2]);
            }
            for (size_t k = 0; k < source.vertices.size(); ++k)
            {
                float* out = &detailVerts[3 * (vertBase + uint32_t(k))];
                out[0] = source.vertices[k].x;
                out[1] = source.vertices[k].y;
                out[2] = source.vertices[k].z;
            }
            for (uint32_t t = 0; t < record.triCount; ++t)
            {
                NavDetailTri& tri = detailTris[triBase + t];
                const uint16_t* v = &source.triangles[3 * t];
                // Triangle indices below vertCount mean polygon corners, so the detail vertices
                // are numbered after them: vertex 2 of a six-cornered polygon becomes 8. The edge
                // flags still use the unshifted indices.
                for (int k = 0; k < 3; ++k)
                    tri.v[k] = uint16_t(v[k] + poly.vertCount);
                tri.edgeFlags = ClippedTriangleEdgeFlags(corners, poly.vertCount, source.vertices[v[0]],
                                                         source.vertices[v[1]], source.vertices[v[2]]);
            }
        }
        // The bases move on by what was just written, so the next record starts right behind it. A
        // fan adds no vertices.
        vertBase += record.vertCount;
        triBase += record.triCount;
    }
    *data = blob;
    *size = int(total);
    return kCarved;
}
