/*
 * Unpacks the surface detail of one baked tile into a working mesh and answers carving queries on
 * it. BuildDetailMesh copies each polygon's vertices, moved to tile coordinates, and gives larger
 * polygons a bounding tree; QueryDetailBVTree then feeds triangle batches to a callback. Three
 * callbacks sit on top of it: one clips triangles by an obstacle's planes to form detail hulls,
 * one picks surface heights, and one cuts source detail down to a carved polygon. The detail mesh
 * must be built first, and what is compared with it must be in the same centred coordinates.
 * ClipDetailMeshes moves its results back by the centre at the end.
 */
#include "Runtime/NavigationMesh/Carving/DetailMesh.h"

#include "Runtime/NavigationMesh/Core/NavMeshGeometry.h"
#include "Runtime/NavigationMesh/Core/NavMeshTileFormat.h"
#include "Runtime/NavigationMesh/Core/ObstacleOutline.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr int kBatchSize = 32;
constexpr float kPointWeld = 0.01f;
constexpr float kHullSimplify = 0.01f;
// A little more than the simplify tolerance above, so the outline grows by slightly more than that
// value.
constexpr float kHullOffset = 0.011f;
constexpr float kHeightReach = 0.1f;
// Squared distance: 0.0001 means within 0.01 of an edge.
constexpr float kEdgeMaskDistanceSqr = 0.0001f;

struct BVItem
{
    Vector3f min;
    Vector3f max;
    // Counted from the polygon's triBase, not an index into the whole triangle array.
    int32_t triangle;
};

