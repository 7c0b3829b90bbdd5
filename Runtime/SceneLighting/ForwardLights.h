#pragma once
// Light set-up for forward and vertex-lit rendering: per object, which active lights are its main
// light, its per-pixel lights, its four per-vertex lights and its spherical-harmonics lights (a
// ForwardLightsBlock in the loop's byte buffer), and per pass the device built-ins, keywords,
// "_LightTexture0", the fixed-function lights and the light's scissor. Main thread only.

#include "Runtime/GraphicsResources/Renderers/CullResults.h"
#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/PlatformServices/Math/Rect.h"
#include "Runtime/PlatformServices/Math/SphericalHarmonics.h"

#include <cstddef>
#include <cstdint>

class GfxDevice;
class Light;
struct ActiveLight;
struct ActiveLights;

// Forward-settings flag bits.
enum ForwardLightFlags : uint8_t
{
    kForwardLightsLightmapped = 1 << 0,  // the renderer has a static lightmap
    kForwardLightsVertexLit = 1 << 2,    // drawn with vertex-lit passes
    kForwardLightsNoAddPasses = 1 << 3,  // no additive per-pixel lights
};

// What the forward loop gives per object besides its lights.
struct ForwardLightSettings
{
    uint8_t flags = 0;
    int32_t maxPixelLights = 0;
    SphericalHarmonicsL2 ambientSH;
};

// One object's lights, appended to the loop's byte buffer (8-byte aligned); the light references
// (pixel lights, then vertex lights) follow it in the buffer.
struct alignas(8) ForwardLightsBlock
{
    SphericalHarmonicsL2 sh;
    const ActiveLight* mainLight;
    int32_t pixelLightCount;
    int32_t vertexLightCount;
    float lastPixelLightFade;
    float lastVertexLightFade;

    const ActiveLight* const* GetLights() const { return reinterpret_cast<const ActiveLight* const*>(this + 1); }
    const ActiveLight* const* GetVertexLights() const { return GetLights() + pixelLightCount; }
    int32_t GetLightCount() const { return pixelLightCount + vertexLightCount; }
    // The whole block's size in the buffer (a multiple of 8).
    size_t GetSize() const { return sizeof(ForwardLightsBlock) + size_t(GetLightCount()) * sizeof(void*); }
};

// A vertex-lit block: the count, then that many references.
struct alignas(8) VertexLitLightsBlock
{
    int32_t lightCount;
    const ActiveLight* const* GetLights() const { return reinterpret_cast<const ActiveLight* const*>(this + 1); }
    size_t GetSize() const { return sizeof(VertexLitLightsBlock) + size_t(lightCount) * sizeof(void*); }
};

// The forward loop's per-frame byte buffer; its blocks are 8-byte aligned.
using ForwardLightsBuffer = dynamic_array<uint8_t, 8>;

// Interns "_LightTexture0" (again after the shader layer's shutdown reset the names).
void InitLightTexturePropertyName();

// Appends one object's block to `buffer` and answers its offset there.
size_t SetupObjectForwardLights(ForwardLightsBuffer& buffer, const PerObjectLightEntry* entries, int entryCount,
                                const ActiveLights& lights, const VisibleNode& node,
                                const ForwardLightSettings& settings);
// Adds the light's contribution, seen from the node's bounds, to the SH with the weight.
void AddLightToSH(const VisibleNode& node, const Light& light, SphericalHarmonicsL2& sh, float weight);
// The base pass's built-ins: the four vertex lights, "VERTEXLIGHT_ON" and the main light.
void SetupForwardBaseLights(const ForwardLightsBlock& block);
// One additive pass's built-ins for the light at the fade.
void SetupForwardAddLight(const Light& light, float fade);
// Fixed-function lights 0..n-1 for the references (n at most the device's maximum), then the rest off.
void SetupVertexLights(int count, const ActiveLight* const* lights);
// Appends a vertex-lit block (at most min(device maximum, 8) lights) and answers its offset.
size_t SetupVertexLitLights(ForwardLightsBuffer& buffer, const PerObjectLightEntry* entries, int entryCount,
                            const ActiveLights& lights);

// The light's screen rectangle (viewport fractions) as the device scissor, in pixels of the viewport
// (its origin added unless noOffset), rounded and flipped for the active target.
void SetLightScissorRect(const Rectf& lightRect, const Rectf& viewport, bool noOffset, GfxDevice& device);
// A saved value of 1 sets the saved rectangle again; any other disables the scissor.
void RestoreScissorRect(int savedScissorEnabled, const int32_t savedRect[4], GfxDevice& device);
