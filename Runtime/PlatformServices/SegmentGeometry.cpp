#include "Runtime/PlatformServices/SegmentGeometry.h"

void ClosestPointOnSegment2D(Vector2f& out, const Vector2f& p, const Vector2f& a, const Vector2f& b)
{
    Vector2f d = b - a;
    const float length = Magnitude(d);
    // A degenerate segment keeps d unnormalised and tiny, so t clamps to 0 and the answer is a.
    if (length > 0.00001f)
        d = d / length;
    float t = Dot(p - a, d);
    if (t < 0.0f)
        t = 0.0f;
    else if (t > length)
        t = length;
    out = a + d * t;
}
