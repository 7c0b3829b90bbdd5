/*
 * Builds the inner cells first, one per source tetrahedron and at the same index, and files the
 * faces of each in a map keyed by their probes. A face found twice links its two cells; a face
 * found once is on the hull, so an outer cell is appended for it and its three edges go into a
 * second map, which links the outer cells to each other. Both maps carry a cell index and the
 * corner opposite the shared part, because that corner is the neighbour slot to fill. The output
 * is written only after the last check, so a failure leaves it as it was.
 */
#include "PlayerData/Builder/LightProbeCells/LightProbeCells.h"

#include "Runtime/PlatformServices/StringUtility.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace
{
using ProbeFaceKey = std::array<int, 3>;
using ProbeEdgeKey = std::pair<int, int>;

// Sorting makes the corner order irrelevant: probes 7, 2, 5 and 5, 7, 2 both give the key {2, 5,
// 7}, so two tetrahedra meet in one map entry.
ProbeFaceKey SortedProbeFace(int a, int b, int c)
{
    ProbeFaceKey key = {a, b, c};
    std::sort(key.begin(), key.end());
    return key;
}

// The triple product a . (b x c), six times the signed volume of the tetrahedron. The factors are
// widened before multiplying, so nearly flat cells lose less to cancellation than they would in
// float.
double ProbeDeterminant(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return double(a.x) * (double(b.y) * c.z - double(b.z) * c.y) -
           double(a.y) * (double(b.x) * c.z - double(b.z) * c.x) +
           double(a.z) * (double(b.x) * c.y - double(b.y) * c.x);
}

// Rows of the inverse of the matrix whose columns are a, b, c: the weights of corners 0-2 from the
// offset to corner 3.
bool InvertProbeColumns(const Vector3f& a, const Vector3f& b, const Vector3f& c, Matrix3x4f& out)
{
    const double det = ProbeDeterminant(a, b, c);
    // The limit is absolute, so scale counts as well as shape: three perpendicular edges of
    // 0.00005 give 1.25e-13 and are refused as flat. The sign does not matter, so either winding
    // of the corners is accepted.
    if (std::fabs(det) < 1e-12)
        return false;
    // Row 0 is b x c over the determinant: its product with a is 1 and with b or c is 0, which is
    // what the weight of corner 0 needs. The other rows follow by rotation.
    const Vector3f rows[3] = {Cross(b, c), Cross(c, a), Cross(a, b)};
    for (int r = 0; r < 3; ++r)
    {
        out.e[r][0] = float(rows[r].x / det);
        out.e[r][1] = float(rows[r].y / det);
        out.e[r][2] = float(rows[r].z / det);
        // No translation is stored: the matrix has to be applied to p minus corner 3, not to p
        // itself.
        out.e[r][3] = 0.0f;
    }
    return true;
}

// Position p lies on the plane of the triangle moved out to Pi + t Ri where
// f(t) = ((X0 + t X1) x (Y0 + t Y1)) . ((p - P0) - t R0) = 0, X = P2 - P0 side, Y = P1 - P0 side.
// Each coefficient of f is affine in p.
void SetOuterCellPolynomial(const Vector3f& p0, const Vector3f& p1, const Vector3f& p2, const Vector3f& r0,
                            const Vector3f& r1, const Vector3f& r2, Tetrahedron& cell)
{
    // Collecting powers of t gives the normal c0 + t c1 + t^2 c2, multiplied by (p - P0) + t z1.
    // The cubic term is c2 . z1 alone and has no p in it, while the constant term c0 . (p - P0) is
    // the unscaled height over the hull triangle.
    const Vector3f x0 = p2 - p0;
    const Vector3f x1 = r2 - r0;
    const Vector3f y0 = p1 - p0;
    const Vector3f y1 = r1 - r0;
    const Vector3f z1 = -r0;
    const Vector3f c0 = Cross(x0, y0);
    const Vector3f c1 = Cross(x1, y0) + Cross(x0, y1);
    const Vector3f c2 = Cross(x1, y1);
    // k_n = (linear part) . p + constant
    struct Affine
    {
        Vector3f linear;
        float constant;
    };
    const float k3 = Dot(c2, z1);
    const Affine k2 = {c2, -Dot(c2, p0) + Dot(c1, z1)};
    const Affine k1 = {c1, -Dot(c1, p0) + Dot(c0, z1)};
    const Affine k0 = {c0, -Dot(c0, p0)};
    auto setRow = [&cell](int row, const Affine& k, float scale)
    {
        cell.matrix.e[row][0] = k.linear.x * scale;
        cell.matrix.e[row][1] = k.linear.y * scale;
        cell.matrix.e[row][2] = k.linear.z * scale;
        cell.matrix.e[row][3] = k.constant * scale;
    };
    // The first test is relative to the lengths multiplied in k3, the second keeps the division by
    // k3 away from tiny values. When x1 and y1 are parallel, c2 is zero and the quadratic branch
    // is taken.
    const float size = std::max(Magnitude(c2) * Magnitude(z1), 1e-30f);
    if (std::fabs(k3) > 1e-6f * size && std::fabs(k3) > 1e-12f)
    {
        // Monic cubic: t^3 + a t^2 + b t + c.
        cell.indices[3] = -1;
        // One division fits all positions because k3 does not depend on p. Rows 0, 1 and 2 hold
        // the t^2, t and constant coefficients in both branches; indices[3], which has no probe to
        // name in an outer cell, tells the branches apart.
        setRow(0, k2, 1.0f / k3);
        setRow(1, k1, 1.0f / k3);
        setRow(2, k0, 1.0f / k3);
    }
    else
    {
        // The runtime takes the root (sqrt(D) - b) / 2a; negated coefficients make that the first
        // root past the hull triangle (f(0) >= 0 outside).
        cell.indices[3] = -2;
        setRow(0, k2, -1.0f);
        setRow(1, k1, -1.0f);
        setRow(2, k0, -1.0f);
    }
}
} // namespace

