#pragma once
// What the render loops draw from: one record per visible renderer and material slot, gathered by
// RenderLoop::Run into an opaque and a transparent list, and the draw state whose change makes a
// loop flush its batch and set a new pass up.

#include "Runtime/ObjectModel/Memory/dynamic_array.h"

#include <cstdint>

class Material;
class Shader;
struct VisibleNode;

// RenderObjectData::subShaderIndex: bits 0-14 the replacement subshader (this value: the shader's
// own), bit 15 the node's odd-negative-scale bit.
constexpr uint16_t kRenderObjectSubShaderMask = 0x7fff;
constexpr uint16_t kRenderObjectOwnSubShader = 0x7fff;
constexpr uint16_t kRenderObjectOddNegativeScale = 0x8000;

struct RenderObjectData
{
    // The default material when the renderer's slot is empty.
    Material* material;
    int16_t queueIndex;
    int16_t subsetIndex;
    uint16_t subShaderIndex;
    int16_t materialIndex;
    // Static lightmap index in the low 16 bits, dynamic in the high; 0xffff none.
    uint32_t lightmapIndex;
    // 0 when not statically batched.
    int32_t staticBatchIndex;
    // View depth, or minus the squared distance to the camera; less the renderer's fudge.
    float distance;
    // Negated camera-space z of the bounds centre.
    float distanceAlongView;
    VisibleNode* visibleNode;
    // The replacement shader when one is active, else the material's.
    Shader* shader;
    uint16_t distanceSortingOrder;
    uint32_t sortingKey;

    // The chosen subshader, -1 for the shader's own (bits 0-14 sign-extended).
    int GetSubShaderIndex() const;
    uint16_t GetStaticLightmapIndex() const { return uint16_t(lightmapIndex & 0xffffu); }
    uint16_t GetDynamicLightmapIndex() const { return uint16_t(lightmapIndex >> 16); }
};

// Doubling from a capacity of 1; emptied at the start of every run with the capacity kept.
using RenderObjectList = dynamic_array<RenderObjectData>;

struct DrawState
{
    Material* material = nullptr;
    Shader* shader = nullptr;
    // The renderer's property block identity; 0 without a block.
    int32_t propertyBlockID = 0;
    // -1 for the shader's own.
    int32_t subShaderIndex = -1;
    int32_t oddNegativeScale = 0;
    float lodFade = 0.0f;
    uint32_t lightmapIndex = 0xffffffffu;

    // Fills the record from the render object (and the renderer and node it names).
    void Set(const RenderObjectData& object);
    // True when a flush and a new pass set-up are needed between the two.
    static bool Differs(const DrawState& previous, const DrawState& current);
};
