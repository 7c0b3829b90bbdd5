#pragma once
// One tessellation run: the vertices (input first, then those created at crossings), the sweep
// through GLU and what it hands back (triangles with their boundary flags, or boundary loops).

#include "Runtime/PlatformServices/Internal/TessellatorBuffer.h"

struct TessVertex
{
    float coords[3];
    double s;
    double t;
    int32_t inputIndex; // -1 when created at a crossing
};

struct TessRun
{
    const TessAllocator* alloc = nullptr;
    TessBuffer<TessVertex> vertices;
    int inputCount = 0;
    double sUnit[3] = {};
    double tUnit[3] = {};

    // Triangles: three vertex ids each, in the sweep's face order, with one flag per corner: the
    // edge leaving that corner lies on the boundary. Boundary runs: loop vertices and loop starts.
    TessBuffer<int32_t> corners;
    TessBuffer<uint8_t> cornerOnBoundary;
    TessBuffer<int32_t> loopStarts;

    bool failed = false;

    void Release();
};

void* CreateTessSweep();
void DestroyTessSweep(void* sweep);

// Sweeps the contours (each a range of run.vertices from contourStarts[i] to the next start or the
// input count) with the winding rule, projecting with the run's s and t axes. False on failure.
bool RunTessSweep(void* sweep, TessRun& run, const int32_t* contourStarts, int contourCount, int windingRule,
                  bool boundaryOnly);
