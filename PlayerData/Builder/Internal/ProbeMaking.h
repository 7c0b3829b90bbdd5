#pragma once
// The light probes the builder makes ("make" of a LightProbes source): the probe positions, the
// corners of the inner tetrahedra, one hull ray per probe and one SH record per probe (27 floats,
// or 3 for the constant terms of red, green and blue). The cells are derived from those
// (LightProbeCells.h).

#include <string>

class JsonValue;
class LightProbes;

// False with why when the source is malformed or its tetrahedra do not close a hull.
bool MakeLightProbes(LightProbes& probes, const JsonValue& make, std::string& why);
