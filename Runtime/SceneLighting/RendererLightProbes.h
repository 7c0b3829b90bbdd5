#pragma once
// The light-probe data of a renderer before it is drawn: the interpolated SH at its anchor or
// bounds centre (mode 1), one probe's SH by index (mode 2), or the scene's ambient probe.
// Main thread only (the lookup updates the renderer's cell hint).

#include "Runtime/PlatformServices/Math/SphericalHarmonics.h"
#include "Runtime/PlatformServices/Math/Vector3.h"

#include <cstdint>

class BaseRenderer;
struct VisibleNode;

// Mode 2: the probe named by the hint; mode 1: the blend at the anchor's position (else the given
// centre) through the hint as cell; false for other modes or without light-probe data.
bool GetRendererLightProbes(BaseRenderer& renderer, const Vector3f& centre, SphericalHarmonicsL2& out);

// The renderer's probe data when `useProbes` is 1 and GetRendererLightProbes answers, else a copy
// of the ambient probe. The loops pass LightmapSettings::HasLightProbes as `useProbes`.
void GetRendererLightProbeSH(const VisibleNode& node, const SphericalHarmonicsL2& ambient, int32_t useProbes,
                             SphericalHarmonicsL2& out);