float Axis(const Vector3f& v, int axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

// Appends the subtree for items[first, end) in depth-first order: a node, its whole left half,
// then its right half. The range must not be empty, because items[first] is read at once. Halving
// by count keeps the recursion depth near log2 of the triangle count, even when many boxes
// coincide.
void BuildSubtree(dynamic_array<DetailBVNode>& nodes, BVItem* items, int first, int end)
{
    const size_t nodeIndex = nodes.size();
    DetailBVNode node;
    node.min = items[first].min;
    node.max = items[first].max;
    for (int i = first + 1; i < end; ++i)
    {
        node.min = Min(node.min, items[i].min);
        node.max = Max(node.max, items[i].max);
    }
    node.index = 0;
    nodes.push_back(node);
    if (end - first == 1)
    {
        // A leaf stores its triangle, which is zero or more; an inner node stores a negative
        // number, so the sign alone tells them apart.
        nodes[nodeIndex].index = items[first].triangle;
        return;
    }
    const Vector3f extent = node.max - node.min;
    int axis = 0;
    float chosen = extent.x;
    if (extent.y > chosen)
    {
        axis = 1;
        chosen = extent.y;
    }
    if (extent.z > chosen)
        axis = 2;
    // Min plus max is twice the box centre, which sorts the same as the centre itself.
    std::sort(items + first, items + end, [axis](const BVItem& a, const BVItem& b) {
        return Axis(a.min, axis) + Axis(a.max, axis) < Axis(b.min, axis) + Axis(b.max, axis);
    });
    const int split = first + (end - first) / 2;
    BuildSubtree(nodes, items, first, split);
    BuildSubtree(nodes, items, split, end);
    // Minus the number of descendants, known only once both halves are appended. Three triangles
    // give 5 nodes, so the root gets -4. The node is reached by index because the recursion may
    // have reallocated the array.
    nodes[nodeIndex].index = -int32_t(nodes.size() - nodeIndex - 1);
}

// Boxes that merely touch count as overlapping, and height is ignored.
bool OverlapXZ(const Vector3f& aMin, const Vector3f& aMax, const Vector3f& bMin, const Vector3f& bMax)
{
    return !(aMin.x > bMax.x || aMax.x < bMin.x || aMin.z > bMax.z || aMax.z < bMin.z);
}

void PolyVertexBox(const DetailMesh& mesh, const DetailPoly& poly, Vector3f& boxMin, Vector3f& boxMax)
{
    // Starting inside out lets the first vertex set both corners. The box covers the extra detail
    // vertices too, so it follows the real surface height rather than just the corners.
    boxMin = Vector3f::infinityVec;
    boxMax = -Vector3f::infinityVec;
    for (int i = 0; i < poly.vertCount; ++i)
    {
        boxMin = Min(boxMin, mesh.vertices[size_t(poly.vertBase + i)]);
        boxMax = Max(boxMax, mesh.vertices[size_t(poly.vertBase + i)]);
    }
}

// The triangle index is into the whole mesh, but the triangle's corner numbers count from the
// polygon's vertBase.
void TrianglePoints(dynamic_array<Vector3f>& out, const DetailMesh& mesh, const DetailPoly& poly, int triangle)
{
    const DetailTriangle& tri = mesh.triangles[size_t(triangle)];
    out.clear();
    for (int k = 0; k < 3; ++k)
        out.push_back(mesh.vertices[size_t(poly.vertBase + tri.v[k])]);
}

// Clips each reported triangle by the planes and welds what remains into a point set shared by
// several polygons. Planes and welder are held by reference and must outlive the callback.
class HullClipCallback : public QueryDetailBVTreeCallback
{
public:
    HullClipCallback(const dynamic_array<Plane>& planes, VertexWelder& welder) : m_Planes(planes), m_Welder(welder) {}
    void ProcessTriangles(const DetailMesh& mesh, const DetailPoly& poly, const int* triangles, int count) override
    {
        for (int i = 0; i < count; ++i)
        {
            TrianglePoints(m_Polygon, mesh, poly, triangles[i]);
            ClipPolygonToPlanes(m_Polygon, m_Planes, m_Scratch);
            for (const Vector3f& p : m_Polygon)
                m_Welder.WeldVertex(p);
            if (!m_Polygon.empty())
                m_Hit = true;
        }
    }
    // Only ever set here; the caller clears it before each polygon to learn whether that polygon
    // contributed points.
    bool m_Hit = false;

private:
    const dynamic_array<Plane>& m_Planes;
    VertexWelder& m_Welder;
    dynamic_array<Vector3f> m_Polygon;
    dynamic_array<Vector3f> m_Scratch;
};

// Finds the surface height at a point: the height of a triangle over or under it if there is one,
// otherwise the height at the nearest triangle edge in the horizontal plane.
class PickHeightCallback : public QueryDetailBVTreeCallback
{
public:
    // Starting from the point's own height means it is returned unchanged when no triangle is
    // reported.
    explicit PickHeightCallback(const Vector3f& point) : m_Height(point.y), m_Point(point) {}
    void ProcessTriangles(const DetailMesh& mesh, const DetailPoly& poly, const int* triangles, int count) override
    {
        const float* p = &m_Point.x;
        for (int i = 0; i < count; ++i)
        {
            const DetailTriangle& tri = mesh.triangles[size_t(triangles[i])];
            const float* v[3];
            for (int k = 0; k < 3; ++k)
                v[k] = &mesh.vertices[size_t(poly.vertBase + tri.v[k])].x;
            float h;
            if (closestHeightPointTriangle(p, v[0], v[1], v[2], h))
            {
                m_Height = h;
                // Zero is the best possible distance, so edges of later triangles are no longer
                // looked at. A later triangle that also contains the point still replaces the
                // height.
                m_Best = 0.0f;
            }
            else if (m_Best > 0.0f)
            {
                float nearest = std::numeric_limits<float>::max();
                float proposed = m_Height;
                for (int k = 0; k < 3; ++k)
                {
                    const float* u = v[k];
                    const float* w = v[(k + 1) % 3];
                    float t;
                    const float d = distancePtSegSqr2D(p, u, w, t);
                    if (d < nearest)
                    {
                        nearest = d;
                        // Height interpolated along the edge: from 1 to 3 at t = 0.25 gives 1.5.
                        proposed = u[1] + (w[1] - u[1]) * t;
                    }
                }
                if (nearest < m_Best)
                {
                    m_Height = proposed;
                    m_Best = nearest;
                }
            }
        }
    }
    float m_Height;

private:
    Vector3f m_Point;
    float m_Best = std::numeric_limits<float>::max();
};

// Clips source triangles to a carved polygon's outline and appends the pieces to the target as an
// indexed mesh. Welding goes straight into the target's vertex array, so neighbouring pieces share
// vertices.
class DetailClipCallback : public QueryDetailBVTreeCallback
{
public:
    DetailClipCallback(ClippedDetailMesh& target, const dynamic_array<Plane>& planes, float weld)
        : m_Target(target), m_Planes(planes), m_Welder(target.vertices, weld, 64)
    {
    }
    void ProcessTriangles(const DetailMesh& mesh, const DetailPoly& poly, const int* triangles, int count) override
    {
        for (int i = 0; i < count; ++i)
        {
            TrianglePoints(m_Polygon, mesh, poly, triangles[i]);
            ClipPolygonToPlanes(m_Polygon, m_Planes, m_Scratch);
            // The code below reads corners 0 and 1 before its loop.
            if (m_Polygon.size() < 2)
                continue;
            // The clipped piece is convex, so a fan from corner 0 covers it and keeps the winding:
            // 5 corners give 3 triangles.
            const int w0 = m_Welder.WeldVertex(m_Polygon[0]);
            int previous = m_Welder.WeldVertex(m_Polygon[1]);
            for (size_t k = 2; k < m_Polygon.size(); ++k)
            {
                const int wk = m_Welder.WeldVertex(m_Polygon[k]);
                // Welding can merge corners of a sliver; a triangle with a repeated index has no
                // area and is dropped.
                if (w0 != previous && previous != wk && w0 != wk)
                {
                    m_Target.triangles.push_back(uint16_t(w0));
                    m_Target.triangles.push_back(uint16_t(previous));
                    m_Target.triangles.push_back(uint16_t(wk));
                }
                previous = wk;
            }
        }
    }

private:
    ClippedDetailMesh& m_Target;
    const dynamic_array<Plane>& m_Planes;
    VertexWelder m_Welder;
    dynamic_array<Vector3f> m_Polygon;
    dynamic_array<Vector3f> m_Scratch;
};
} // namespace

