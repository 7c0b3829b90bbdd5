#pragma once
// The terrain data the builder makes ("make" of a TerrainData source), after its fields (the
// scale among them): the height samples of a square terrain of 33, 129 or 513 samples a side
// from a height function, with the patch pyramid's levels, its per-patch errors and its lowest
// and highest patch heights, which a load only reads.
//
//   "make": {"size": 129, "heights": "flat" | "ramp" | "hills", "height": 0.5, "seed": 7}
//   flat: every sample at "height" (a fraction of the scale's y, default 0); ramp: rising along x
//   from 0 to "height" (default 1); hills: gradient noise from "seed" (default 0), up to "height".
//   "trees": [{"prototype": 0, "count": 40, "seed": 3, "scale": 1}] appends, per group, trees of
//   that prototype at places drawn from the seed's xorshift128 (x and z within the middle nine
//   tenths, y on the surface), white, of the scale (default 1).
//
// The error of a patch is its largest vertical difference (world units) between a sample and the
// patch's coarser surface (its own 17 x 17 vertices, split along the diagonal as drawn).

#include <string>

class JsonValue;
class TerrainData;

bool MakeTerrainData(TerrainData& terrain, const JsonValue& make, std::string& why);
