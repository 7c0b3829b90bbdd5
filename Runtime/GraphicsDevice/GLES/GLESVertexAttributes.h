#pragma once
// Connects the channels of a vertex declaration to the attribute locations GLSL programs are
// linked with ("_glesVertex" 0, "_glesColor" 1, "_glesNormal" 2, "_glesMultiTexCoord0".."7" 3-10,
// the tangent in the first free texture-coordinate location), before every draw.

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"

#include <cstdint>

class DataBufferGLES;
class GfxDevice;

struct VertexStreamGLES
{
    DataBufferGLES* buffer = nullptr;
    uint32_t stride = 0;
};

// The attribute location of an input slot, -1 for slot 3 (no location) and past slot 27.
int VertexAttributeLocationGLES(int slot);

// Channels of stream defaultStream (= the stream count) read the device's default streams when
// defaultVertexCount > 0 (it sizes them); with 0 such channels stay off. Missing streams, bad
// formats and locations past the device's attribute count are reported and skipped.
void SetupVertexAttributes(const VertexChannelBindings& bindings, const VertexChannelLayout& layout,
                           const VertexStreamGLES* streams, int defaultStream, int defaultVertexCount,
                           GfxDevice* device);