// Lays typed pointers over the blob without copying, so the view is valid only while data lives.
// The sections are found by adding up sizes from the header counts, so this order must match the
// one the tile was written in.
NavTileView ViewNavTile(const unsigned char* data)
{
    NavTileView view;
    view.header = reinterpret_cast<const NavTileHeader*>(data);
    const NavTileHeader& h = *view.header;
    const unsigned char* at = data + sizeof(NavTileHeader);
    view.verts = reinterpret_cast<const float*>(at);
    // Three 4-byte floats per vertex.
    at += 12 * size_t(h.vertCount);
    view.polys = reinterpret_cast<const NavPoly*>(at);
    at += sizeof(NavPoly) * size_t(h.polyCount);
    view.detailMeshes = reinterpret_cast<const NavDetailMesh*>(at);
    at += sizeof(NavDetailMesh) * size_t(h.detailMeshCount);
    view.detailVerts = reinterpret_cast<const float*>(at);
    at += 12 * size_t(h.detailVertCount);
    view.detailTris = reinterpret_cast<const NavDetailTri*>(at);
    return view;
}

// Rebuilds out from scratch, with one record per tile polygon at the same index. Subtracting the
// centre keeps coordinates small, which leaves more float precision for clipping.
void BuildDetailMesh(DetailMesh& out, const NavTileView& tile, const Vector3f& center)
{
    const NavTileHeader& h = *tile.header;
    out.vertices.clear();
    out.triangles.clear();
    out.polygons.clear();
    out.nodes.clear();
    out.vertices.reserve(size_t(h.vertCount + h.detailVertCount));
    out.triangles.reserve(size_t(h.detailTriCount));
    out.polygons.reserve(size_t(h.polyCount));
    for (int i = 0; i < h.detailTriCount; ++i)
    {
        DetailTriangle tri;
        for (int k = 0; k < 3; ++k)
            tri.v[k] = tile.detailTris[i].v[k];
        tri.flags = tile.detailTris[i].edgeFlags;
        out.triangles.push_back(tri);
    }
    for (int i = 0; i < h.polyCount; ++i)
    {
        const NavPoly& poly = tile.polys[i];
        const NavDetailMesh& detail = tile.detailMeshes[i];
        DetailPoly record;
        // Each polygon gets its own run of vertices, corners first and extra detail vertices after
        // them, because triangle corner numbers rely on that order. With 4 corners, number 5 is
        // the second extra vertex. Corners shared by neighbours are therefore stored more than
        // once.
        record.vertBase = int32_t(out.vertices.size());
        record.vertCount = poly.vertCount + detail.vertCount;
        record.triBase = int32_t(detail.triBase);
        record.triCount = detail.triCount;
        // A count of 0 tells the query that there is no tree and that it must go through all
        // triangles.
        record.bvBase = 0;
        record.bvCount = 0;
        for (int k = 0; k < poly.vertCount; ++k)
        {
            const float* v = &tile.verts[3 * poly.verts[k]];
            out.vertices.push_back(Vector3f(v[0], v[1], v[2]) - center);
        }
        for (int k = 0; k < detail.vertCount; ++k)
        {
            const float* v = &tile.detailVerts[3 * (detail.vertBase + uint32_t(k))];
            out.vertices.push_back(Vector3f(v[0], v[1], v[2]) - center);
        }
        // Needs the vertices appended above. Polygons with 6 triangles or fewer are scanned
        // directly instead.
        if (record.triCount > 6)
            BuildDetailBVTree(out, record);
        out.polygons.push_back(record);
    }
}

