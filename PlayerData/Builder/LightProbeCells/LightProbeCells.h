#pragma once
// Turns a light-probe source (positions, the corners of the inner tetrahedra, one hull ray per
// probe, coefficients) into the stored cells: each tetrahedron's neighbours and weight matrix, and
// one outer cell per hull triangle with its ray polynomial (a cubic, or a quadratic when the cubic
// term vanishes). The tessellation itself comes with the source; nothing here tessellates.

#include "Runtime/PlatformServices/Math/Vector3.h"
#include "Runtime/SceneLighting/LightProbes.h"

#include <array>
#include <string>
#include <vector>

struct LightProbeSource
{
    std::vector<Vector3f> positions;
    std::vector<std::array<int, 4>> tetrahedra;
    std::vector<Vector3f> hullRays;
};

// False with the reason when a corner is out of range, a tetrahedron is flat, or a face is shared by
// more than two tetrahedra.
bool BuildLightProbeCells(const LightProbeSource& source, LightProbeData& out, std::string& error);
