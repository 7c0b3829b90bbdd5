/*
 * Arithmetic for 2D affine transforms, with points as row vectors: x' = a*x + c*y + tx and y' =
 * b*x + d*y + ty. The other formulas follow from that convention, and rectangles are transformed
 * through their corner points.
 */
#include "Platform/UIKit/Geometry.h"

#include <algorithm>
#include <cmath>

namespace UIKit
{
AffineTransform AffineTransformIdentity()
{
    return AffineTransform();
}

bool AffineTransformIsIdentity(const AffineTransform& t)
{
    return t == AffineTransform();
}

AffineTransform AffineTransformMakeRotation(float angle)
{
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    return AffineTransform{c, s, -s, c, 0.0f, 0.0f};
}

AffineTransform AffineTransformConcat(const AffineTransform& t1, const AffineTransform& t2)
{
    // The result applies t1 first, then t2, so order matters: a move by 10 followed by a scale of
    // 2 gives tx = 10 * 2 + 0 = 20, the reverse order gives 10.
    AffineTransform r;
    r.a = t1.a * t2.a + t1.b * t2.c;
    r.b = t1.a * t2.b + t1.b * t2.d;
    r.c = t1.c * t2.a + t1.d * t2.c;
    r.d = t1.c * t2.b + t1.d * t2.d;
    r.tx = t1.tx * t2.a + t1.ty * t2.c + t2.tx;
    r.ty = t1.tx * t2.b + t1.ty * t2.d + t2.ty;
    return r;
}

AffineTransform AffineTransformInvert(const AffineTransform& t)
{
    const float det = t.a * t.d - t.b * t.c;
    // A transform that cannot be inverted, such as a scale by 0, comes back unchanged, and the
    // caller gets no other sign of it.
    if (det == 0.0f || !std::isfinite(det))
        return t;
    AffineTransform r;
    r.a = t.d / det;
    r.b = -t.b / det;
    r.c = -t.c / det;
    r.d = t.a / det;
    r.tx = (t.c * t.ty - t.d * t.tx) / det;
    r.ty = (t.b * t.tx - t.a * t.ty) / det;
    return r;
}

Point PointApplyAffineTransform(const Point& p, const AffineTransform& t)
{
    return Point{t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty};
}

Rect RectApplyAffineTransform(const Rect& r, const AffineTransform& t)
{
    // The result is the upright box around all four corners, as rotation can make any of them the
    // extreme. A 4 x 2 rectangle at the origin turned by 90 degrees gives, up to rounding, origin
    // (-2, 0) and size 2 x 4.
    const Point corners[4] = {
        PointApplyAffineTransform(r.origin, t),
        PointApplyAffineTransform(Point{r.origin.x + r.size.width, r.origin.y}, t),
        PointApplyAffineTransform(Point{r.origin.x, r.origin.y + r.size.height}, t),
        PointApplyAffineTransform(Point{r.origin.x + r.size.width, r.origin.y + r.size.height}, t),
    };
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Point& p : corners)
    {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return MakeRect(minX, minY, maxX - minX, maxY - minY);
}
} // namespace UIKit
