#pragma once
// The device buffers a mesh owns, and the draw record filled from them for one draw.

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/MeshRendering/BatchMeshInterfaces.h"

#include <cstdint>

// Owned by the mesh: the index buffer and one vertex buffer per stream, all on one device.
struct MeshDeviceBuffers
{
    enum { kMaxStreams = 4 };
    IndexBuffer* indexBuffer = nullptr;
    VertexStream streams[kMaxStreams];
    uint32_t deviceSerial = 0; // the device that made the buffers; 0 when none exist
};

// The draw record: index buffer, streams (own, additional, default; at most four) and the
// declaration. The run walk reads the same record.
using MeshBuffers = BatchMeshBuffers;

// Three vertex counts of a caller's draw record (ranges it draws together); default streams made
// for the record cover their sum.
struct MeshVertexTotals
{
    int32_t counts[3] = {0, 0, 0};
};
