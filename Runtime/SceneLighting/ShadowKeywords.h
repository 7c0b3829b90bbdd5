#pragma once
// The gates every shadow path asks first, the eight global shadow keywords (bits 5 to 12 of the
// keyword mask) and the built-in parameters that a shadow set-up turns into. The render loops clear
// the keywords before unshadowed lights, set them before a shadowed one and hand the cascade data of
// a directional map to SetShadowShaderParams once it is rendered.

#include "Runtime/GraphicsDevice/FastPropertyName.h"

#include <cstdint>

class LightingCamera;
class Matrix4x4f;
struct ShaderKeywordSet;
struct ShadowCullData;
struct Vector4f;

// Keyword indices among the built-in keywords.
enum ShadowKeyword : int
{
    kShadowKeywordOff = 5,
    kShadowKeywordDepth = 6,
    kShadowKeywordScreen = 7,
    kShadowKeywordCube = 8,
    kShadowKeywordSoft = 9,
    kShadowKeywordSplitSpheres = 10,
    kShadowKeywordNative = 11,
    kShadowKeywordSingleCascade = 12,
};

// The build's shadow switches, device, quality and (directional) shadow distance allow shadows
// for a light type (0 spot, 1 directional, 2 point, 3 area).
bool ShadowsSupportedForLightType(int lightType);
// Soft shadows may be used this frame (never with the OpenGL ES devices' capabilities, nor in a
// build without soft shadows).
bool SoftShadowsEnabled();

// Bits 5-12 cleared, SHADOWS_OFF set.
void ClearShadowKeywords(ShaderKeywordSet& keywords);
// One shadowed light's bits 5-11 (SHADOWS_SINGLE_CASCADE is SetShadowShaderParams').
void SetShadowKeywords(ShaderKeywordSet& keywords, int lightType, int shadowType, bool screenSpace,
                       bool soft);
// The cascade built-ins of a directional map (matrices 1-3, splits, spheres, scales) and
// SHADOWS_SINGLE_CASCADE; matrix 0 is the caller's "_World2Shadow".
void SetShadowShaderParams(const Matrix4x4f shadowMatrices[4], const ShadowCullData& data,
                           ShaderKeywordSet& keywords);
// The "_LightShadowData" vector: (1 - strength, far / distance, 1 / fade band, -start / fade band),
// or (1 - strength, +infinity, 0, 1) without a fade distance.
void ComputeShadowProjectionParams(const LightingCamera& camera, float strength, float shadowDistance,
                                   float fadeDistance, float out[4]);
// The fade centre (xyz) and type (w: 0 from the camera, 1 stable-fit sphere) and both distances.
void GetShadowFadeCenterAndType(const LightingCamera& camera, Vector4f& outCenterAndType,
                                float& outShadowDistance, float& outFadeDistance);

struct ShadowPropertyNames
{
    FastPropertyName shadowMapTexture;       // "_ShadowMapTexture"
    FastPropertyName shadowProjectionParams; // "_ShadowProjectionParams"
};
// Interns the two names and answers them (again before each use, as the light texture names are).
ShadowPropertyNames InitShadowPropertyNames();
