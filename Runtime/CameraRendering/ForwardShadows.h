#pragma once
// The forward loop's shadows: while it prepares its objects it gathers the receivers of the main
// shadow light and of the other shadowed pixel lights; before drawing it renders (or finds in the
// camera's cache) each light's shadow map, directional ones collected into a screen-space map
// where the device can; each pass then binds its light's map and keywords.

#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"

#include <vector>

class RenderLoop;
class RenderTexture;
struct ActiveLight;
struct ForwardLightsBlock;
struct GlobalShaderState;
struct VisibleNode;
namespace ShaderLab
{
class SubShader;
}

struct ForwardShadowLight
{
    const ActiveLight* light = nullptr;
    RenderTexture* shadowMap = nullptr;
    Matrix4x4f shadowMatrix;
    MinMaxAABB receivers;
    // The map came from a screen-space collection.
    bool screenSpace = false;
};

struct ForwardShadowState
{
    // Shadows are considered at all (opaque lists with shadows possible).
    bool enabled = false;
    bool soft = false;
    // The first shadowed main light met; its receivers grow mainShadow.receivers.
    ForwardShadowLight mainShadow;
    std::vector<ForwardShadowLight> lights;
    float shadowDistance = 0.0f;
    float fadeDistance = 0.0f;

    bool AnyShadows() const { return mainShadow.light != nullptr || !lights.empty(); }
};

// Whether the loop considers shadows for this list and its camera.
bool ForwardShadowsConsidered(const RenderLoop& loop, bool opaque);
// Step 5 of an object's preparation.
void GatherForwardShadowReceivers(ForwardShadowState& state, const RenderLoop& loop,
                                  const ForwardLightsBlock& record, const VisibleNode& node,
                                  const ShaderLab::SubShader& subShader);
// Renders or finds every gathered light's map; lights without one go unshadowed.
void RenderForwardShadowMaps(ForwardShadowState& state, RenderLoop& loop, GlobalShaderState& passContext);
// The receiver set-up of one light for a pass (keywords included); false when the light has no map.
bool SetupForwardShadowReceiver(const ForwardShadowState& state, const RenderLoop& loop,
                                const ActiveLight* light, GlobalShaderState& passContext);
// Whether a renderer receives shadows in this loop (its flag and the shadow culling test).
bool ForwardReceivesShadows(const ForwardShadowState& state, const RenderLoop& loop, const VisibleNode& node);
