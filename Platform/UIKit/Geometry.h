#pragma once
// Points, sizes and rectangles in points (floats), as the application layer measures them, and
// the affine transforms views carry.

namespace UIKit
{
struct Point
{
    float x = 0.0f;
    float y = 0.0f;
};

struct Size
{
    float width = 0.0f;
    float height = 0.0f;
};

struct Rect
{
    Point origin;
    Size size;
};

inline Rect MakeRect(float x, float y, float width, float height)
{
    return Rect{Point{x, y}, Size{width, height}};
}

inline bool operator==(const Point& a, const Point& b)
{
    return a.x == b.x && a.y == b.y;
}

inline bool operator==(const Size& a, const Size& b)
{
    return a.width == b.width && a.height == b.height;
}

inline bool operator==(const Rect& a, const Rect& b)
{
    return a.origin.x == b.origin.x && a.origin.y == b.origin.y && a.size.width == b.size.width &&
           a.size.height == b.size.height;
}

// x' = a*x + c*y + tx, y' = b*x + d*y + ty: the platform's row-vector convention.
struct AffineTransform
{
    float a = 1.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 1.0f;
    float tx = 0.0f;
    float ty = 0.0f;
};

inline bool operator==(const AffineTransform& l, const AffineTransform& r)
{
    return l.a == r.a && l.b == r.b && l.c == r.c && l.d == r.d && l.tx == r.tx && l.ty == r.ty;
}

AffineTransform AffineTransformIdentity();
bool AffineTransformIsIdentity(const AffineTransform& t);
// A rotation by angle radians (positive: clockwise on screen, y pointing down).
AffineTransform AffineTransformMakeRotation(float angle);
// first, then second (first applied to a point first).
AffineTransform AffineTransformConcat(const AffineTransform& first, const AffineTransform& second);
// The inverse; a transform that cannot be inverted is answered unchanged, as the platform does.
AffineTransform AffineTransformInvert(const AffineTransform& t);
Point PointApplyAffineTransform(const Point& p, const AffineTransform& t);
// The bounding box of the transformed rectangle.
Rect RectApplyAffineTransform(const Rect& r, const AffineTransform& t);
} // namespace UIKit
