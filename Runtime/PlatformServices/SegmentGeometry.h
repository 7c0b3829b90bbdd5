#pragma once
// Closest points on 2D segments (navigation uses them).

#include "Runtime/PlatformServices/Math/Vector2.h"

// The point of segment a-b closest to p; a when a and b (almost) coincide.
void ClosestPointOnSegment2D(Vector2f& out, const Vector2f& p, const Vector2f& a, const Vector2f& b);
