/*
 * Turns a pixel contour into a polygon and reduces its points. BuildSpriteOutline picks corners
 * where the step direction changes, refines the spans between them, moves the points along their
 * normals, and stores the bounds and a copy in referencePoints. SimplifySpriteOutline restarts
 * from that copy and alternates Evaluate, which refreshes the vertices on the reevaluate list,
 * with RemoveOne, which takes out the cheapest vertex and lists its neighbours for the next pass.
 * ClipSpriteOutlineToBounds cuts the current points to the stored bounds, so the build has to come
 * first.
 */
#include "Runtime/PlatformServices/Internal/SpriteOutlineSteps.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

// The eight neighbour steps in 45-degree order. The positions here are not the codes of
// OutlineDirectionCode: the step (-1, 0) is entry 0 but has code 5.
const GridPoint kOutlineDirections[8] = {{-1, 0}, {-1, -1}, {0, -1}, {1, -1},
                                         {1, 0},  {1, 1},   {0, 1},  {-1, 1}};

namespace
{
constexpr float kEpsilon = 0.00001f;

int SignOf(float v)
{
    return v > 0.0f ? 1 : (v < 0.0f ? -1 : 0);
}

// Brings an index into 0 to count - 1, also from below: -1 with 8 points gives 7. `count` must not
// be zero.
int Wrap(int index, int count)
{
    const int m = index % count;
    return m < 0 ? m + count : m;
}

Vector2f EdgeNormal(Vector2f edge)
{
    const float length = Magnitude(edge);
    if (length <= kEpsilon)
        return Vector2f(0.0f, 0.0f);
    return Vector2f(-edge.y, edge.x) / length;
}

// Within `ulps` representable floats of each other.
bool AlmostEqualUlps(float a, float b, int ulps)
{
    if (a == b)
        return true;
    if (std::isnan(a) || std::isnan(b))
        return false;
    // As integers, neighbouring floats differ by 1. Negative values are folded below zero, so -0.0
    // lands on 0 and the smallest negative float on -1. The 64-bit type keeps the difference from
    // overflowing.
    int32_t ia, ib;
    std::memcpy(&ia, &a, 4);
    std::memcpy(&ib, &b, 4);
    // Map the sign-magnitude bits onto one ordered integer line.
    const int64_t la = ia < 0 ? int64_t(std::numeric_limits<int32_t>::min()) - ia : ia;
    const int64_t lb = ib < 0 ? int64_t(std::numeric_limits<int32_t>::min()) - ib : ib;
    return std::llabs(la - lb) <= ulps;
}

// Appends the points after `a` up to `b` (indices into the contour, b reached going forward).
void SelectBetween(const GridPoint* contour, int count, int a, int b, dynamic_array<OutlinePoint>& out)
{
    // Splits the span at the point farthest from the chord a-b until the chord is close enough.
    // The first part is handled by recursion and the second by moving `a` forward, which keeps the
    // output in contour order.
    for (;;)
    {
        if (b == a || Wrap(a + 1, count) == b)
            break;
        const GridPoint pa = contour[a];
        const GridPoint pb = contour[b];
        const float dx = float(pb.x - pa.x);
        const float dy = float(pb.y - pa.y);
        int best = a;
        float bestValue = -1.0f;
        for (int k = a;; k = Wrap(k + 1, count))
        {
            const GridPoint pk = contour[k];
            const float v = std::fabs(dx * float(pk.y - pa.y) - dy * float(pk.x - pa.x));
            if (v > bestValue)
            {
                bestValue = v;
                best = k;
            }
            if (k == b)
                break;
        }
        // The value is the cross product, so dividing by the longer chord side gives the deviation
        // along the other axis; up to half a pixel is accepted. For (0,0) to (4,0) with (2,1)
        // between, 4 exceeds 2 and the span splits. The end points score 0, so a split point
        // always lies strictly inside.
        if (bestValue <= 0.5f * std::max(std::fabs(dx), std::fabs(dy)))
            break;
        SelectBetween(contour, count, a, best, out);
        a = best;
    }
    OutlinePoint point{};
    point.position = Vector2f(float(contour[b].x), float(contour[b].y));
    point.normal = Vector2f(0.0f, 0.0f);
    out.push_back(point);
}

// Gives 1 when c lies to the left of the line from p to q, with y up, and -1 when it lies to the
// right: p (0,0), c (1,1), q (2,0) gives s = 2. For collinear points the direction of travel
// decides.
int Convexity(Vector2f p, Vector2f c, Vector2f q)
{
    const float s = (c.x - p.x) * (p.y - q.y) + (c.y - p.y) * (q.x - p.x);
    if (s > 0.0f)
        return 1;
    if (s == 0.0f)
    {
        const float tie = (p.y - q.y) != 0.0f ? (p.y - q.y) : (q.x - p.x);
        if (tie < 0.0f)
            return 1;
    }
    return -1;
}

// Sets removalCost to twice the area that removing vertex c would change, or to a negative value
// when it may not be removed. It reads the neighbours' normals, so those must be current.
void EvaluateCost(dynamic_array<OutlinePoint>& points, int c)
{
    const int n = int(points.size());
    OutlinePoint& vertex = points[size_t(c)];
    const OutlinePoint& prev = points[size_t(Wrap(c - 1, n))];
    const OutlinePoint& next = points[size_t(Wrap(c + 1, n))];
    const Vector2f p = prev.position, q = next.position, pc = vertex.position;
    vertex.slideDistance = 0.0f;
    if (vertex.convexity > 0)
    {
        // Joining the two neighbours changes the outline by the triangle p, c, q, and this is
        // twice its area.
        const float d = (pc.y - p.y) * (q.x - p.x) - (p.x - pc.x) * (p.y - q.y);
        vertex.removalCost = d >= 0.0f ? d : -1.0f;
        return;
    }
    vertex.removalCost = -1.0f;
    // The other case involves two neighbours on each side, which are five different points only
    // from this size on.
    if (n < 5)
        return;
    const Vector2f np = prev.normal, nq = next.normal;
    const float dot = Dot(np, nq);
    // Neighbour normals that are a right angle or more apart, or practically equal, give no usable
    // slide. A zero normal also ends here, since its dot product is 0.
    if (dot < 0.0f || AlmostEqualUlps(dot, 0.0f, 10) || AlmostEqualUlps(dot, 1.0f, 10))
        return;
    // Both neighbours slide by the same distance t along their normals until the line between them
    // passes through c. Setting the cross product of P - c and Q - c to zero gives A*t*t - B*t + C
    // = 0.
    const float A = np.y * nq.x - np.x * nq.y;
    const float B =
        (nq.x - np.x) * (pc.y - p.y) - (nq.y - np.y) * (pc.x - p.x) + np.y * (p.x - q.x) - np.x * (p.y - q.y);
    const float C = (p.x - q.x) * (pc.y - p.y) - (p.y - q.y) * (pc.x - p.x);
    float t;
    // Without a quadratic term the equation is linear, and the formula below would divide by
    // almost zero.
    if (std::fabs(A) < kEpsilon)
    {
        if (std::fabs(B) <= kEpsilon)
            return;
        t = C / B;
    }
    else
    {
        const float disc = B * B - 4.0f * A * C;
        if (disc < 0.0f)
            return;
        const float root = std::sqrt(disc);
        const float t0 = (B + root) / (2.0f * A);
        const float t1 = (B - root) / (2.0f * A);
        // The shorter of two forward slides is enough. Otherwise the larger root is the only one
        // that can be forward.
        if (t0 > 0.0f && t1 > 0.0f)
            t = std::min(t0, t1);
        else
            t = std::max(t0, t1);
    }
    // Written as a negation so that NaN is rejected along with negative distances.
    if (!(t >= 0.0f))
        return;
    const Vector2f P = p + t * np;
    const Vector2f Q = q + t * nq;
    const Vector2f pp = points[size_t(Wrap(c - 2, n))].position;
    const Vector2f qq = points[size_t(Wrap(c + 2, n))].position;
    // Adds twice the signed areas of the four triangles swept by the slide: two beside p and two
    // beside q. RemoveOne skips the vertex if the sum is negative.
    vertex.removalCost = ((P.x - pp.x) * (p.y - pp.y) - (pp.x - p.x) * (pp.y - P.y)) +
                         ((pc.x - P.x) * (p.y - P.y) - (P.x - p.x) * (P.y - pc.y)) +
                         ((q.y - pc.y) * (Q.x - pc.x) - (pc.x - q.x) * (pc.y - Q.y)) +
                         ((q.y - Q.y) * (qq.x - Q.x) - (Q.x - q.x) * (Q.y - qq.y));
    vertex.slideDistance = t;
}

void Evaluate(SpriteOutline& outline)
{
    dynamic_array<OutlinePoint>& points = outline.points;
    const int n = int(points.size());
    for (const int32_t listed : outline.reevaluate)
    {
        const int c = Wrap(listed, n);
        points[size_t(c)].normal = OutlineNormalAt(points.data(), n, c);
        points[size_t(c)].convexity =
            Convexity(points[size_t(Wrap(c - 1, n))].position, points[size_t(c)].position,
                      points[size_t(Wrap(c + 1, n))].position);
    }
    // A separate pass, because a cost depends on the neighbours' normals and these may be on the
    // list too.
    for (const int32_t listed : outline.reevaluate)
        EvaluateCost(points, Wrap(listed, n));
    outline.reevaluate.resize_uninitialized(0);
}

// Moves the rest down as raw bytes, keeping the order of the outline, so OutlinePoint must stay a
// type that can be copied that way.
void EraseAt(dynamic_array<OutlinePoint>& points, int index)
{
    OutlinePoint* data = points.data();
    std::memmove(static_cast<void*>(data + index), data + index + 1,
                 (points.size() - size_t(index) - 1) * sizeof(OutlinePoint));
    points.pop_back();
}

// Removes the vertex with the lowest total cost whose removal does not cross the outline, and
// returns false when there is none or fewer than five points are left.
bool RemoveOne(SpriteOutline& outline)
{
    dynamic_array<OutlinePoint>& points = outline.points;
    const int n = int(points.size());
    if (n < 5)
        return false;
    for (int attempt = 0; attempt < n; ++attempt)
    {
        int pick = -1;
        float best = 0.0f;
        for (int i = 0; i < n; ++i)
        {
            const OutlinePoint& point = points[size_t(i)];
            if (point.removalCost < 0.0f)
                continue;
            const float total = point.removalCost + point.accumulatedCost;
            if (pick < 0 || total < best)
            {
                pick = i;
                best = total;
            }
        }
        if (pick < 0)
            return false;

        OutlinePoint& vertex = points[size_t(pick)];
        const int ip = Wrap(pick - 1, n), iq = Wrap(pick + 1, n);
        const Vector2f p = points[size_t(ip)].position, q = points[size_t(iq)].position;
        const bool concave = vertex.convexity < 0;
        Vector2f P = p, Q = q;
        bool crosses;
        if (concave)
        {
            P = p + vertex.slideDistance * points[size_t(ip)].normal;
            Q = q + vertex.slideDistance * points[size_t(iq)].normal;
            const Vector2f pp = points[size_t(Wrap(pick - 2, n))].position;
            const Vector2f qq = points[size_t(Wrap(pick + 2, n))].position;
            crosses = SegmentCrossesOutline(points, pp, P) || SegmentCrossesOutline(points, P, Q) ||
                      SegmentCrossesOutline(points, Q, qq);
        }
        else
            crosses = SegmentCrossesOutline(points, p, q);
        if (crosses)
        {
            // Takes this candidate out of the next search, so each attempt tries another vertex.
            // The mark lasts until Evaluate visits the vertex again.
            vertex.removalCost = -1.0f;
            continue;
        }

        const float cost = vertex.removalCost;
        // Handing the cost to both neighbours makes further removals at the same place more
        // expensive, which spreads the loss around the outline.
        points[size_t(ip)].accumulatedCost += cost;
        points[size_t(iq)].accumulatedCost += cost;
        if (concave)
        {
            points[size_t(ip)].position = P;
            points[size_t(iq)].position = Q;
            // Moving p and q also turns the edges of the points beyond them, so those need new
            // normals as well.
            outline.reevaluate.push_back(Wrap(pick - 2, n));
        }
        outline.reevaluate.push_back(ip);
        outline.reevaluate.push_back(iq);
        if (concave)
            outline.reevaluate.push_back(Wrap(pick + 2, n));
        EraseAt(points, pick);
        // Indices behind the erased point shift down by one: with pick 3, the entries 1, 2, 4, 5
        // become 1, 2, 3, 4.
        for (int32_t& listed : outline.reevaluate)
            if (listed > pick)
                --listed;
        return true;
    }
    return false;
}

// Used only for an edge whose ends lie on different sides of the vertical line, so b.x - a.x is
// not zero.
Vector2f IntersectX(Vector2f a, Vector2f b, float side)
{
    const float m = (b.y - a.y) / (b.x - a.x);
    const float k = a.y - a.x * m;
    return Vector2f(side, m * side + k);
}

Vector2f IntersectY(Vector2f a, Vector2f b, float side)
{
    const float m = (b.y - a.y) / (b.x - a.x);
    const float k = a.y - a.x * m;
    // A vertical edge has no finite slope, but its x is the same everywhere.
    if (std::isinf(m) || std::isnan(m))
        return Vector2f(a.x, side);
    return Vector2f((side - k) / m, side);
}

// One side of the clip: axis 0 x, 1 y; keepAbove keeps values >= side, else values <= side.
void ClipSide(dynamic_array<OutlinePoint>& points, dynamic_array<OutlinePoint>& scratch, int axis, float side,
              bool keepAbove)
{
    scratch.resize_uninitialized(0);
    const size_t n = points.size();
    auto inside = [&](Vector2f v) { return keepAbove ? v[axis] >= side : v[axis] <= side; };
    // Each edge a-b adds its end b if that is inside, preceded by the cut when the edge enters; a
    // leaving edge adds only the cut. Points exactly on the side count as inside, and a cut copies
    // its other fields from the inner end.
    for (size_t i = 0; i < n; ++i)
    {
        const OutlinePoint& a = points[i];
        const OutlinePoint& b = points[(i + 1) % n];
        const bool aIn = inside(a.position);
        const bool bIn = inside(b.position);
        if (bIn)
        {
            if (!aIn)
            {
                OutlinePoint cut = b;
                cut.position = axis == 0 ? IntersectX(a.position, b.position, side)
                                         : IntersectY(a.position, b.position, side);
                scratch.push_back(cut);
            }
            scratch.push_back(b);
        }
        else if (aIn)
        {
            OutlinePoint cut = a;
            cut.position = axis == 0 ? IntersectX(a.position, b.position, side)
                                     : IntersectY(a.position, b.position, side);
            scratch.push_back(cut);
        }
    }
    points.assign(scratch.begin(), scratch.end());
}
} // namespace