// Appends one polygon's tree to the shared node array and records its range. Its vertices and
// triangles must already be in the mesh. A tree over n triangles has 2n - 1 nodes, so 7 triangles
// take 13.
void BuildDetailBVTree(DetailMesh& mesh, DetailPoly& poly)
{
    dynamic_array<BVItem> items;
    items.reserve(size_t(poly.triCount));
    for (int i = 0; i < poly.triCount; ++i)
    {
        const DetailTriangle& tri = mesh.triangles[size_t(poly.triBase + i)];
        BVItem item;
        item.min = item.max = mesh.vertices[size_t(poly.vertBase + tri.v[0])];
        for (int k = 1; k < 3; ++k)
        {
            item.min = Min(item.min, mesh.vertices[size_t(poly.vertBase + tri.v[k])]);
            item.max = Max(item.max, mesh.vertices[size_t(poly.vertBase + tri.v[k])]);
        }
        item.triangle = i;
        items.push_back(item);
    }
    poly.bvBase = int32_t(mesh.nodes.size());
    if (poly.triCount > 0)
        BuildSubtree(mesh.nodes, items.data(), 0, poly.triCount);
    poly.bvCount = int32_t(mesh.nodes.size()) - poly.bvBase;
}

// Reports triangles as indices into the whole mesh, in batches of at most 32; 70 hits arrive as
// 32, 32 and 6. The box is only a coarse horizontal filter: a polygon without a tree reports every
// triangle, so callbacks must do their own exact test.
void QueryDetailBVTree(const DetailMesh& mesh, const DetailPoly& poly, const Vector3f& boxMin,
                       const Vector3f& boxMax, QueryDetailBVTreeCallback& callback)
{
    int batch[kBatchSize];
    int count = 0;
    auto report = [&](int triangle) {
        batch[count++] = triangle;
        if (count == kBatchSize)
        {
            callback.ProcessTriangles(mesh, poly, batch, count);
            count = 0;
        }
    };
    if (poly.bvCount == 0)
    {
        for (int i = 0; i < poly.triCount; ++i)
            report(poly.triBase + i);
    }
    else
    {
        int i = 0;
        while (i < poly.bvCount)
        {
            const DetailBVNode& node = mesh.nodes[size_t(poly.bvBase + i)];
            const bool overlap = OverlapXZ(node.min, node.max, boxMin, boxMax);
            const bool leaf = node.index >= 0;
            if (leaf && overlap)
                report(poly.triBase + node.index);
            // Nodes are in depth-first order, so stepping by one enters the children or passes a
            // leaf. A missed inner node is skipped with its whole subtree: with index -4 the step
            // is 5.
            if (overlap || leaf)
                ++i;
            else
                i += 1 - node.index;
        }
    }
    // Hands over the last, partly filled batch; the callback is never called with a count of zero.
    if (count > 0)
        callback.ProcessTriangles(mesh, poly, batch, count);
}

