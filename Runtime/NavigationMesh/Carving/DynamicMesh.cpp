/*
 * Cuts convex hulls out of a set of convex polygons and turns the rest into a connected mesh.
 * Source polygons go in first; ClipPolys then intersects each affected polygon with a hull, fans
 * the area around the cut into triangles, merges these and welds them back in as new polygons.
 * FinalizePolygons comes last, because it renumbers the vertices while the welder keeps the old
 * indices, so nothing may be welded after it. m_Polys and m_SourcePolys run in parallel, and a
 * step that moves an entry of one moves the same entry of the other.
 */
#include "Runtime/NavigationMesh/Carving/DynamicMesh.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// Maps an index into 0..n-1, negative ones too: % keeps the sign of i, so Wrap(-1, 5) goes through
// -1 + 5 and gives 4. n must be positive.
int Wrap(int i, int n)
{
    return ((i % n) + n) % n;
}

// Compares with exactly zero, so thin but real slivers pass here and are left to FinalizePolygons.
bool IsDegenerate(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return SqrMagnitude(Cross(b - a, c - a)) == 0.0f;
}

void EmitTriangle(std::vector<dynamic_array<Vector3f>>& pieces, const Vector3f& a, const Vector3f& b,
                  const Vector3f& c)
{
    if (IsDegenerate(a, b, c))
        return;
    dynamic_array<Vector3f>& piece = pieces.emplace_back();
    piece.reserve(3);
    piece.push_back(a);
    piece.push_back(b);
    piece.push_back(c);
}

// Positive outside the hull. It is a length, comparable with m_Epsilon, only for a unit normal.
float PlaneDistance(const Plane& plane, const Vector3f& p)
{
    return Dot(plane.normal, p) + plane.d;
}
} // namespace

// The welder reads the size of m_Vertices while it is built, so m_Vertices must stay declared
// before m_Welder.
DynamicMesh::DynamicMesh(float weld) : m_Welder(m_Vertices, weld, 2048), m_Epsilon(weld) {}

void DynamicMesh::Reserve(int polygons, int vertices)
{
    m_Polys.reserve(size_t(polygons));
    m_SourcePolys.reserve(size_t(polygons));
    m_Welder.Reserve(size_t(vertices));
}

// Does not search for a near vertex, so vertices added to an empty mesh keep their order as
// indices. Later welds can still find them.
int DynamicMesh::AddVertex(const Vector3f& position)
{
    return m_Welder.InsertVertex(position);
}

// count must not exceed kMaxPolyVertices; it is not checked here. The cleared record leaves the
// neighbour codes at 0 and the polygon unmodified.
void DynamicMesh::AddPolygon(const uint16_t* vertices, int count, int32_t source)
{
    Poly poly;
    std::memset(&poly, 0, sizeof(poly));
    for (int k = 0; k < count; ++k)
        poly.verts[k] = vertices[k];
    poly.vertCount = uint8_t(count);
    m_Polys.push_back(poly);
    m_SourcePolys.push_back(source);
}

// Positions past the sixth are dropped. Two corners closer than the weld distance can get the same
// index, so the polygon may hold repeats until RemoveRepeatedVertices. Indices are stored in 16
// bits, which bounds the vertex count.
void DynamicMesh::AddWeldedPolygon(const dynamic_array<Vector3f>& positions, int32_t source, bool modified)
{
    Poly poly;
    std::memset(&poly, 0, sizeof(poly));
    const int count = int(positions.size()) < kMaxPolyVertices ? int(positions.size()) : kMaxPolyVertices;
    for (int k = 0; k < count; ++k)
        poly.verts[k] = uint16_t(m_Welder.WeldVertex(positions[size_t(k)]));
    poly.vertCount = uint8_t(count);
    poly.modified = modified ? 1 : 0;
    m_Polys.push_back(poly);
    m_SourcePolys.push_back(source);
}

void DynamicMesh::PolygonPositions(dynamic_array<Vector3f>& out, int i) const
{
    const Poly& poly = m_Polys[size_t(i)];
    out.clear();
    for (int k = 0; k < poly.vertCount; ++k)
        out.push_back(m_Vertices[poly.verts[k]]);
}