bool BuildLightProbeCells(const LightProbeSource& source, LightProbeData& out, std::string& error)
{
    const int probeCount = int(source.positions.size());
    const std::vector<Vector3f>& positions = source.positions;
    std::vector<Tetrahedron> cells;
    // Only an estimate: a lone tetrahedron reserves 2 places but ends as 5 cells, so later appends
    // can move the array.
    cells.reserve(source.tetrahedra.size() * 2);
    std::map<ProbeFaceKey, std::vector<std::pair<int, int>>> faces; // face -> (cell, opposite corner)
    for (size_t i = 0; i < source.tetrahedra.size(); ++i)
    {
        const std::array<int, 4>& corners = source.tetrahedra[i];
        for (int corner : corners)
            if (corner < 0 || corner >= probeCount)
            {
                error = FormatString("tetrahedron %zu names probe %d of %d", i, corner, probeCount);
                return false;
            }
        Tetrahedron cell{};
        for (int k = 0; k < 4; ++k)
        {
            cell.indices[k] = corners[size_t(k)];
            // -1 marks a face not linked yet; the last check before the output looks for it.
            cell.neighbors[k] = -1;
        }
        const Vector3f& p3 = positions[size_t(corners[3])];
        if (!InvertProbeColumns(positions[size_t(corners[0])] - p3, positions[size_t(corners[1])] - p3,
                                positions[size_t(corners[2])] - p3, cell.matrix))
        {
            error = FormatString("tetrahedron %zu is flat", i);
            return false;
        }
        cells.push_back(cell);
        // Face k is the one opposite corner k, so k = 1 files corners 2, 3 and 0.
        for (int k = 0; k < 4; ++k)
            faces[SortedProbeFace(corners[size_t((k + 1) % 4)], corners[size_t((k + 2) % 4)],
                                  corners[size_t((k + 3) % 4)])]
                .push_back({int(i), k});
    }

    // Shared faces join two tetrahedra; the others are hull triangles and get an outer cell.
    std::map<ProbeEdgeKey, std::vector<std::pair<int, int>>>
        hullEdges; // edge -> (outer cell, opposite corner)
    // The map is walked in key order, so the same source gives its outer cells the same indices
    // each time.
    for (const auto& [key, users] : faces)
    {
        if (users.size() > 2)
        {
            error = FormatString("a face of probes %d, %d, %d belongs to %zu tetrahedra", key[0], key[1],
                                 key[2], users.size());
            return false;
        }
        if (users.size() == 2)
        {
            cells[size_t(users[0].first)].neighbors[users[0].second] = users[1].first;
            cells[size_t(users[1].first)].neighbors[users[1].second] = users[0].first;
            continue;
        }
        const auto [inner, opposite] = users[0];
        // This reference is valid only until the outer cell is appended below, so the link to that
        // cell is written first.
        Tetrahedron& tetrahedron = cells[size_t(inner)];
        int a = tetrahedron.indices[(opposite + 1) % 4];
        int b = tetrahedron.indices[(opposite + 2) % 4];
        int c = tetrahedron.indices[(opposite + 3) % 4];
        // The inner corner decides the winding. With a at the origin, b = (1,0,0) and c = (0,1,0)
        // the normal is (0,0,-1): an inner corner at (0,0,1) keeps the order, one at (0,0,-1)
        // swaps b and c. The sign of the polynomial outside the hull rests on this.
        const Vector3f& inside = positions[size_t(tetrahedron.indices[opposite])];
        // (P2 - P0) x (P1 - P0) points out of the hull.
        if (Dot(Cross(positions[size_t(c)] - positions[size_t(a)],
                      positions[size_t(b)] - positions[size_t(a)]),
                inside - positions[size_t(a)]) > 0.0f)
            std::swap(b, c);
        // Rays are demanded for hull probes only, so the ray list may be shorter than the
        // positions if the probes beyond its end are interior.
        for (int corner : {a, b, c})
            if (size_t(corner) >= source.hullRays.size())
            {
                error = FormatString("hull probe %d has no hull ray", corner);
                return false;
            }
        Tetrahedron outer{};
        outer.indices[0] = a;
        outer.indices[1] = b;
        outer.indices[2] = c;
        outer.neighbors[3] = inner;
        outer.neighbors[0] = outer.neighbors[1] = outer.neighbors[2] = -1;
        SetOuterCellPolynomial(positions[size_t(a)], positions[size_t(b)], positions[size_t(c)],
                               source.hullRays[size_t(a)], source.hullRays[size_t(b)],
                               source.hullRays[size_t(c)], outer);
        const int outerIndex = int(cells.size());
        tetrahedron.neighbors[opposite] = outerIndex;
        cells.push_back(outer);
        const int corners[3] = {a, b, c};
        // Edge k lies opposite corner k of the outer cell; ordering its two probes lets both hull
        // triangles find the same entry.
        for (int k = 0; k < 3; ++k)
        {
            const int u = corners[(k + 1) % 3];
            const int v = corners[(k + 2) % 3];
            hullEdges[{std::min(u, v), std::max(u, v)}].push_back({outerIndex, k});
        }
    }
    for (const auto& [edge, users] : hullEdges)
    {
        // Two tetrahedra that touch along an edge and share no face there put four hull triangles
        // on it, and that is refused too, since each slot can name just one neighbour.
        if (users.size() != 2)
        {
            error = FormatString("the hull edge of probes %d, %d is not closed", edge.first, edge.second);
            return false;
        }
        cells[size_t(users[0].first)].neighbors[users[0].second] = users[1].first;
        cells[size_t(users[1].first)].neighbors[users[1].second] = users[0].first;
    }
    for (size_t i = 0; i < cells.size(); ++i)
        for (int k = 0; k < 4; ++k)
            if (cells[i].neighbors[k] < 0)
            {
                error = FormatString("cell %zu has no neighbour across face %d", i, k);
                return false;
            }

    // A source without tetrahedra also gets here and succeeds with an empty cell list.
    out.m_Tetrahedralization.m_Tetrahedra.clear();
    out.m_Tetrahedralization.m_Tetrahedra.assign(cells.data(), cells.data() + cells.size());
    out.m_Tetrahedralization.m_HullRays.clear();
    out.m_Tetrahedralization.m_HullRays.assign(source.hullRays.data(),
                                               source.hullRays.data() + source.hullRays.size());
    out.m_Positions.clear();
    out.m_Positions.assign(positions.data(), positions.data() + positions.size());
    return true;
}