// Keeps the part of a convex polygon on the side where the plane distance is zero or less. Returns
// -1 when nothing is cut off, 1 when everything is, and 0 when the result is in out. For -1 and 1,
// out is left untouched. It must not be the same array as polygon, which is still read after out
// is cleared.
int ClipPolygonToPlane(dynamic_array<Vector3f>& out, const dynamic_array<Vector3f>& polygon, const Plane& plane)
{
    const size_t n = polygon.size();
    float smallest = std::numeric_limits<float>::max();
    float largest = -std::numeric_limits<float>::max();
    // Avoids a heap allocation for polygons of up to 32 corners.
    float stackDistances[32];
    dynamic_array<float> heapDistances;
    float* distances = stackDistances;
    if (n > 32)
    {
        heapDistances.resize_uninitialized(n);
        distances = heapDistances.data();
    }
    for (size_t k = 0; k < n; ++k)
    {
        distances[k] = Dot(plane.normal, polygon[k]) + plane.d;
        smallest = std::min(smallest, distances[k]);
        largest = std::max(largest, distances[k]);
    }
    // Tested first, so a polygon lying in the plane is kept whole, and an empty one also ends
    // here.
    if (largest <= 0.0f)
        return -1;
    if (smallest > 0.0f)
        return 1;
    out.clear();
    for (size_t k = 0; k < n; ++k)
    {
        const size_t prev = k == 0 ? n - 1 : k - 1;
        const float dp = distances[prev];
        const float dc = distances[k];
        // Strict signs on both sides: a corner exactly on the plane is added once by the test
        // below, not a second time as a crossing.
        if ((dp < 0.0f && dc > 0.0f) || (dp > 0.0f && dc < 0.0f))
        {
            // Distances of -1 and 3 give t = 0.25, a quarter of the way from the previous corner.
            const float t = dp / (dp - dc);
            out.push_back(polygon[prev] + (polygon[k] - polygon[prev]) * t);
        }
        if (dc <= 0.0f)
            out.push_back(polygon[k]);
    }
    return 0;
}

// Cuts the polygon by each plane in turn and leaves it empty as soon as one plane rejects it. What
// survives may be a single point or a segment if the polygon only touches the region.
void ClipPolygonToPlanes(dynamic_array<Vector3f>& polygon, const dynamic_array<Plane>& planes,
                         dynamic_array<Vector3f>& scratch)
{
    for (const Plane& plane : planes)
    {
        const int result = ClipPolygonToPlane(scratch, polygon, plane);
        if (result == 1)
        {
            polygon.clear();
            return;
        }
        if (result == 0)
            polygon.assign(scratch.begin(), scratch.end());
    }
}

// Appends one vertical plane per outline edge, with normals pointing outwards so that clipping
// keeps the inside. This depends on the winding: for (0,0), (0,1), (1,1), (1,0) in x and z, the
// first edge gets normal (-1, 0, 0) and keeps x >= 0. The reverse order would keep the outside.
void OutlinePlanes(dynamic_array<Plane>& planes, const Vector3f* corners, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const Vector3f& p = corners[i];
        const Vector3f& q = corners[(i + 1) % count];
        Vector3f n(-(q.z - p.z), 0.0f, q.x - p.x);
        const float length = std::sqrt(n.x * n.x + n.z * n.z);
        // An edge too short to give a direction gets an all-zero plane. Every point has distance 0
        // to it, so it cuts nothing and there is still one plane per corner.
        if (length > 1e-5f)
        {
            n = n / length;
            planes.push_back(Plane(n, -(n.x * p.x + n.z * p.z)));
        }
        else
            planes.push_back(Plane(Vector3f(0.0f, 0.0f, 0.0f), 0.0f));
    }
}

