#pragma once
// Shadow map rendering: one light's map for one camera in a temporary render texture, with the
// world-to-shadow matrices shaders look it up through. Spot lights get a perspective map, point
// lights a cube map of six faces, directional lights an orthographic map of one, two or four
// cascades (close or stable fit). The casters are the light's culled lists; drawing them batches
// by material (RenderShadowCasters).

#include "Runtime/ObjectModel/Memory/dynamic_array.h"

#include <cstdint>

class AABB;
class BaseRenderer;
class Material;
class MinMaxAABB;
class Matrix4x4f;
class RenderTexture;
class Shader;
struct ActiveLight;
struct GlobalShaderState;
struct SceneNode;
struct ShadowCullData;

struct ShadowCasterRecord
{
    const SceneNode* node;
    const AABB* bounds;
    // Into the pass records: [firstPass, endPass).
    int32_t firstPass;
    int32_t endPass;
    // Which cascades or faces draw it.
    uint32_t cascadeMask;
    float lodFade;
};

struct ShadowCasterPassRecord
{
    int32_t subMeshIndex;
    int32_t subShaderIndex;
    Shader* shader;
    Material* material;
};

// The sort key of one caster pass; 16 bytes on every build.
struct ShadowDrawKey
{
    // Bits 0-13 the depth, 16-31 the renderer's mesh key.
    uint32_t depthAndMesh;
    // Bits 0-30 the material hash, bit 31 two-sided casting.
    uint32_t materialWord;
    uint32_t casterIndex;
    uint32_t passIndex;
};
static_assert(sizeof(ShadowDrawKey) == 16);

// Renders the map; null (nothing to sample, an unshadowed light) for empty receivers, no format,
// a map too small for the memory budget, a failed texture or no caster. outMatrices: see the
// source. Writes the data's cascade record.
RenderTexture* ShadowMapRender(ShadowCullData& data, const ActiveLight& light,
                               const MinMaxAABB& receiverBounds, GlobalShaderState& passContext,
                               Matrix4x4f outMatrices[4]);

// Fills distances and fractions 0..cascadeCount from the quality level's splits.
void CalculateShadowSplitDistances(float nearPlane, float farPlane, int cascadeCount, float outDistances[5],
                                   float outFractions[5]);

// The map's side before the memory budget, for a light type (0 spot, 1 directional, 2 point) and
// resolution shift, with the camera's pixel size and the light's screen rectangle size.
int CalculateShadowMapSize(int lightType, int resolutionShift, float pixelWidth, float pixelHeight,
                           float rectWidth, float rectHeight);
// Halves width and height while the pool's estimate is not below the budget (KB); false when the
// result is smaller than 5 pixels.
bool FitShadowMapToMemoryBudget(int& width, int& height, int colorFormat, bool cube, int budgetKB);
// The budget in KB from the device's video memory and allocation counters.
int ShadowMapMemoryBudgetKB();
// The render-texture format for a light type; false when none can be made.
bool ChooseShadowMapFormat(int lightType, int& outFormat);

// Draws the caster records whose mask has the pass bit, sorted by material then depth, batched.
void RenderShadowCasters(int passIndex, const dynamic_array<ShadowCasterRecord>& casters,
                         const dynamic_array<ShadowCasterPassRecord>& passes, const ShadowCullData& data,
                         GlobalShaderState& passContext);
// Builds the keys (casters with the pass bit, each of their passes) and sorts them; answers the count.
int BuildShadowDrawKeys(int passIndex, const dynamic_array<ShadowCasterRecord>& casters,
                        const dynamic_array<ShadowCasterPassRecord>& passes, const ShadowCullData& data,
                        ShadowDrawKey* outKeys);
// A new pass for a LOD fade value: sign, or bucket floor(16 × F) for non-negative values, differs.
bool ShadowLODFadeStartsPass(float current, float next);