// A piece inherits the source of the polygon it was cut from, so later hulls that list this source
// cut the piece again. A polygon that merely touches a hull within the tolerance also counts as
// cut: it is rebuilt from pieces and marked modified.
bool DynamicMesh::ClipPolys(const std::vector<DetailHull>& hulls)
{
    bool changed = false;
    dynamic_array<Vector3f> inner, outer;
    dynamic_array<uint8_t> codes;
    inner.reserve(kMaxClipVertices);
    outer.reserve(kMaxClipVertices);
    codes.reserve(kMaxClipVertices);
    std::vector<dynamic_array<Vector3f>> pieces;
    pieces.reserve(12);
    for (const DetailHull& hull : hulls)
    {
        // More planes than a code can name: the hull cuts nothing.
        if (hull.planes.size() > size_t(kMaxHullPlanes))
            continue;
        // Fixed before the loop: pieces are appended behind n and already lie outside this hull,
        // so they wait for the next one.
        const int n = int(m_Polys.size());
        int removed = 0;
        for (int d = 0; d < n; ++d)
        {
            const int32_t source = m_SourcePolys[size_t(d)];
            bool applies = false;
            for (const int32_t polygon : hull.polygons)
                if (polygon == source)
                {
                    applies = true;
                    break;
                }
            if (!applies)
                continue;
            PolygonPositions(inner, d);
            // False means the clip was given up and an empty result means no contact; in both
            // cases the polygon stays whole.
            if (!IntersectPolyWithHull(inner, codes, hull) || inner.empty())
                continue;
            // The intersection overwrote inner, so the uncut outline is read again.
            PolygonPositions(outer, d);
            pieces.clear();
            SubtractHullFromPoly(pieces, outer, inner, codes, hull);
            MergePolygonPieces(pieces);
            // Cut entries are gathered at the front: the first live entry moves into the slot of
            // the cut one. With five polygons and 2 and 3 cut, slot 2 takes polygon 0 and slot 3
            // polygon 1; slots 0 and 1 are then dead and dropped together after the loop.
            if (removed != d)
            {
                m_Polys[size_t(d)] = m_Polys[size_t(removed)];
                m_SourcePolys[size_t(d)] = m_SourcePolys[size_t(removed)];
            }
            ++removed;
            changed = true;
            // No pieces are left when the hull covers the polygon, which then just disappears.
            // Appending may move the array, so no reference into m_Polys is held across this.
            for (const dynamic_array<Vector3f>& piece : pieces)
                AddWeldedPolygon(piece, source, true);
        }
        if (removed > 0)
        {
            const size_t rest = m_Polys.size() - size_t(removed);
            // Source and target overlap, hence memmove. The pieces behind n move down with the
            // survivors.
            std::memmove(m_Polys.data(), m_Polys.data() + removed, rest * sizeof(Poly));
            std::memmove(m_SourcePolys.data(), m_SourcePolys.data() + removed, rest * sizeof(int32_t));
            m_Polys.resize_uninitialized(rest);
            m_SourcePolys.resize_uninitialized(rest);
        }
    }
    return changed;
}

