#pragma once
// The sweep over the projected mesh: every vertex is an event, taken left to right (by s, then
// t); a sorted list of the regions between the edges crossing the sweep line carries the winding
// numbers. Afterwards every face is marked inside or outside by the winding rule and the inside
// ones are monotone in s, ready for the triangulation below.

#include "Runtime/PlatformServices/Internal/TessellatorMesh.h"

// The item size of the active-region pool.
size_t TessActiveRegionSize();

// Computes the interior. regionPool holds the active regions (the tessellator keeps it between
// runs); bmin and bmax are the projected bounding box. Throws TessOutOfMemory; the mesh is then
// unusable and every region is back in the pool.
void TessComputeInterior(TessMesh& mesh, TessPool& regionPool, const TessAllocator& alloc, int windingRule,
                         const float bmin[2], const float bmax[2]);

// Triangulates every inside face (each monotone in s). Throws TessOutOfMemory.
void TessTessellateInterior(TessMesh& mesh);
