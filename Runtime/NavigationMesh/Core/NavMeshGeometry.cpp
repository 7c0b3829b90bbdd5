/*
 * Answers closest-point, containment, clipping and overlap questions about triangles, segments and
 * convex polygons held as packed x, y, z floats. The routines keep no state and allocate nothing;
 * results go to the return value and the caller's buffers. Polygon loops run j one vertex behind
 * i, starting at the last, so edge j leads from vertex j to the next and the closing edge is
 * handled first. Clipping and the convex inside test depend on the winding, while the crossing and
 * overlap tests do not.
 */
#include "Runtime/NavigationMesh/Core/NavMeshGeometry.h"


// Finds which part of the triangle p is nearest to, testing corners and edges before the face, and
// returns at the first match. For a (0,0,0), b (1,0,0), c (0,0,1) and p (0.25,1,0.25), no corner
// or edge matches; va is 0.5, vb and vc are 0.25, and the result is (0.25,0,0.25).
void closestPtPointTriangle(float* closest, const float* p, const float* a, const float* b, const float* c)
{
    float ab[3], ac[3], ap[3];
    navVsub(ab, b, a);
    navVsub(ac, c, a);
    navVsub(ap, p, a);
    const float d1 = navVdot(ab, ap);
    const float d2 = navVdot(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f)
    {
        navVcopy(closest, a);
        return;
    }
    float bp[3];
    navVsub(bp, p, b);
    const float d3 = navVdot(ab, bp);
    const float d4 = navVdot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3)
    {
        navVcopy(closest, b);
        return;
    }
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f)
    {
        // d1 - d3 equals the squared length of ab, so v is the fraction of the way from a to b.
        const float v = d1 / (d1 - d3);
        navVmad(closest, a, ab, v);
        return;
    }
    float cp[3];
    navVsub(cp, p, c);
    const float d5 = navVdot(ab, cp);
    const float d6 = navVdot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6)
    {
        navVcopy(closest, c);
        return;
    }
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f)
    {
        const float w = d2 / (d2 - d6);
        navVmad(closest, a, ac, w);
        return;
    }
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
    {
        const float w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
        float bc[3];
        navVsub(bc, c, b);
        navVmad(closest, b, bc, w);
        return;
    }
    // Only the face is left: va, vb and vc are the unscaled weights of a, b and c, and dividing by
    // their sum makes them add up to 1.
    const float denom = 1.0f / (va + vb + vc);
    const float v = vb * denom;
    const float w = vc * denom;
    closest[0] = a[0] + ab[0] * v + ac[0] * w;
    closest[1] = a[1] + ab[1] * v + ac[1] * w;
    closest[2] = a[2] + ab[2] * v + ac[2] * w;
}

bool closestHeightPointTriangle(const float* p, const float* a, const float* b, const float* c, float& h)
{
    float v0[3], v1[3], v2[3];
    navVsub(v0, c, a); // ea
    navVsub(v1, b, a); // eb
    navVsub(v2, p, a); // ep
    const float dot00 = v0[0] * v0[0] + v0[2] * v0[2];
    const float dot01 = v0[0] * v1[0] + v0[2] * v1[2];
    const float dot02 = v0[0] * v2[0] + v0[2] * v2[2];
    const float dot11 = v1[0] * v1[0] + v1[2] * v1[2];
    const float dot12 = v1[0] * v2[0] + v1[2] * v2[2];
    const float denom = dot00 * dot11 - dot01 * dot01;
    // A triangle flat in xz contains nothing.
    if (denom == 0.0f)
        return false;
    const float invDenom = 1.0f / denom;
    const float u = (dot11 * dot02 - dot01 * dot12) * invDenom;
    const float v = (dot00 * dot12 - dot01 * dot02) * invDenom;
    const float eps = 1e-4f;
    // u is the weight of c and v that of b. The tolerance keeps a point on an edge shared by two
    // triangles from being missed by both through rounding.
    if (u >= -eps && v >= -eps && (u + v) <= 1.0f + eps)
    {
        // With heights 1, 3 and 1 at a, b and c, u 0.25 and v 0.5 give 1 + 0 + 2 * 0.5 = 2. On
        // failure h is not written.
        h = a[1] + v0[1] * u + v1[1] * v;
        return true;
    }
    return false;
}

// Narrows the range tmin to tmax edge by edge; what remains is the part inside. For the unit
// square (0,0), (0,1), (1,1), (1,0) in xz and a segment from x -1 to x 3 at z 0.5, edge 0 gives -1
// / -4 = 0.25 as entry and edge 2 gives 2 / 4 = 0.5 as exit. entrySeg stays -1 when the segment
// starts inside.
bool intersectSegmentPoly2D(const float* p0, const float* p1, const float* verts, int nverts, float& tmin,
                            float& tmax, int& entrySeg, int& exitSeg)
{
    const float eps = 1e-8f;
    tmin = 0.0f;
    tmax = 1.0f;
    entrySeg = -1;
    exitSeg = -1;
    float dir[3];
    navVsub(dir, p1, p0);
    for (int i = 0, j = nverts - 1; i < nverts; j = i++)
    {
        float edge[3], diff[3];
        navVsub(edge, &verts[i * 3], &verts[j * 3]);
        navVsub(diff, p0, &verts[j * 3]);
        const float n = edge[2] * diff[0] - edge[0] * diff[2];
        const float d = dir[2] * edge[0] - dir[0] * edge[2];
        // The segment runs parallel to this edge, or has no length: it is either wholly outside (n
        // below 0) or not limited by this edge. This also avoids dividing by almost zero.
        if (std::fabs(d) < eps)
        {
            if (n < 0.0f)
                return false;
            continue;
        }
        const float t = n / d;
        // A negative d means the segment crosses this edge inwards, a positive one outwards.
        if (d < 0.0f)
        {
            if (t > tmin)
            {
                tmin = t;
                entrySeg = j;
                if (tmin > tmax)
                    return false;
            }
        }
        else if (t < tmax)
        {
            tmax = t;
            exitSeg = j;
            if (tmax < tmin)
                return false;
        }
    }
    return true;
}

