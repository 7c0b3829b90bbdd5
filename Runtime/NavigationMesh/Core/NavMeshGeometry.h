#pragma once
// Geometry on float triplets (x, y, z; y up) shared by the mesh, its queries, the crowd and
// carving. "2D" routines work in the xz plane. Pure functions.

#include <cmath>
#include <limits>

inline void navVcopy(float* dest, const float* a)
{
    dest[0] = a[0];
    dest[1] = a[1];
    dest[2] = a[2];
}
inline void navVsub(float* dest, const float* a, const float* b)
{
    dest[0] = a[0] - b[0];
    dest[1] = a[1] - b[1];
    dest[2] = a[2] - b[2];
}
inline void navVadd(float* dest, const float* a, const float* b)
{
    dest[0] = a[0] + b[0];
    dest[1] = a[1] + b[1];
    dest[2] = a[2] + b[2];
}
inline void navVmad(float* dest, const float* a, const float* b, float s)
{
    dest[0] = a[0] + b[0] * s;
    dest[1] = a[1] + b[1] * s;
    dest[2] = a[2] + b[2] * s;
}
inline void navVlerp(float* dest, const float* a, const float* b, float t)
{
    dest[0] = a[0] + (b[0] - a[0]) * t;
    dest[1] = a[1] + (b[1] - a[1]) * t;
    dest[2] = a[2] + (b[2] - a[2]) * t;
}
inline void navVmin(float* mn, const float* v)
{
    mn[0] = v[0] < mn[0] ? v[0] : mn[0];
    mn[1] = v[1] < mn[1] ? v[1] : mn[1];
    mn[2] = v[2] < mn[2] ? v[2] : mn[2];
}
inline void navVmax(float* mx, const float* v)
{
    mx[0] = v[0] > mx[0] ? v[0] : mx[0];
    mx[1] = v[1] > mx[1] ? v[1] : mx[1];
    mx[2] = v[2] > mx[2] ? v[2] : mx[2];
}
inline float navVdot(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
inline float navVdistSqr(const float* a, const float* b)
{
    const float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
    return dx * dx + dy * dy + dz * dz;
}
inline float navVdist(const float* a, const float* b)
{
    return std::sqrt(navVdistSqr(a, b));
}
inline float navVdist2DSqr(const float* a, const float* b)
{
    const float dx = b[0] - a[0], dz = b[2] - a[2];
    return dx * dx + dz * dz;
}
inline float navVdist2D(const float* a, const float* b)
{
    return std::sqrt(navVdist2DSqr(a, b));
}
// Signed area of a, b, c in xz: (c.x - a.x)(b.z - a.z) - (b.x - a.x)(c.z - a.z).
inline float navTriArea2D(const float* a, const float* b, const float* c)
{
    return (c[0] - a[0]) * (b[2] - a[2]) - (b[0] - a[0]) * (c[2] - a[2]);
}

// The point of triangle a, b, c nearest to p (3D).
void closestPtPointTriangle(float* closest, const float* p, const float* a, const float* b, const float* c);
// True, with the height, when p's xz lies in the triangle (0.0001 barycentric tolerance).
bool closestHeightPointTriangle(const float* p, const float* a, const float* b, const float* c, float& h);
// Clips segment p0 -> p1 against a convex polygon in xz. exitSeg -1: the segment ends inside.
bool intersectSegmentPoly2D(const float* p0, const float* p1, const float* verts, int nverts, float& tmin,
                            float& tmax, int& entrySeg, int& exitSeg);
// Squared xz distance from pt to segment p -> q, and the segment parameter.
// Inline: the path search measures every new polygon's edges with it.
inline float distancePtSegSqr2D(const float* pt, const float* p, const float* q, float& t)
{
    const float pqx = q[0] - p[0];
    const float pqz = q[2] - p[2];
    float dx = pt[0] - p[0];
    float dz = pt[2] - p[2];
    const float d = pqx * pqx + pqz * pqz;
    const float along = pqx * dx + pqz * dz;
    // Clamped ends without the division, to the same bits: for 0 < d < infinity the quotient is
    // at least 1 exactly when along >= d, and surely below 0 (not rounded to -0) when along is
    // below -d / 2^100.
    if (d > 0.0f && d <= std::numeric_limits<float>::max() && along >= d)
        t = 1.0f;
    else if (d > 0.0f && d <= std::numeric_limits<float>::max() && along < -(d * 0x1p-100f))
        t = 0.0f;
    else
    {
        t = d > 0.0f ? along / d : 0.0f;
        if (t < 0.0f)
            t = 0.0f;
        else if (t > 1.0f)
            t = 1.0f;
    }
    dx = p[0] + t * pqx - pt[0];
    dz = p[2] + t * pqz - pt[2];
    return dx * dx + dz * dz;
}
// The same in 3D.
float distancePtSegSqr(const float* pt, const float* p, const float* q, float& t);
// Inside or on the boundary, for the baked winding.
bool pointInConvexPolygon2D(const float* pt, const float* verts, int nverts);
// Crossing-rule inside test, and per edge j (vertex j to j + 1) the squared distance and parameter.
bool distancePtPolyEdgesSqr(const float* pt, const float* verts, int nverts, float* ed, float* et);
// Separating axes in xz with a 0.0001 margin: polygons that only share an edge do not overlap.
bool overlapPolyPoly2D(const float* polya, int npolya, const float* polyb, int npolyb);
// Corner k of an oriented box: bit 0 picks +axis0, bit 1 +axis1, bit 2 +axis2.
void orientedBoxCorners(float* corners, const float* center, const float* extents, const float* axis0,
                        const float* axis1, const float* axis2);