// Clips the polygon by one plane after another and carries along with each vertex the origin of
// the edge that ends there. SubtractHullFromPoly needs these codes to tell cut edges from pieces
// of the old outline.
bool DynamicMesh::IntersectPolyWithHull(dynamic_array<Vector3f>& poly, dynamic_array<uint8_t>& codes,
                                        const DetailHull& hull) const
{
    codes.resize_uninitialized(poly.size());
    for (size_t k = 0; k < poly.size(); ++k)
        codes[k] = uint8_t(k);
    if (hull.planes.size() > size_t(kMaxHullPlanes))
        return false;
    float distances[kMaxClipVertices];
    Vector3f clipped[kMaxClipVertices];
    uint8_t clippedCodes[kMaxClipVertices];
    for (size_t i = 0; i < hull.planes.size(); ++i)
    {
        const Plane& plane = hull.planes[i];
        const int count = int(poly.size());
        float smallest = std::numeric_limits<float>::max();
        float largest = -std::numeric_limits<float>::max();
        for (int k = 0; k < count; ++k)
        {
            float dist = PlaneDistance(plane, poly[size_t(k)]);
            // Vertices within the tolerance count as lying on the plane, so no crossing point is
            // made right beside an existing vertex.
            if (std::fabs(dist) < m_Epsilon)
                dist = 0.0f;
            distances[k] = dist;
            smallest = dist < smallest ? dist : smallest;
            largest = dist > largest ? dist : largest;
        }
        // Wholly outside one plane means no overlap with the hull. That is a valid empty result,
        // not a failure.
        if (smallest > 0.0f)
        {
            poly.clear();
            codes.clear();
            return true;
        }
        if (largest < 0.0f || count == 1)
            continue;
        // Plane 3 becomes 0x83, and masking with 0x7F gives 3 back. Input edges stay below 0x80.
        const uint8_t planeCode = uint8_t(0x80u | unsigned(i));
        int out = 0;
        for (int k = 0; k < count; ++k)
        {
            const int prev = k == 0 ? count - 1 : k - 1;
            const Vector3f& p = poly[size_t(prev)];
            const Vector3f& c = poly[size_t(k)];
            const float dp = distances[prev];
            const float dc = distances[k];
            // Each edge adds at most two vertices; past the buffer the cut is given up.
            if (out + 2 > kMaxClipVertices)
                return false;
            if (dc < 0.0f && dp > 0.0f)
            {
                // The outline comes back inside here. The outer end is weighted by the inner
                // distance: with dc = -1 and dp = 3, t is 0.25 and the blended distance 0.75 -
                // 0.75 is 0. The edge ending here runs along the plane, so it takes the plane's
                // code.
                const float t = -dc / (dp - dc);
                clipped[out] = p * t + c * (1.0f - t);
                clippedCodes[out++] = planeCode;
            }
            else if (dc > 0.0f && dp < 0.0f)
            {
                // The outline leaves here, still on its old edge, so that edge's code stays. The
                // weights match the entering case, so an edge walked the other way by a neighbour
                // gives the same point.
                const float t = -dp / (dc - dp);
                clipped[out] = c * t + p * (1.0f - t);
                clippedCodes[out++] = codes[size_t(k)];
            }
            if (dc <= 0.0f)
            {
                clipped[out] = c;
                // A corner on the plane reached from outside now ends an edge along the plane,
                // since its old edge was cut away.
                clippedCodes[out++] = (dp > 0.0f && dc == 0.0f) ? planeCode : codes[size_t(k)];
            }
        }
        poly.assign(clipped, clipped + out);
        codes.assign(clippedCodes, clippedCodes + out);
    }
    return true;
}