// Numbers the direction from a to b in 45-degree steps, so neighbouring directions have
// neighbouring codes modulo 8. A step of (1, 0) gives table index 1 and code 1, (0, 1) gives index
// 5 and code 3, and equal points give -1.
int OutlineDirectionCode(float ax, float ay, float bx, float by)
{
    static const int kCodes[9] = {0, 1, 2, 7, -1, 3, 6, 5, 4};
    return kCodes[4 + 3 * SignOf(ax - bx) - SignOf(ay - by)];
}

// Averages the unit normals of the two adjoining edges, so a long edge counts no more than a short
// one. Opposite normals cancel out and give a zero vector.
Vector2f OutlineNormalAt(const OutlinePoint* points, int count, int index)
{
    const Vector2f current = points[index].position;
    const Vector2f e1 = points[Wrap(index - 1, count)].position - current;
    const Vector2f e2 = current - points[Wrap(index + 1, count)].position;
    const Vector2f sum = EdgeNormal(e1) + EdgeNormal(e2);
    const float length = Magnitude(sum);
    if (length <= kEpsilon)
        return Vector2f(0.0f, 0.0f);
    return sum / length;
}

bool SegmentCrossesOutline(const dynamic_array<OutlinePoint>& points, Vector2f a, Vector2f b)
{
    const size_t n = points.size();
    const Vector2f r = b - a;
    for (size_t i = 0; i < n; ++i)
    {
        const Vector2f e0 = points[i].position;
        const Vector2f e1 = points[(i + 1) % n].position;
        // Edges that share an end with the segment would always count as touching it, so they are
        // left out.
        if (e0 == a || e1 == b || b == e0 || a == e1)
            continue;
        const float den = r.x * (e1.y - e0.y) - r.y * (e1.x - e0.x);
        if (std::fabs(den) < kEpsilon)
            continue;
        // u is the place of the meeting point along a-b and v along the edge. Both ranges include
        // their ends, so a mere touch counts as a crossing.
        const float u = ((a.y - e0.y) * (e1.x - e0.x) - (a.x - e0.x) * (e1.y - e0.y)) / den;
        const float v = (r.x * (a.y - e0.y) - r.y * (a.x - e0.x)) / den;
        if (u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f)
            return true;
    }
    return false;
}