// Appends a hull for each connected patch of polygons the obstacle touches. Patches not joined
// through neighbour links, such as a floor and a bridge over it, get separate outlines. planes and
// obstacleBox must be in the mesh's tile coordinates.
void BuildDetailHulls(std::vector<DynamicMesh::DetailHull>& hulls, const dynamic_array<Plane>& planes,
                      const MinMaxAABB& obstacleBox, const DetailMesh& mesh, const NavTileView& tile)
{
    const int polyCount = int(mesh.polygons.size());
    // 0: outside the obstacle's box; 1: touched but not yet in a patch; 2: taken into a patch.
    dynamic_array<uint8_t> marked;
    marked.resize_initialized(size_t(polyCount), 0);
    const AABB obstacle(obstacleBox);
    for (int i = 0; i < polyCount; ++i)
    {
        Vector3f boxMin, boxMax;
        PolyVertexBox(mesh, mesh.polygons[size_t(i)], boxMin, boxMax);
        if (IntersectAABBAABB(AABB(MinMaxAABB(boxMin, boxMax)), obstacle))
            marked[size_t(i)] = 1;
    }
    dynamic_array<int32_t> stack;
    dynamic_array<int32_t> component;
    dynamic_array<Vector3f> points;
    dynamic_array<Vector2f> flat, outline, offset;
    for (int start = 0; start < polyCount; ++start)
    {
        if (marked[size_t(start)] != 1)
            continue;
        component.clear();
        stack.clear();
        stack.push_back(start);
        marked[size_t(start)] = 2;
        while (!stack.empty())
        {
            const int32_t current = stack.back();
            stack.pop_back();
            component.push_back(current);
            const NavPoly& poly = tile.polys[current];
            for (int k = 0; k < poly.vertCount; ++k)
            {
                const uint16_t code = poly.neis[k];
                // Zero means no neighbour across this edge, and the high bit marks a link out of
                // the tile. Other values are the neighbour's index plus one.
                if (code == 0 || (code & 0x8000u) != 0)
                    continue;
                const int neighbour = code - 1;
                if (neighbour < polyCount && marked[size_t(neighbour)] == 1)
                {
                    // Marked when pushed, not when popped, so a polygon reachable over two edges
                    // enters the stack once.
                    marked[size_t(neighbour)] = 2;
                    stack.push_back(neighbour);
                }
            }
        }
        points.clear();
        VertexWelder welder(points, kPointWeld, 64);
        HullClipCallback callback(planes, welder);
        for (size_t c = 0; c < component.size();)
        {
            callback.m_Hit = false;
            QueryDetailBVTree(mesh, mesh.polygons[size_t(component[c])], obstacleBox.m_Min, obstacleBox.m_Max,
                              callback);
            if (!callback.m_Hit)
            {
                // The last entry moves into this slot and has not been tested yet, so c stays
                // where it is. Polygons whose box was touched but whose surface lies outside the
                // planes are dropped this way.
                component[c] = component.back();
                component.pop_back();
                continue;
            }
            ++c;
        }
        if (points.empty())
            continue;
        flat.clear();
        for (const Vector3f& p : points)
            flat.push_back(Vector2f(p.x, p.z));
        // Only the horizontal outline matters from here on; the heights did their work in the
        // clipping above.
        ConvexHull2D(outline, flat);
        SimplifyPolygon2D(kHullSimplify, outline);
        // Points on a line or in one spot enclose no area, so the patch gets no hull.
        if (outline.size() < 3)
            continue;
        OffsetPolygon2D(offset, outline, kHullOffset);
        DynamicMesh::DetailHull& hull = hulls.emplace_back();
        dynamic_array<Vector3f> corners;
        for (const Vector2f& p : offset)
            corners.push_back(Vector3f(p.x, 0.0f, p.y));
        OutlinePlanes(hull.planes, corners.data(), int(corners.size()));
        // The hull's planes are vertical and carry no height limit, so this list is what ties it
        // to its own surface.
        hull.polygons.assign(component.begin(), component.end());
    }
}

// Looks 0.1 around the point, so a vertex slightly off the polygon still finds a nearby edge. The
// point's own height is the fallback.
float PickDetailPolyHeight(const DetailMesh& mesh, int polygon, const Vector3f& point)
{
    PickHeightCallback callback(point);
    const Vector3f reach(kHeightReach, 0.0f, kHeightReach);
    QueryDetailBVTree(mesh, mesh.polygons[size_t(polygon)], point - reach, point + reach, callback);
    return callback.m_Height;
}

