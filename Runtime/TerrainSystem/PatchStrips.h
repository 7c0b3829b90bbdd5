#pragma once
// The shared index lists of the 17 x 17-vertex terrain patches, one per edge mask: bit d set
// draws edge d (0 -x, 1 +x, 2 +z, 3 -z) at full resolution, clear stitches it to a neighbour one
// level coarser using only its even vertices. Vertex (i, j) is i * 17 + j, i along x.

#include <cstdint>
#include <vector>

constexpr int kPatchVerticesPerSide = 17;
constexpr int kPatchVertexCount = kPatchVerticesPerSide * kPatchVerticesPerSide;

// The triangle list of a mask (low 4 bits), three indices a triangle, every one wound as the
// full-resolution cells: 512 - 8 x (stitched edges) triangles.
void BuildPatchTriangleList(int edgeMask, std::vector<uint16_t>& out);

// The mask's list as one triangle strip, built on first use and kept for the process (main
// thread only); null with a zero count when the strip builder failed.
const uint16_t* GetPatchIndexStrip(int edgeMask, uint32_t& outCount);