// Fills the ring between the outline and the clipped part with triangles in two passes: one
// triangle on each cut edge, with its tip at an outer corner, then fans from the inner corners
// over the outer edges still open. A square hole in the middle of a square gives eight triangles,
// four from each pass.
void DynamicMesh::SubtractHullFromPoly(std::vector<dynamic_array<Vector3f>>& pieces,
                                       const dynamic_array<Vector3f>& outer, const dynamic_array<Vector3f>& inner,
                                       const dynamic_array<uint8_t>& codes, const DetailHull& hull) const
{
    const int no = int(outer.size());
    const int ni = int(inner.size());
    bool used[kMaxClipVertices] = {};
    // In the walks below, used[j] stands for the outer edge that ends at corner j. Where the inner
    // outline still lies on that edge, there is nothing to fill between them.
    for (int k = 0; k < ni; ++k)
        if (codes[size_t(k)] < 0x80 && codes[size_t(k)] < no)
            used[codes[size_t(k)]] = true;
    if (ni == 1)
    {
        for (int j = 0; j < no; ++j)
            if (!used[j])
                EmitTriangle(pieces, inner[0], outer[size_t(j)], outer[size_t(Wrap(j + 1, no))]);
        return;
    }
    // A[k] is the outer corner joined to the inner edge ending at k, B[k] the one joined to the
    // edge starting at k; -1 means that edge has no triangle.
    int A[kMaxClipVertices], B[kMaxClipVertices];
    for (int k = 0; k < ni; ++k)
        A[k] = B[k] = -1;
    for (int k = 0; k < ni; ++k)
    {
        const int prev = Wrap(k - 1, ni);
        if (codes[size_t(k)] < 0x80)
            continue;
        const Plane& plane = hull.planes[codes[size_t(k)] & 0x7Fu];
        int best = -1;
        // Starting at the tolerance leaves best at -1 when no corner lies clearly beyond the
        // plane. On a tie the first corner wins.
        float bestDistance = m_Epsilon;
        for (int j = 0; j < no; ++j)
        {
            const float dist = PlaneDistance(plane, outer[size_t(j)]);
            if (dist > bestDistance)
            {
                bestDistance = dist;
                best = j;
            }
        }
        if (best == -1)
            continue;
        A[k] = best;
        B[prev] = best;
        // The inner edge is taken backwards, which gives the triangle the winding of the outline.
        EmitTriangle(pieces, inner[size_t(k)], inner[size_t(prev)], outer[size_t(best)]);
    }
    for (int k = 0; k < ni; ++k)
    {
        if (A[k] != -1 && A[k] != B[k])
        {
            // Walks forward from A[k] towards B[k]. If B[k] is -1, the walk ends at a used edge or
            // at a zero-area triangle.
            int j = A[k];
            int next;
            do
            {
                next = Wrap(j + 1, no);
                if (used[next] || IsDegenerate(inner[size_t(k)], outer[size_t(j)], outer[size_t(next)]))
                    break;
                EmitTriangle(pieces, inner[size_t(k)], outer[size_t(j)], outer[size_t(next)]);
                used[next] = true;
                j = next;
            } while (next != B[k]);
        }
        if (B[k] != -1 && B[k] != A[k])
        {
            // Walks backward from B[k], for the case where A[k] is -1 or the forward walk stopped
            // early. The edge between next and j ends at j, so used[j] is the mark to test; it
            // keeps the two walks from filling an edge twice.
            int j = B[k];
            int next;
            do
            {
                if (used[j])
                    break;
                next = Wrap(j - 1, no);
                if (IsDegenerate(inner[size_t(k)], outer[size_t(next)], outer[size_t(j)]))
                    break;
                EmitTriangle(pieces, inner[size_t(k)], outer[size_t(next)], outer[size_t(j)]);
                used[j] = true;
                j = next;
            } while (next != A[k]);
        }
    }
}

// Joins two polygons over an edge they run in opposite directions. merged is written only on
// success. The two shared corners count once: two quads give 4 + 4 - 2 = 6 and fit, a pentagon and
// a quad give 7 and are refused.
bool MergeTwoPolygons(dynamic_array<Vector3f>& merged, const dynamic_array<Vector3f>& a,
                      const dynamic_array<Vector3f>& b)
{
    const int na = int(a.size());
    const int nb = int(b.size());
    if (na < 3 || nb < 3 || na + nb - 2 > DynamicMesh::kMaxPolyVertices)
        return false;
    int ei = -1, ej = -1;
    for (int i = 0; i < na && ei == -1; ++i)
        for (int j = 1; j <= nb; ++j)
            if (a[size_t(i)] == b[size_t(j % nb)] && a[size_t(Wrap(i + 1, na))] == b[size_t(j - 1)])
            {
                ei = i;
                ej = j;
                break;
            }
    if (ei == -1)
        return false;
    auto A = [&](int k) -> const Vector3f& { return a[size_t(Wrap(k, na))]; };
    auto B = [&](int k) -> const Vector3f& { return b[size_t(Wrap(k, nb))]; };
    // At each end of the vanished edge, the neighbours now come from different polygons. A
    // straight or inward corner there refuses the merge early.
    if (CornerTest(A(ei - 1), A(ei), B(ej + 1)) <= 0.0f)
        return false;
    if (CornerTest(B(ej - 2), A(ei + 1), A(ei + 2)) <= 0.0f)
        return false;
    dynamic_array<Vector3f> result;
    result.reserve(size_t(na + nb - 2));
    // All of a, starting behind the shared edge, then b without its two shared corners.
    for (int k = 1; k <= na; ++k)
        result.push_back(A(ei + k));
    for (int k = 1; k <= nb - 2; ++k)
        result.push_back(B(ej + k));
    const int n = int(result.size());
    // CornerTest is twice a triangle's area in x, z, so 0.01 also refuses nearly straight corners.
    // The negated comparison refuses NaN as well.
    for (int k = 0; k < n; ++k)
        if (!(CornerTest(result[size_t(Wrap(k - 1, n))], result[size_t(k)], result[size_t(Wrap(k + 1, n))]) > 0.01f))
            return false;
    merged = std::move(result);
    return true;
}