// Puts the vertices of modified polygons back on the detail surface, since cutting only
// interpolates heights across flat polygons. Vertices used solely by unmodified polygons keep
// their height.
void CorrectModifiedHeights(DynamicMesh& mesh, const DetailMesh& detail)
{
    dynamic_array<int32_t> source;
    source.resize_initialized(size_t(mesh.GetVertexCount()), -1);
    for (int i = 0; i < mesh.GetPolyCount(); ++i)
    {
        const DynamicMesh::Poly& poly = mesh.GetPoly(i);
        if (!poly.modified)
            continue;
        // A vertex shared by several modified polygons is sampled once, from the source of the
        // last one, so they all keep the same height there.
        for (int k = 0; k < poly.vertCount; ++k)
            source[poly.verts[k]] = mesh.GetSourcePolygon(i);
    }
    for (int v = 0; v < mesh.GetVertexCount(); ++v)
        if (source[size_t(v)] != -1)
        {
            Vector3f& vertex = mesh.GetVertex(v);
            vertex.y = PickDetailPolyHeight(detail, source[size_t(v)], vertex);
        }
}

// Fills out with one slot per mesh polygon; slots without clipped detail stay null. The others are
// allocated with new and pass to the caller, and pointers already in out are overwritten without
// being deleted.
void ClipDetailMeshes(std::vector<ClippedDetailMesh*>& out, const DynamicMesh& mesh, const DetailMesh& detail,
                      const Vector3f& center, float weldDistance)
{
    out.assign(size_t(mesh.GetPolyCount()), nullptr);
    dynamic_array<Plane> planes;
    Vector3f corners[DynamicMesh::kMaxPolyVertices];
    for (int i = 0; i < mesh.GetPolyCount(); ++i)
    {
        const DynamicMesh::Poly& poly = mesh.GetPoly(i);
        if (!poly.modified)
            continue;
        const DetailPoly& source = detail.polygons[size_t(mesh.GetSourcePolygon(i))];
        if (source.vertCount == poly.vertCount)
            continue;
        Vector3f boxMin = Vector3f::infinityVec, boxMax = -Vector3f::infinityVec;
        for (int k = 0; k < poly.vertCount; ++k)
        {
            corners[k] = mesh.GetVertex(poly.verts[k]);
            boxMin = Min(boxMin, corners[k]);
            boxMax = Max(boxMax, corners[k]);
        }
        // Widens the search horizontally only, as the query ignores height.
        const Vector3f widen(2.0f * weldDistance, 0.0f, 2.0f * weldDistance);
        planes.clear();
        OutlinePlanes(planes, corners, poly.vertCount);
        ClippedDetailMesh* clipped = new ClippedDetailMesh();
        clipped->polygon = i;
        {
            // The inner scope ends the welder's life before the vertices it indexes are moved
            // below.
            DetailClipCallback callback(*clipped, planes, weldDistance);
            QueryDetailBVTree(detail, source, boxMin - widen, boxMax + widen, callback);
        }
        // Undoes the shift made by BuildDetailMesh.
        for (Vector3f& v : clipped->vertices)
            v += center;
        out[size_t(i)] = clipped;
    }
}

// Marks which triangle edges lie on the polygon's border, using two bits per edge: 0x01 for ab,
// 0x04 for bc, 0x10 for ca. Polygon and triangle must be in the same coordinates, and count may
// not exceed the 32 bits of the mask.
uint16_t ClippedTriangleEdgeFlags(const Vector3f* polygon, int count, const Vector3f& a, const Vector3f& b,
                                  const Vector3f& c)
{
    auto mask = [&](const Vector3f& v) {
        uint32_t bits = 0;
        for (int e = 0; e < count; ++e)
        {
            float t;
            if (distancePtSegSqr2D(&v.x, &polygon[e].x, &polygon[(e + 1) % count].x, t) < kEdgeMaskDistanceSqr)
                bits |= 1u << e;
        }
        return bits;
    };
    // Two corners near the same polygon edge share a bit. In a quad, corner 0 lies on edges 0 and
    // 3 (binary 1001) and corner 1 on edges 0 and 1 (0011); the common bit 0 makes the side
    // between them a border. Corners 0 and 2 share none, so a diagonal stays inner.
    const uint32_t ma = mask(a), mb = mask(b), mc = mask(c);
    uint16_t flags = 0;
    if ((ma & mb) != 0)
        flags |= 0x01;
    if ((mb & mc) != 0)
        flags |= 0x04;
    if ((mc & ma) != 0)
        flags |= 0x10;
    return flags;
}
