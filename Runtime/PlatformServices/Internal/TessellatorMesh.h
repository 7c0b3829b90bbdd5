#pragma once
// From the sweep's triangles to the output: a half-edge mesh over the inside faces, the convex
// merge up to poly size vertices, the numbering of faces and vertices and the padded element
// array; and the boundary loops' output.

#include "Runtime/PlatformServices/Internal/TessellatorSweep.h"

struct TessOutputs
{
    float* vertices = nullptr;
    int32_t* vertexIndices = nullptr;
    int vertexCount = 0;
    int32_t* elements = nullptr;
    int elementCount = 0;
};

// False on an allocation failure; what was allocated is in outputs either way.
bool WriteTessPolygons(TessRun& run, int polySize, bool connected, int vertexSize, TessOutputs& outputs);
bool WriteTessContours(TessRun& run, int vertexSize, TessOutputs& outputs);
