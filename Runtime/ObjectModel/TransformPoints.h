#pragma once
// Several local points of one transform taken to world space in one walk up the parents: each
// point gets exactly the operations Transform::TransformPoint gives it (that function is this walk
// with one point), so the results are the same to the bit; the parents are read once, not once a
// point (a rectangle's four corners).

#include "Runtime/PlatformServices/Math/Vector3.h"

class Transform;

void TransformPointsInPlace(const Transform& transform, Vector3f* points, int count);
