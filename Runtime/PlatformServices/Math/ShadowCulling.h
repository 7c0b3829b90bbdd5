#pragma once
// The point set of a directional light's shadow-caster volume: the part of a frustum slice inside
// the scene bounds, plus where each of its points leaves the bounds travelling against the light.

#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/PlatformServices/Math/Vector3.h"

class MinMaxAABB;

// Clips the slice (8 corners in frustum order) by the six faces of sceneBounds and appends, for
// every remaining vertex p, p itself and the exit point of p - t * lightDirection from the bounds.
// Appends nothing when the slice lies wholly outside; outPoints is appended to, not cleared.
void ShadowCasterPoints(const Vector3f corners[8], const Vector3f& lightDirection, const MinMaxAABB& sceneBounds,
                        dynamic_array<Vector3f>& outPoints);