// Greedy: each piece absorbs later ones as it grows. j runs downward, so erasing an entry does not
// shift those still to be tried.
void MergePolygonPieces(std::vector<dynamic_array<Vector3f>>& pieces)
{
    dynamic_array<Vector3f> merged;
    for (size_t i = 0; i < pieces.size(); ++i)
    {
        dynamic_array<Vector3f> current = pieces[i];
        for (size_t j = pieces.size() - 1; j > i; --j)
            if (MergeTwoPolygons(merged, current, pieces[j]))
            {
                current = merged;
                pieces.erase(pieces.begin() + std::ptrdiff_t(j));
            }
        pieces[i] = std::move(current);
    }
}

// Puts the last polygon into slot i, so a caller walking forward must look at i again.
void DynamicMesh::RemovePolyBySwap(int i)
{
    const size_t last = m_Polys.size() - 1;
    m_Polys[size_t(i)] = m_Polys[last];
    m_SourcePolys[size_t(i)] = m_SourcePolys[last];
    m_Polys.pop_back();
    m_SourcePolys.pop_back();
}

// Works on the whole mesh so that neighbours stay joined; it can leave a polygon with the same
// index twice.
void DynamicMesh::ReplaceVertex(uint16_t from, uint16_t to)
{
    for (Poly& poly : m_Polys)
        for (int k = 0; k < poly.vertCount; ++k)
            if (poly.verts[k] == from)
                poly.verts[k] = to;
}

// Merges the start of the shortest edge into its end until two corners remain, then drops the
// polygon. Neighbours close over the gap because they get the same replacement.
void DynamicMesh::CollapsePoly(int i)
{
    // A copy, since ReplaceVertex rewrites the stored polygon during the loop.
    const Poly poly = m_Polys[size_t(i)];
    uint16_t list[kMaxPolyVertices];
    float lengths[kMaxPolyVertices];
    int n = poly.vertCount;
    for (int k = 0; k < n; ++k)
    {
        list[k] = poly.verts[k];
        lengths[k] = SqrMagnitude(m_Vertices[poly.verts[(k + 1) % n]] - m_Vertices[poly.verts[k]]);
    }
    while (n > 2)
    {
        int c = 0;
        for (int k = 1; k < n; ++k)
            if (lengths[k] < lengths[c])
                c = k;
        ReplaceVertex(list[c], list[(c + 1) % n]);
        for (int k = c; k + 1 < n; ++k)
        {
            list[k] = list[k + 1];
            lengths[k] = lengths[k + 1];
        }
        --n;
    }
    RemovePolyBySwap(i);
}

// Each corner is compared with the one before it, the first with the last: 4, 4, 7, 9 becomes 4,
// 7, 9. Polygons left with fewer than three corners are removed.
void DynamicMesh::RemoveRepeatedVertices()
{
    for (size_t i = 0; i < m_Polys.size();)
    {
        Poly& poly = m_Polys[i];
        int k = 0;
        while (k < poly.vertCount && poly.vertCount > 1)
        {
            const int prev = k == 0 ? poly.vertCount - 1 : k - 1;
            if (poly.verts[k] != poly.verts[prev])
            {
                ++k;
                continue;
            }
            // Looked at again at the same place.
            for (int m = k; m + 1 < poly.vertCount; ++m)
                poly.verts[m] = poly.verts[m + 1];
            --poly.vertCount;
        }
        if (poly.vertCount <= 2)
        {
            RemovePolyBySwap(int(i));
            continue;
        }
        ++i;
    }
}

// Numbers vertices in the order polygons first use them; unused ones are dropped.
void DynamicMesh::CompactVertices()
{
    dynamic_array<int32_t> remap;
    remap.resize_initialized(m_Vertices.size(), -1);
    dynamic_array<Vector3f> kept;
    kept.reserve(m_Vertices.size());
    for (Poly& poly : m_Polys)
        for (int k = 0; k < poly.vertCount; ++k)
        {
            int32_t& to = remap[poly.verts[k]];
            if (to == -1)
            {
                to = int32_t(kept.size());
                kept.push_back(m_Vertices[poly.verts[k]]);
            }
            poly.verts[k] = uint16_t(to);
        }
    m_Vertices = std::move(kept);
}