void BuildSpriteOutline(SpriteOutline& outline, const GridPoint* contour, int count, int width, int height,
                        int sign, float area, float offset)
{
    outline.imageWidth = width;
    outline.imageHeight = height;
    outline.sign = sign;
    outline.area = area;
    outline.points.resize_uninitialized(0);

    std::vector<int> corners;
    if (count >= 3)
    {
        int reference = -1;
        unsigned seen = 0;
        for (int i = 0; i < count; ++i)
        {
            const GridPoint a = contour[i];
            const GridPoint b = contour[Wrap(i + 1, count)];
            const int d = OutlineDirectionCode(float(a.x), float(a.y), float(b.x), float(b.y));
            if (d < 0)
                continue;
            seen |= 1u << d;
            if (reference < 0)
            {
                reference = d;
                continue;
            }
            // A corner is a turn of more than 45 degrees from the first direction of the run, or a
            // third distinct direction. Codes 1, 2, 1, 2 are a slanted line and make no corner,
            // while 1, 1, 3 makes one where the step 3 starts.
            const bool turned = d != reference && d != (reference + 1) % 8 && d != (reference + 7) % 8;
            if (turned || __builtin_popcount(seen) >= 3)
            {
                corners.push_back(i);
                seen = 0;
                reference = -1;
            }
        }
    }
    // Each span leaves out its first point and includes its last, so a corner shared by two spans
    // is stored once. The last span runs round to the first corner.
    for (size_t i = 0; i < corners.size(); ++i)
        SelectBetween(contour, count, corners[i], corners[(i + 1) % corners.size()], outline.points);

    const int n = int(outline.points.size());
    if (n >= 3)
    {
        // All normals are computed before any point moves, as a moved neighbour would change the
        // next normal.
        for (int i = 0; i < n; ++i)
            outline.points[size_t(i)].normal = OutlineNormalAt(outline.points.data(), n, i);
        for (OutlinePoint& point : outline.points)
            point.position += offset * point.normal;
    }

    float minX = std::numeric_limits<float>::max(), minY = minX;
    float maxX = -std::numeric_limits<float>::max(), maxY = maxX;
    for (const OutlinePoint& point : outline.points)
    {
        minX = std::min(minX, point.position.x);
        minY = std::min(minY, point.position.y);
        maxX = std::max(maxX, point.position.x);
        maxY = std::max(maxY, point.position.y);
    }
    // Without points the extremes still hold their start values, which would clamp to a reversed
    // box.
    if (n == 0)
        minX = minY = maxX = maxY = 0.0f;
    outline.minX = Clamp(minX, 0.0f, float(width));
    outline.maxX = Clamp(maxX, 0.0f, float(width));
    outline.minY = Clamp(minY, 0.0f, float(height));
    outline.maxY = Clamp(maxY, 0.0f, float(height));
    // Kept untouched by simplifying and clipping, so a new tolerance can be applied without
    // building again.
    outline.referencePoints = outline.points;
}

