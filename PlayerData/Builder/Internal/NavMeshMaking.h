#pragma once
// The navigation data the builder makes ("make" of a NavMeshData source), after its fields (the
// heightmaps, with their terrain data references, come from the fields):
//
//   "make": {"navmesh": {
//     "params": {"tileSize": 10, "walkableHeight": 2, "walkableRadius": 0.5, "walkableClimb": 0.4,
//                "cellSize": 0.17},                              (each optional, these defaults)
//     "tiles": [{"x": 0, "y": 0, "grid": 10, "height": 0, "area": 0,
//                "holes": [[i, j], ...], "areas": [[i, j, area], ...]}, ...],
//     "heightMeshes": [{"vertices": [[x, y, z], ...], "triangles": [[a, b, c], ...], "nodes": true}],
//     "links": [{"start": [x, y, z], "end": [x, y, z], "radius": 0.5, "area": 0, "bothWays": true,
//                "type": 0}]}}
//
// A tile is a grid x grid of squares over its cell (quads in the mesh's winding) less its holes;
// a height mesh gets its bounds, and BV nodes (depth first, leaves of up to 4 triangles, split at
// the median) when "nodes" is true. False with why set on a malformed make.

#include <string>

class JsonValue;
class NavMeshData;

bool MakeNavMeshData(NavMeshData& data, const JsonValue& make, std::string& why);

// For data of the other byte order: every non-empty tile blob converted there (sections first,
// then the header), or back (header first); false when a blob cannot be converted.
bool ConvertNavMeshBlobs(NavMeshData& data, bool toOtherOrder);