float distancePtSegSqr(const float* pt, const float* p, const float* q, float& t)
{
    float pq[3], d[3];
    navVsub(pq, q, p);
    navVsub(d, pt, p);
    const float len = navVdot(pq, pq);
    t = navVdot(pq, d);
    // A segment of zero length has no direction, so t becomes 0 and the distance is measured to p.
    if (len > 0.0f)
        t /= len;
    else
        t = 0.0f;
    if (t < 0.0f)
        t = 0.0f;
    else if (t > 1.0f)
        t = 1.0f;
    float on[3];
    navVmad(on, p, pq, t);
    return navVdistSqr(on, pt);
}

bool pointInConvexPolygon2D(const float* pt, const float* verts, int nverts)
{
    for (int i = 0, j = nverts - 1; i < nverts; j = i++)
    {
        const float* vi = &verts[i * 3];
        const float* vj = &verts[j * 3];
        // The strict comparison counts points on an edge as inside. With the opposite winding the
        // sign flips and interior points are refused.
        if ((vi[2] - vj[2]) * (pt[0] - vj[0]) < (vi[0] - vj[0]) * (pt[2] - vj[2]))
            return false;
    }
    return true;
}

bool distancePtPolyEdgesSqr(const float* pt, const float* verts, int nverts, float* ed, float* et)
{
    bool inside = false;
    for (int i = 0, j = nverts - 1; i < nverts; j = i++)
    {
        const float* vi = &verts[i * 3];
        const float* vj = &verts[j * 3];
        // Comparing both ends with the same strict test counts a vertex level with pt once, not
        // twice. Edges level in z are skipped, so the division has a nonzero divisor.
        if (((vi[2] > pt[2]) != (vj[2] > pt[2])) &&
            (pt[0] < (vj[0] - vi[0]) * (pt[2] - vi[2]) / (vj[2] - vi[2]) + vi[0]))
            inside = !inside;
        // Stored under j, since the segment starts at vertex j; ed and et need nverts entries
        // each.
        ed[j] = distancePtSegSqr2D(pt, vj, vi, et[j]);
    }
    return inside;
}

namespace
{
void ProjectPoly2D(const float* axis, const float* poly, int npoly, float& rmin, float& rmax)
{
    rmin = rmax = axis[0] * poly[0] + axis[2] * poly[2];
    for (int i = 1; i < npoly; ++i)
    {
        const float d = axis[0] * poly[i * 3] + axis[2] * poly[i * 3 + 2];
        rmin = d < rmin ? d : rmin;
        rmax = d > rmax ? d : rmax;
    }
}

bool SeparatedOnEdgesOf(const float* poly, int npoly, const float* polya, int npolya, const float* polyb,
                        int npolyb)
{
    const float eps = 1e-4f;
    for (int i = 0, j = npoly - 1; i < npoly; j = i++)
    {
        const float* va = &poly[j * 3];
        const float* vb = &poly[i * 3];
        // The edge's perpendicular in xz, not normalised: projections, and with them the margin's
        // effect, scale with the edge's length.
        const float n[3] = {vb[2] - va[2], 0.0f, -(vb[0] - va[0])};
        float amin, amax, bmin, bmax;
        ProjectPoly2D(n, polya, npolya, amin, amax);
        ProjectPoly2D(n, polyb, npolyb, bmin, bmax);
        if (amin + eps > bmax || amax - eps < bmin)
            return true;
    }
    return false;
}
} // namespace

bool overlapPolyPoly2D(const float* polya, int npolya, const float* polyb, int npolyb)
{
    // Both polygons' edges must be tried, because the only separating axis may belong to either
    // one. The answer holds for convex polygons only.
    if (SeparatedOnEdgesOf(polya, npolya, polya, npolya, polyb, npolyb))
        return false;
    if (SeparatedOnEdgesOf(polyb, npolyb, polya, npolya, polyb, npolyb))
        return false;
    return true;
}

void orientedBoxCorners(float* corners, const float* center, const float* extents, const float* axis0,
                        const float* axis1, const float* axis2)
{
    // With world axes, centre 0 and extents 1, 2, 3, corner 5 (bits 0 and 2) is (1, -2, 3).
    for (int k = 0; k < 8; ++k)
    {
        const float sx = (k & 1) ? extents[0] : -extents[0];
        const float sy = (k & 2) ? extents[1] : -extents[1];
        const float sz = (k & 4) ? extents[2] : -extents[2];
        for (int c = 0; c < 3; ++c)
            corners[k * 3 + c] = center[c] + sx * axis0[c] + sy * axis1[c] + sz * axis2[c];
    }
}
