#pragma once
// The meshes the builder makes ("make" of a Mesh source): a box, a ramp, a plane and a sphere, filled with
// the mesh's own setters.

#include "Runtime/PlatformServices/Math/Vector3.h"

#include <string>

class Mesh;

// shape "box": centred, 24 vertices, 36 indices; "ramp": a wedge on y 0, centred in x and z,
// rising towards +Z, 18 vertices, 24 indices; "plane": centred on y 0, facing +Y, 4 vertices;
// "sphere": centred, the size its diameters, 16 segments by 12 rings; "grid": a cloth's sheet of
// 10 x 10 vertices over size.x by size.z, centred, level on y 0, facing +Y; "tree": a trunk box
// (sub-mesh 0, a fifth of x and z, the lower two fifths of y) under a crown box (sub-mesh 1, the
// upper three fifths), standing on y 0.
// Normals point out of each face; UV0 runs 0..1 over each face. False (with why) for another shape.
// With secondUVs the shape also gets UV1 (lightmap coordinates), equal to UV0. With segments (a box
// only) each face is a grid of that many cells along x, y and z, 0..1 UVs over the whole face.
// The light volumes, flat-shaded with zero UVs: "icosahedron" (20 faces) and "icosphere" (the
// icosahedron split once, 80 faces) scaled so every face plane lies size.x from the centre (they
// enclose that sphere); "pyramid": apex at the origin, square base at z = size.z with corners at
// x = +-size.x, y = +-size.y.
bool MakeMeshShape(Mesh& mesh, const std::string& shape, const Vector3f& size, std::string& why,
                   bool secondUVs = false, const int (*segments)[3] = nullptr);