void SimplifySpriteOutline(SpriteOutline& outline, float tolerance)
{
    outline.points = outline.referencePoints;
    const int n = int(outline.points.size());
    if (n < 5)
        return;
    const float t = Clamp01(tolerance);
    // With 20 points a tolerance of 0.25 gives 15, and a tolerance of 1 gives the minimum of 5.
    const int target = std::max(5, int(float(n) * (1.0f - t)));

    for (OutlinePoint& point : outline.points)
    {
        point.accumulatedCost = 0.0f;
        point.removalCost = -1.0f;
        point.slideDistance = 0.0f;
        point.convexity = 1;
    }
    outline.reevaluate.resize_uninitialized(0);
    for (int i = 0; i < n; ++i)
        outline.reevaluate.push_back(i);
    for (;;)
    {
        Evaluate(outline);
        const int before = int(outline.points.size());
        const bool removed = RemoveOne(outline);
        // The size before the removal is compared, so the pass that starts at the target still
        // takes a point: a target of 5 can end with 4.
        if (!removed || before <= target)
            break;
    }
    outline.reevaluate.resize_uninitialized(0);
}

// Clips against one side after another, each working on the result of the last. Later sides also
// cope with an outline that has become empty.
void ClipSpriteOutlineToBounds(SpriteOutline& outline)
{
    if (outline.points.empty())
        return;
    dynamic_array<OutlinePoint> scratch(outline.points.label());
    ClipSide(outline.points, scratch, 0, outline.minX, true);
    ClipSide(outline.points, scratch, 0, outline.maxX, false);
    ClipSide(outline.points, scratch, 1, outline.minY, true);
    ClipSide(outline.points, scratch, 1, outline.maxY, false);
}
