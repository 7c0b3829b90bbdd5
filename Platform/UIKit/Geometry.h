#pragma once
// Points, sizes and rectangles in points (floats), as the application layer measures them.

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

inline bool operator==(const Rect& a, const Rect& b)
{
    return a.origin.x == b.origin.x && a.origin.y == b.origin.y && a.size.width == b.size.width &&
           a.size.height == b.size.height;
}
} // namespace UIKit
