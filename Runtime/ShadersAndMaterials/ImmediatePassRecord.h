#pragma once
// The pass a script last set up for immediate drawing: its shader and the vertex channels of that
// pass. The channels live in the shader's run-time form, so whoever destroys that form clears the
// record first (the shader does, when it re-parses, falls back or unloads).

#include <cstdint>

struct VertexChannelBindings;

struct ImmediatePassRecord
{
    int32_t shaderInstanceID = 0;
    const VertexChannelBindings* channels = nullptr;
};

ImmediatePassRecord& GetImmediatePassRecord();
// Forgets the record when it belongs to that shader.
void ClearImmediatePassRecordFor(int32_t shaderInstanceID);