// Neighbours run a shared edge in opposite directions, so one sees its indices rising and the
// other falling. Rising edges are recorded under their lower vertex, then falling ones look for
// their partner. If polygon 0 has 3 to 7 and polygon 4 has 7 to 3, polygon 0 gets code 5 and
// polygon 4 code 1.
void DynamicMesh::ConnectPolygons()
{
    struct Edge
    {
        uint16_t vert[2];
        int32_t poly[2];
        int32_t edge[2];
        int32_t next;
    };
    dynamic_array<Edge> edges;
    edges.reserve(m_Polys.size() * kMaxPolyVertices);
    dynamic_array<int32_t> first;
    first.resize_initialized(m_Vertices.size(), -1);
    for (size_t i = 0; i < m_Polys.size(); ++i)
    {
        Poly& poly = m_Polys[i];
        for (int k = 0; k < kMaxPolyVertices; ++k)
            poly.neis[k] = 0;
        for (int k = 0; k < poly.vertCount; ++k)
        {
            const uint16_t v0 = poly.verts[k];
            const uint16_t v1 = poly.verts[(k + 1) % poly.vertCount];
            if (v0 < v1)
            {
                Edge edge = {{v0, v1}, {int32_t(i), -1}, {k, -1}, first[v0]};
                first[v0] = int32_t(edges.size());
                edges.push_back(edge);
            }
        }
    }
    for (size_t i = 0; i < m_Polys.size(); ++i)
    {
        const Poly& poly = m_Polys[i];
        for (int k = 0; k < poly.vertCount; ++k)
        {
            const uint16_t v0 = poly.verts[k];
            const uint16_t v1 = poly.verts[(k + 1) % poly.vertCount];
            if (v0 <= v1)
                continue;
            for (int32_t e = first[v1]; e != -1; e = edges[size_t(e)].next)
            {
                Edge& edge = edges[size_t(e)];
                // A record takes one partner; a further polygon on the same edge keeps code 0.
                if (edge.vert[1] == v0 && edge.poly[1] == -1)
                {
                    edge.poly[1] = int32_t(i);
                    edge.edge[1] = k;
                    break;
                }
            }
        }
    }
    for (const Edge& edge : edges)
        if (edge.poly[1] != -1)
        {
            m_Polys[size_t(edge.poly[0])].neis[edge.edge[0]] = uint16_t(edge.poly[1] + 1);
            m_Polys[size_t(edge.poly[1])].neis[edge.edge[1]] = uint16_t(edge.poly[0] + 1);
        }
}

// The order matters: collapsing creates repeated corners, removing these can delete polygons, and
// neighbour codes need the final polygon and vertex numbers.
void DynamicMesh::FinalizePolygons()
{
    const float limit = 0.01f * m_Epsilon;
    for (size_t i = 0; i < m_Polys.size();)
    {
        const Poly& poly = m_Polys[i];
        const int n = poly.vertCount;
        const Vector3f& p0 = m_Vertices[poly.verts[0]];
        float sum = 0.0f;
        float largest = 0.0f;
        for (int k = 1; k < n; ++k)
        {
            const Vector3f& pk = m_Vertices[poly.verts[k]];
            const float lengthSqr = SqrMagnitude(pk - p0);
            largest = lengthSqr > largest ? lengthSqr : largest;
            if (k + 1 < n)
                sum += CornerTest(p0, pk, m_Vertices[poly.verts[k + 1]]);
        }
        // Compares doubled area over the longest distance from corner 0 with the limit, squared to
        // avoid a root. With a tolerance of 0.01 and a longest distance of 1, the doubled area
        // must exceed 0.0001. The sign is tested apart, as squaring would let a reversed polygon
        // pass.
        if (n > 2 && sum > 0.0f && sum * sum > limit * limit * largest)
        {
            ++i;
            continue;
        }
        CollapsePoly(int(i));
    }
    RemoveRepeatedVertices();
    CompactVertices();
    ConnectPolygons();
}
