#pragma once
// The camera depth textures' contents and replacement-shader draws: the depth texture with every
// opaque material's shadow-caster pass, sorted on a packed key so equal states batch; replacement
// draws item by item with the replacement subshader matched by tag. Main thread only.

#include "Runtime/CameraRendering/RenderObjectList.h"
#include "Runtime/ObjectModel/Memory/dynamic_array.h"

#include <cstdint>
#include <string>
#include <vector>

class Camera;
class Material;
class RenderTexture;
class Shader;
struct GlobalShaderState;
struct VisibleNode;

struct DepthRenderItem
{
    uint32_t sortKey;
    int32_t subShaderIndex;
    Material* material;
    VisibleNode* node;
    Shader* shader;
    int32_t materialIndex;
    uint32_t sortingKey;
    uint16_t distanceSortingOrder;
    uint16_t padding;
};

// Subshader (5 bits), static batch key's low byte, the depth's sign/exponent/top mantissa bits and
// the material ID's bits 1-5.
uint32_t MakeDepthItemSortKey(int subShader, uint32_t staticBatchKey, float depth, int32_t materialID);

// The depth pass over the culled nodes (shadows-only renderers left out) or over a list.
void RenderDepthTextureFromCulling(dynamic_array<VisibleNode>& nodes, Shader* replacement, int32_t tagID,
                                   bool staticBatchesOnly, GlobalShaderState& passContext);
void RenderDepthTextureFromList(RenderObjectList& list, Shader* replacement, int32_t tagID,
                                bool staticBatchesOnly, GlobalShaderState& passContext);
// Draws replacement over the culled nodes (shadows-only renderers included); an empty tag gives
// every object subshader 0.
void RenderReplacementFromCulling(dynamic_array<VisibleNode>& nodes, Shader& replacement,
                                  const std::string& tag, GlobalShaderState& passContext);
// Completes the camera's depth textures from a render object list (deferred leftovers and the
// transparent list).
void RenderCameraDepthTexturesFromList(Camera& camera, RenderTexture* depthTexture,
                                       RenderTexture* depthNormalsTexture, RenderObjectList& list,
                                       Shader* replacement, int32_t tagID, bool depthTextureReady,
                                       bool depthAlreadyDrawn, bool restoreWithTargetOnly,
                                       GlobalShaderState& passContext);
